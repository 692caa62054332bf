#!/usr/bin/env python3
"""cardprobe on a copy of the shipped INI set: a generated card's dump, Apply through the script, exit codes,
PLU records created by typing a new code into the key list."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support", "python"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch import ScratchCopyTest  # noqa: E402

CARDPROBE, DATA = sys.argv[1], sys.argv[2]
with open(os.path.join(DATA, "..", "tests", "fixtures", "records", "pludata.lnk"), "rb") as _f:
    PLU = _f.read()
L = len(PLU)
TIMES = b"0800,1200\r\n0830,1230\r\n0900,1300\r\n"
GEO = (b"\r\n[Time_Preset Geo]\r\nnum=4\r\nkey1=Geo Card,0,0,Title,1,1,0,0,20\r\n"
       b"key2=Line1,0,0,Line,1,2,1,0,30\r\nkey3=Start,0,1,Text,2,3,2,4,12\r\nkey4=End,0,1,TextNum,2,4,1,4,8\r\n")


class ProbeCase(ScratchCopyTest):
    def scratch_files(self):
        return [os.path.join(DATA, name) for name in os.listdir(DATA) if name.lower().endswith(".ini")]

    def setUp(self):
        super().setUp()
        for d in ("DATA", "TEMP", "KAVORA01"):
            os.makedirs(os.path.join(self.dir, d))

    def probe(self, card, script, *extra):
        path = os.path.join(self.dir, "script.txt")
        with open(path, "w") as f:
            f.write("\n".join(script) + "\n")
        r = subprocess.run([CARDPROBE, "--dir", self.dir, "--card", card, "--fixed-metrics", "--script", path,
                            *extra], capture_output=True, timeout=120)
        return r.returncode, r.stdout.decode("utf-8").splitlines(), r.stderr.decode("utf-8", "replace")

    def ctl(self, lines, name):
        hits = [l for l in lines if l.startswith("ctl ") and l.split(" ")[2] == name]
        self.assertEqual(len(hits), 1, name)
        return hits[0]


class CardProbe(ProbeCase):
    def setUp(self):
        super().setUp()
        with open(os.path.join(self.dir, "DATA", "mtimtbl.lnk"), "wb") as f:
            f.write(TIMES)
        with open(os.path.join(self.dir, "DispPgm1.ini"), "ab") as f:
            f.write(GEO)

    def test_dump_of_a_generated_card(self):
        code, lines, err = self.probe("Time_Preset Geo", ["dump"])
        self.assertEqual(code, 0, err)
        self.assertIn('window tag="Time_Preset Geo" size=6295,3460 pos=4532.5,4030 limits=7765,5809', lines)
        self.assertIn(" rect=260,120,870,240 ", self.ctl(lines, "Label1(1)"))
        self.assertIn(" line=260,446,4460,446,5 ", self.ctl(lines, "Line1(2)"))
        self.assertIn('tag="StartLabel" rect=260,687,555,345 ', self.ctl(lines, "Label1(3)"))
        self.assertIn(" rect=920,687,1680,345 tab=1 ", self.ctl(lines, "Text1(3)"))
        self.assertIn('tag="EndLabel" rect=260,1118,345,345 ', self.ctl(lines, "Label1(4)"))
        self.assertIn(" rect=920,1118,1120,370 tab=2 ", self.ctl(lines, "Text2(4)"))
        self.assertIn(" rect=5020,240,975,375 tab=3 ", self.ctl(lines, "Command1"))
        self.assertIn(",855,975,375 tab=4 ", self.ctl(lines, "Command4"))
        self.assertIn(",1470,975,375 tab=5 ", self.ctl(lines, "Command3"))
        self.assertIn(" tab=6 vis=0 ", self.ctl(lines, "Command2"))
        menu = self.ctl(lines, "menuEditCut")
        self.assertNotIn("rect=", menu)
        self.assertFalse([l for l in lines if l.startswith("box ")])

    def test_apply_through_the_script(self):
        code, lines, err = self.probe("Time_Preset", ["focus End", "type 1330", "click Command1", "dump"],
                                      "--record", "2")
        self.assertEqual(code, 0, err)
        with open(os.path.join(self.dir, "DATA", "mtimtbl.lnk"), "rb") as f:
            self.assertEqual(f.read(), b"0800,1200\r\n0830,1330\r\n0900,1300\r\n")
        self.assertFalse([l for l in lines if l.startswith("box ")])
        self.assertIn('window form="StartForm"', lines)

    def test_save_question_is_printed_with_its_answer(self):
        code, lines, err = self.probe("Time_Preset", ["focus Start", "type 805", "answer Cancel", "click Command3",
                                                      "answer No", "click Command3"])
        self.assertEqual(code, 0, err)
        boxes = [l for l in lines if l.startswith("box ")]
        self.assertEqual(len(boxes), 2, lines)
        self.assertTrue(boxes[0].startswith("box style=35 "), boxes[0])
        self.assertTrue(boxes[0].endswith(" answer=Cancel"), boxes[0])
        self.assertTrue(boxes[1].endswith(" answer=No"), boxes[1])
        with open(os.path.join(self.dir, "DATA", "mtimtbl.lnk"), "rb") as f:
            self.assertEqual(f.read(), TIMES)

    def test_exit_codes(self):
        code, _, _ = self.probe("Time_Preset Geo", ["fly away"])
        self.assertEqual(code, 2)
        self.edit("Ctrldata1.ini", b"key3=End,mtimtbl,2,0,P,4,0,2359", b"key3=Broken")
        code, lines, _ = self.probe("Time_Preset", [])
        self.assertEqual(code, 1)
        self.assertTrue([l for l in lines if l.startswith("box ")], lines)
        r = subprocess.run([CARDPROBE, "--card", "Time_Preset"], capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 2)


# The register's default PLU record after its code, which a created PLU takes where the card shows nothing.
DEFAULT_PLU = (b"01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000000,0,0,01,0,0,0,0,1,0,00,00,00,0000,0000,0000,0000,"
               b"0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00").split(b",")
SHOWN_PLU = {0, 1, 2, 23, 55}  # PLU Code, Department, Price Mode, Price, Text


def plu(code, text=None, price=None, hidden=None):
    """A PLU record of the shipped layout; fields by their 0-based place."""
    f = PLU[:-2].split(b",")
    f[0] = code
    if price:
        f[23] = price
    if hidden:
        f[3] = hidden
    if text:
        f[55] = text
    return b",".join(f) + b"\r\n"


def message(folder, section, key):
    with open(os.path.join(folder, "Mes_Text.ini"), "rb") as f:
        inside = False
        for line in f.read().decode("cp1252").splitlines():
            if line.startswith("["):
                inside = line.strip() == "[" + section + "]"
            elif inside and line.split("=", 1)[0] == key:
                return line.split("=", 1)[1]
    raise KeyError(section + " " + key)


class CreatingPlus(ProbeCase):
    """Typing a new code into the PLU key list and Enter creates the record in code order."""

    # Record 0010 with its own shown values; 0030 with a hidden value of its own.
    FIRST = plu(b"0010", text=b'"414243000000000000000000"', price=b"000777")
    THREE = FIRST + plu(b"0020") + plu(b"0030", hidden=b"1")
    SCRIPT = ["answer OK", "focus PLU Code", "type {}", "key Enter", "state"]

    def setUp(self):
        super().setUp()
        # The register's descriptor: room for 500 PLUs (item 3).
        with open(os.path.join(self.dir, "TEMP", "pludata.fds"), "wb") as f:
            f.write(b"11,00,01F4,00\r\n")

    def data(self, content=None):
        path = os.path.join(self.dir, "DATA", "pludata.lnk")
        if content is not None:
            with open(path, "wb") as f:
                f.write(content)
        with open(path, "rb") as f:
            return f.read()

    def create(self, *codes, before=()):
        script = list(before)
        for c in codes:
            script += [line.format(c) for line in self.SCRIPT]
        code, lines, err = self.probe("PLU Item", script, "--data-origin", "3")
        self.assertEqual(code, 0, err)
        return [l for l in lines if l.startswith("box ")], [l for l in lines if l.startswith("state ")], lines

    def codes(self):
        b = self.data()
        self.assertEqual(len(b) % L, 0)
        return [b[i:i + 4] for i in range(0, len(b), L)]

    def test_new_codes_go_in_order(self):
        self.data(self.THREE)
        boxes, states, _ = self.create(25, 40)
        asked = "box style=1 caption=\"{}\" text=\"{} [{{}}] {}\" answer=OK".format(
            message(self.dir, "Warning Title", "mes16"), message(self.dir, "Warning Message", "mes19"),
            message(self.dir, "Warning Message", "mes17"))
        self.assertEqual(boxes, [asked.format(25), asked.format(40)])
        self.assertEqual(states, ['state card="PLU Item" records=4 selected=25',
                                  'state card="PLU Item" records=5 selected=25,40'])
        self.assertEqual(self.codes(), [b"0010", b"0020", b"0025", b"0030", b"0040"])
        # The new record is the shown one with its code, its hidden fields the register's defaults.
        shown = self.FIRST[:-2].split(b",")
        want = [b"0025" if i == 0 else (v if i in SHOWN_PLU else DEFAULT_PLU[i - 1]) for i, v in enumerate(shown)]
        self.assertEqual(self.data()[2 * L:3 * L], b",".join(want) + b"\r\n")
        self.assertEqual(os.listdir(os.path.join(self.dir, "DATA")), ["pludata.lnk"])

    def test_an_existing_code_is_shown(self):
        self.data(self.THREE)
        code, lines, err = self.probe("PLU Item", ["focus PLU Code", "type 20", "key Enter", "dump"],
                                      "--data-origin", "3")
        self.assertEqual(code, 0, err)
        self.assertFalse([l for l in lines if l.startswith("box ")], lines)
        self.assertIn(' text="20"', self.ctl(lines, "DDCombo(3)"))
        self.assertEqual(self.data(), self.THREE)

    def test_the_first_record_of_an_empty_file(self):
        self.data(b"")
        boxes, states, _ = self.create(5)
        self.assertEqual(len(boxes), 1)
        self.assertEqual(self.codes(), [b"0005"])
        self.assertEqual(len(self.data()), L)
        # The register's default record: Department 01, within its range; the text empty.
        fields = self.data()[:-2].split(b",")
        self.assertEqual(fields[1:55], DEFAULT_PLU)
        self.assertEqual(fields[55], b'"' + b"00" * 12 + b'"')

    def test_codes_that_cannot_be_a_record(self):
        """On the factory PLUs 1-3 a typed code that is no PLU code is refused before any question, naming the
        range; the key list shows PLU 1 again and nothing is written. 9999 is a PLU code and is created."""
        with open(os.path.join(DATA, "mrs", "pludata.lnk"), "rb") as f:
            factory = f.read()
        refusal = 'box style=48 caption="{}" text="A PLU code is a number from 1 to 9999." answer=OK'.format(
            message(self.dir, "Warning Title", "mes21"))
        select = ["answer OK", "focus PLU Code", "key End", "key Shift+Home"]
        for typed in ("ab", "0", "10000", "99999999999999", ""):
            self.data(factory)
            enter = ["type " + typed] if typed else ["key Delete"]
            code, lines, err = self.probe("PLU Item", select + enter + ["key Enter", "dump"], "--data-origin", "3")
            self.assertEqual(code, 0, err)
            self.assertEqual([l for l in lines if l.startswith("box ")], [refusal], typed)
            self.assertIn(' text="1"', self.ctl(lines, "DDCombo(3)"), typed)
            self.assertEqual(self.data(), factory, typed)
            self.assertEqual(os.listdir(os.path.join(self.dir, "DATA")), ["pludata.lnk"], typed)

        # An older Mes_Text.ini without the text: the same words, built in.
        self.edit("Mes_Text.ini", b"mes240=", b"old240=")
        code, lines, err = self.probe("PLU Item", select + ["type ab", "key Enter"], "--data-origin", "3")
        self.assertEqual([l for l in lines if l.startswith("box ")], [refusal])
        self.assertEqual(self.data(), factory)

        self.data(factory)
        boxes, states, _ = self.create(9999)
        self.assertEqual(len(boxes), 1)
        self.assertIn("[9999]", boxes[0])
        self.assertEqual(self.codes(), [b"0001", b"0002", b"0003", b"9999"])
        # PLU 1's fields, which are the register's defaults where the card shows nothing.
        self.assertEqual(self.data()[3 * L:], b"9999" + factory[4:L])

    def test_cancel_and_a_failed_rewrite_change_nothing(self):
        self.data(self.THREE)
        code, lines, err = self.probe("PLU Item", ["answer Cancel", "focus PLU Code", "type 25", "key Enter", "state"],
                                      "--data-origin", "3")
        self.assertEqual(code, 0, err)
        self.assertEqual(len([l for l in lines if l.startswith("box ")]), 1)
        self.assertIn('state card="PLU Item" records=3 selected=', lines)
        self.assertEqual(self.data(), self.THREE)

        boxes, states, _ = self.create(25, before=["fault write 1", "answer OK"])
        self.assertEqual(len(boxes), 2, boxes)
        self.assertEqual(boxes[1], 'box style=48 caption="{}" text="{}" answer=OK'.format(
            message(self.dir, "Warning Title", "mes10"), message(self.dir, "Warning Message", "mes210")))
        self.assertEqual(states, ['state card="PLU Item" records=3 selected='])
        self.assertEqual(self.data(), self.THREE)
        self.assertEqual(os.listdir(os.path.join(self.dir, "DATA")), ["pludata.lnk"])

    def test_each_failed_write_or_commit_changes_nothing(self):
        self.data(self.THREE)
        for fault in ("write 1", "commit 1"):
            boxes, states, _ = self.create(25, before=["fault " + fault, "answer OK"])
            self.assertEqual(boxes[-1], 'box style=48 caption="{}" text="{}" answer=OK'.format(
                message(self.dir, "Warning Title", "mes10"), message(self.dir, "Warning Message", "mes210")), fault)
            self.assertEqual(states, ['state card="PLU Item" records=3 selected='], fault)
            self.assertEqual(self.data(), self.THREE, fault)
            self.assertEqual(os.listdir(os.path.join(self.dir, "DATA")), ["pludata.lnk"], fault)

    def test_a_creation_checks_what_the_load_checked(self):
        """A file the card cannot write back is refused before anything is written."""
        length = message(self.dir, "Warning Message", "mes201")
        many = message(self.dir, "Warning Message", "mes200")
        cases = [
            ("records shorter than the layout", b"0001,01,0\r\n0002,01,0\r\n", [], length),
            ("records of 200 fields", b"".join(b"%04d" % i + b",0" * 199 + b"\r\n" for i in (1, 2)), [], length),
            ("more records than the card shows", b"".join(b"%04d" % (i % 10000) + PLU[4:] for i in range(1, 60001)),
             [many], many),
        ]
        for what, content, at_open, refusal in cases:
            # The register's descriptor with room for them all.
            with open(os.path.join(self.dir, "TEMP", "pludata.fds"), "wb") as f:
                f.write(b"11,00,FFFF,00\r\n")
            self.data(content)
            boxes, states, _ = self.create(5, before=["answer OK"] * len(at_open))
            texts = [b.split(' text="', 1)[1].rsplit('" answer=', 1)[0] for b in boxes]
            self.assertEqual(texts[:len(at_open)], at_open, what)
            self.assertEqual(texts[-1], refusal, what)
            self.assertEqual(self.data(), content, what)
            self.assertEqual(os.listdir(os.path.join(self.dir, "DATA")), ["pludata.lnk"], what)


class FactoryCodes(ProbeCase):
    """Codes typed on the keyed cards of the factory data set."""

    def setUp(self):
        super().setUp()
        mrs = os.path.join(DATA, "mrs")
        for name in os.listdir(mrs):
            with open(os.path.join(mrs, name), "rb") as src, open(os.path.join(self.dir, "DATA", name), "wb") as dst:
                dst.write(src.read())

    def files(self):
        folder = os.path.join(self.dir, "DATA")
        out = {}
        for n in sorted(os.listdir(folder)):
            with open(os.path.join(folder, n), "rb") as f:
                out[n] = f.read()
        return out

    def test_function_item_shows_the_key_of_a_code_or_refuses_it(self):
        before = self.files()
        no_record = 'box style=48 caption="{}" text="{}" answer=OK'.format(
            message(self.dir, "Warning Title", "mes14"), message(self.dir, "Warning Message", "mes15"))
        cases = [
            # typed, boxes, the code box afterwards, the text shown
            ("24", [], "24", "CHECK"),
            ("1", [], "01", "(-)"),
            ("0", [no_record], "23", "CASH"),
            ("50", [no_record], "23", "CASH"),
            ("100", [no_record], "23", "CASH"),  # the box keeps 10
            ("99999999999999", [no_record], "23", "CASH"),  # the box keeps 99
            ("ab", [], "23", "CASH"),  # letters are not typed
        ]
        for typed, boxes, shown, text in cases:
            code, lines, err = self.probe("Function Item", ["answer OK", "focus Function Code", "type " + typed,
                                                            "key Enter", "dump", "click Command1"])
            self.assertEqual(code, 0, err)
            self.assertEqual([l for l in lines if l.startswith("box ")], boxes, typed)
            self.assertIn(' text="{}"'.format(shown), self.ctl(lines, "Text2(3)"), typed)
            self.assertIn(' text="{}"'.format(text), self.ctl(lines, "Text1(4)"), typed)
            self.assertEqual(self.files(), before, typed)

    def test_drop_down_lists_take_no_typed_code(self):
        before = self.files()
        for card, key in (("Department Item", "Dept No."), ("Time_Preset", "Preset No."),
                          ("Function_Text", "Function No.")):
            for typed in ("ab", "0", "99", "100", "99999999999999"):
                code, lines, err = self.probe(card, ["answer OK", "focus " + key, "type " + typed, "key Enter",
                                                     "click Command1"])
                self.assertEqual(code, 0, err)
                self.assertEqual([l for l in lines if l.startswith("box ")], [], (card, typed))
                self.assertEqual(self.files(), before, (card, typed))

    def test_function_codes_at_their_stored_width(self):
        code, lines, err = self.probe("Function Item", ["dump"])
        self.assertEqual(code, 0, err)
        self.assertIn(' text="23"', self.ctl(lines, "Text2(3)"))
        code, lines, err = self.probe("Function Item", ["dump"], "--record", "7")
        self.assertEqual(code, 0, err)
        self.assertIn(' text="01"', self.ctl(lines, "Text2(3)"))

    def test_a_key_without_a_text_line_takes_no_text(self):
        """FuncText.bck and FuncText.lnk without the line of key 24: its text box is greyed and empty and says
        why; typing and Apply change nothing."""
        folder = os.path.join(self.dir, "DATA")
        with open(os.path.join(folder, "FuncText.bck"), "rb") as f:
            keys = f.read().split(b"\r\n")
        with open(os.path.join(folder, "FuncText.lnk"), "rb") as f:
            texts = f.read().split(b"\r\n")
        at = keys.index(b"24")
        for name, lines in (("FuncText.bck", keys), ("FuncText.lnk", texts)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"\r\n".join(lines[:at] + lines[at + 1:]))
        before = self.files()
        reason = message(self.dir, "Warning Message", "mes241")
        for card, record, box, label in (("Function Item", "2", "Text1(4)", "Label1(4)"),
                                         ("Function CHECK1", "2", "Text1(3)", "Label1(3)")):
            code, lines, err = self.probe(card, ["dump", "focus Function Text", "type VOUCHER", "click Command1"],
                                          "--record", record)
            self.assertEqual(code, 0, err)
            self.assertIn(' en=0 text=""', self.ctl(lines, box), card)
            # The caption's second line says why (the dump shows it on a line of its own).
            self.assertIn(' text="Function Text\n{}"'.format(reason), "\n".join(lines), card)
            self.assertIn('tag="Function TextLabel"', self.ctl(lines, label), card)
            self.assertEqual([l for l in lines if l.startswith("box ")], [], card)
            self.assertEqual(self.files(), before, card)
        # An older Mes_Text.ini without the reason: built-in words.
        self.edit("Mes_Text.ini", b"mes241=", b"old241=")
        code, lines, err = self.probe("Function Item", ["dump"], "--record", "2")
        self.assertIn(' text="Function Text\n(no text line)"', "\n".join(lines))
        # Another key's text box is as before.
        code, lines, err = self.probe("Function Item", ["dump"])
        self.assertIn(' en=1 text="CASH"', self.ctl(lines, "Text1(4)"))
        self.assertIn(' text="Function Text"', self.ctl(lines, "Label1(4)"))


class RefusedCodes(ProbeCase):
    """A code whose creation is refused or cancelled never lands: the key list shows the shown record's code
    again, and a later change of the card is applied to that record under its own code."""

    PRICE = ["focus Price", "key End", "key Shift+Home", "type 999", "key Enter", "click Command1"]
    THREE = CreatingPlus.THREE
    data = CreatingPlus.data

    def fds(self, room):
        with open(os.path.join(self.dir, "TEMP", "pludata.fds"), "wb") as f:
            f.write(b"11,00,%04X,00\r\n" % room)

    def run_script(self, script):
        code, lines, err = self.probe("PLU Item", script, "--data-origin", "3")
        self.assertEqual(code, 0, err)
        return [l for l in lines if l.startswith("box ")], lines

    def test_every_refusal_then_a_change(self):
        # A full file: the three records, then codes above them up to 50,000 records.
        many = self.THREE + b"".join(b"%04d" % (100 + i % 9000) + self.THREE[4:L] for i in range(3, 50000))
        typed = ["focus PLU Code", "key End", "key Shift+Home", "type 25", "key Enter"]
        cases = [
            # what, file, room, script up to the refusal, boxes answered
            ("no room", self.THREE, 3, typed + ["answer OK"], 1),
            ("Cancel on Create Record", self.THREE, 500, ["answer Cancel"] + typed, 1),
            ("Cancel on the save question", self.THREE, 500,
             ["focus Price", "type 5", "answer OK", "answer Cancel"] + typed, 2),
            ("the file's last free record", many, 0xFFFF, ["answer OK", "answer OK"] + typed, 2),
            ("a data file not written", self.THREE, 500, ["fault write 1", "answer OK", "answer OK"] + typed, 2),
            ("a data file not replaced", self.THREE, 500, ["fault commit 1", "answer OK", "answer OK"] + typed, 2),
        ]
        for what, content, room, refuse, answered in cases:
            # What the change alone makes of the file: the first record with the new price.
            self.fds(room)
            self.data(content)
            boxes, _ = self.run_script(self.PRICE)
            self.assertEqual(boxes, [], what)
            want = self.data()
            self.assertEqual(want[L:], content[L:], what)
            self.assertEqual(want[:4], b"0010", what)
            self.assertNotEqual(want[:L], content[:L], what)

            self.data(content)
            boxes, lines = self.run_script(refuse + ["dump"] + self.PRICE)
            self.assertEqual(len(boxes), answered, (what, boxes))
            self.assertIn(' text="10"', self.ctl(lines, "DDCombo(3)"), what)
            got = self.data()
            self.assertEqual(len(got), len(content), what)
            self.assertEqual(got[:L], want[:L], what)
            self.assertTrue(got[L:] == content[L:], what)
            self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "DATA"))), ["pludata.lnk"], what)


class QuitFromACard(ProbeCase):
    """The window's close box first asks the card's own save question for an edit not yet applied."""

    def test_close_box_settles_the_edit_first(self):
        path = os.path.join(self.dir, "DATA", "pludata.lnk")
        typed = ["focus Price", "key End", "key Shift+Home", "type 999"]
        asked = 'box style=35 caption="{}" text="{}" answer={{}}'.format(
            message(self.dir, "Warning Title", "mes3"), message(self.dir, "Warning Message", "mes8"))
        quit_ = 'box style=4 caption="{}" text="{}" answer={{}}'.format(
            message(self.dir, "Warning Title", "mes3"), message(self.dir, "Warning Message", "mes7"))
        save = 'box style=36 caption="{}" text="{}" answer=No'.format(
            message(self.dir, "Save tmpfile Dialog", "title"), message(self.dir, "Save tmpfile Dialog", "msg"))
        cases = [
            # answers, boxes, the card still open, the price stored (None: the quit took the work files)
            ("Cancel keeps the card", ["Cancel"], [asked.format("Cancel")], True, False),
            ("No drops the edit; No to quitting", ["No", "No"], [asked.format("No"), quit_.format("No")], True,
             False),
            ("Yes stores it; No to quitting", ["Yes", "No"], [asked.format("Yes"), quit_.format("No")], True, True),
            ("Yes, then the quit", ["Yes", "Yes", "No"], [asked.format("Yes"), quit_.format("Yes"), save], False,
             None),
        ]
        for what, answers, boxes, stays, stored in cases:
            with open(path, "wb") as f:
                f.write(PLU)
            code, lines, err = self.probe("PLU Item", typed + ["answer " + a for a in answers] + ["close", "dump"])
            self.assertEqual(code, 0, err)
            self.assertEqual([l for l in lines if l.startswith("box ")], boxes, what)
            self.assertEqual("ended" in lines, not stays, what)
            self.assertEqual(any(l.startswith('window tag="PLU Item"') for l in lines), stays, what)
            if stored is None:
                continue
            with open(path, "rb") as f:
                after = f.read()
            self.assertEqual(after != PLU, stored, what)
            self.assertEqual(after[:4], PLU[:4], what)
            self.assertEqual(len(after), len(PLU), what)


class ApplyWithoutAChange(unittest.TestCase):
    """Every card writes its data files in the layout it read them in (the received set: the transfer tests)."""

    def test_the_record_fixtures(self):
        import apply_keeps_files
        records = os.path.join(DATA, "..", "tests", "fixtures", "records")
        self.assertEqual(apply_keeps_files.check(CARDPROBE, DATA, records), [])


class ForeignDataFiles(ProbeCase):
    """Data files the card cannot read as written: other line ends, things that are not files."""

    def path(self):
        return os.path.join(self.dir, "DATA", "pludata.lnk")

    def test_line_ends_of_other_systems(self):
        three = [b"%04d" % c + PLU[4:-2] for c in (10, 20, 30)]
        for what, content in (("LF", b"\n".join(three) + b"\n"), ("CR", b"\r".join(three) + b"\r")):
            with open(self.path(), "wb") as f:
                f.write(content)
            # Typed into a shown field, then away to the home card, saving when asked.
            code, lines, err = self.probe("PLU Item", ["focus Price", "type 5", "answer Yes", "answer Yes",
                                                       "click Command3", "dump"])
            self.assertEqual(code, 0, err)
            boxes = [l for l in lines if l.startswith("box ")]
            self.assertTrue(boxes, what)
            self.assertIn(' text="{}"'.format(message(self.dir, "Warning Message", "mes201")), boxes[0], what)
            self.assertIn('window form="StartForm"', lines, what)
            with open(self.path(), "rb") as f:
                self.assertEqual(f.read(), content, what)

    def test_a_fifo_or_a_device_is_met_as_a_folder(self):
        """Nothing is read from them and the program ends as for a folder of that name; the run's only bound is
        the probe's time-out against a hang."""
        script = ["focus Price", "type 5", "answer Yes", "click Command1", "state"]
        seen = {}
        for kind in ("folder", "fifo", "device"):
            if kind == "folder":
                os.mkdir(self.path())
            elif kind == "fifo":
                os.mkfifo(self.path())
                # Bytes waiting in the FIFO: a blocking open would wait for a writer; these show what is read.
                writer = os.open(self.path(), os.O_RDWR | os.O_NONBLOCK)
                os.write(writer, b"0001,01\r\n")
            else:
                os.symlink("/dev/zero", self.path())
            code, lines, err = self.probe("PLU Item", script)
            self.assertEqual(code, 0, kind + ": " + err)
            seen[kind] = [l for l in lines if l.startswith(("box ", "state "))]
            if kind == "fifo":
                self.assertEqual(os.read(writer, 100), b"0001,01\r\n")
                os.close(writer)
            if kind == "folder":
                os.rmdir(self.path())
            else:
                os.unlink(self.path())
        self.assertTrue(seen["folder"])
        self.assertEqual(seen["fifo"], seen["folder"])
        self.assertEqual(seen["device"], seen["folder"])

    def test_definitions_without_num(self):
        """Damaged definition files: the card says which files it read and does not open."""
        with open(self.path(), "wb") as f:
            f.write(PLU)
        with open(os.path.join(self.dir, "Ctrldata1.ini"), "rb") as f:
            ctrl = f.read()
        with open(os.path.join(self.dir, "DispPgm1.ini"), "rb") as f:
            disp = f.read()
        at = disp.index(b"num=", disp.index(b"[PLU Item]"))
        cases = [
            ("Ctrldata1.ini", ctrl[:10], "mes12", "Ctrldata1.ini"),
            ("DispPgm1.ini", disp[:at] + disp[disp.index(b"\r\n", at) + 2:], "mes13", "DispPgm1.ini"),
        ]
        for name, content, text, files in cases:
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(content)
            r = subprocess.run([CARDPROBE, "--dir", self.dir, "--card", "PLU Item"], capture_output=True, timeout=120)
            self.assertEqual(r.returncode, 1, name)
            out = r.stdout.decode("utf-8")
            self.assertIn(' text="{}\r\n {}" answer=OK'.format(message(self.dir, "Warning Message", text), files), out)
            self.assertEqual(out.count("box "), 1, out)
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(ctrl if name == "Ctrldata1.ini" else disp)
        with open(self.path(), "rb") as f:
            self.assertEqual(f.read(), PLU)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
