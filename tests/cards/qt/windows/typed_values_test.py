#!/usr/bin/env python3
"""What a user types into the amount and number boxes of the real card windows, on the factory data set: a typed
decimal point marks currency units, and every refusal names what the box takes."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cardprobe_test import DATA, ProbeCase, message  # noqa: E402

FACTORY = os.path.join(DATA, "mrs")


class FactoryCase(ProbeCase):
    def setUp(self):
        super().setUp()
        self.fresh()

    def fresh(self):
        """The factory data files, as shipped."""
        for n in os.listdir(FACTORY):
            shutil.copy(os.path.join(FACTORY, n), os.path.join(self.dir, "DATA"))

    def file(self, name):
        with open(os.path.join(self.dir, "DATA", name), "rb") as f:
            return f.read()

    def field(self, name, line, index):
        return self.file(name).split(b"\r\n")[line].split(b",")[index]

    def enter(self, card, tag, typed, *after):
        """Types into the box of `tag` (its whole text replaced), Enter, then the script's rest; the boxes shown."""
        code, lines, err = self.probe(card, ["answer OK", "answer OK", "focus " + tag, "key End", "key Shift+Home",
                                             "type " + typed, "key Enter", *after], "--data-origin", "3")
        self.assertEqual(code, 0, err)
        return [l.split(' text="', 1)[1].rsplit('" answer=', 1)[0] for l in lines if l.startswith("box ")]


class TypedAmounts(FactoryCase):
    def test_a_typed_point_marks_currency_units(self):
        # card, box, data file, the field of the first record's amount, what typed texts store
        cases = [("PLU Item", "Price", "pludata.lnk", 23, [("1", b"000001"), ("1.5", b"000150"), ("1.", b"000100"),
                                                            (".5", b"000050"), ("1.10", b"000110")]),
                 ("Department Item", "Price", "Deptdata.lnk", 33, [("1", b"00000001"), ("1.5", b"00000150"),
                                                                   ("12345678", b"12345678")]),
                 ("Function Item", "Amount Limit", "Mfnctbl.lnk", 9, [("1.5", b"00000150"), ("1.", b"00000100")])]
        for card, tag, name, index, typed in cases:
            for text, stored in typed:
                self.fresh()
                self.assertEqual(self.enter(card, tag, text, "click Command1"), [], (card, text))
                self.assertEqual(self.field(name, 0, index), stored, (card, text))

    def test_refused_amounts_name_what_is_allowed(self):
        plu = "an amount from $0.00 to $9,999.99, at most 2 decimals"
        dept = "an amount from $0.00 to $999,999.99, at most 2 decimals"
        for card, tag, name, typed, allowed in (("PLU Item", "Price", "pludata.lnk", "1.234", plu),
                                                ("PLU Item", "Price", "pludata.lnk", "12345678", plu),
                                                ("Department Item", "Price", "Deptdata.lnk", "1.234", dept),
                                                ("Function Item", "Amount Limit", "Mfnctbl.lnk", "1.234", dept)):
            self.fresh()
            before = self.file(name)
            shown = self.enter(card, tag, typed, "click Command1")
            self.assertTrue(shown, (card, typed))
            self.assertEqual(set(shown), {"The value is not accepted. Type {}.".format(allowed)}, (card, typed))
            self.assertEqual(self.file(name), before, (card, typed))


class RefusalTexts(FactoryCase):
    def test_time_presets_name_the_times(self):
        time = "The value is not accepted. Type a time from 0000 to 2359 (minutes 00-59)."
        for typed in ("2599", "1260"):
            self.assertEqual(self.enter("Time_Preset", "Start", typed), [time], typed)
        self.assertEqual(self.enter("Time_Preset", "Start", "2359"), [])

    def test_an_older_message_file_keeps_its_words(self):
        path = os.path.join(self.dir, "Mes_Text.ini")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(path, "wb") as f:
            f.write(b"\r\n".join(l for l in lines if not l.startswith(b"mes23") or l.startswith(b"mes23=")))
        self.assertEqual(self.enter("Time_Preset", "Start", "2599"),
                         [message(self.dir, "Warning Message", "mes31")])
        self.assertEqual(message(self.dir, "Warning Message", "mes31"), "The value is not accepted.")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
