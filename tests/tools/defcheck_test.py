#!/usr/bin/env python3
"""defcheck: passes the shipped set, names what a broken copy misses, and
dumps the card list as kavora parses it."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "python"))
from scratch import ScratchCopyTest  # noqa: E402

DEFCHECK, DATA = sys.argv[1], sys.argv[2]
SET = ["kavora.ini", "Kavrsys.ini", "Meltsys.ini", "Mes_Text.ini", "Code.ini", "DispPgm1.ini", "DispSrv1.ini"]


def run(folder, *extra):
    return subprocess.run([DEFCHECK, "--dir", folder, *extra], capture_output=True, timeout=60)


class DefcheckTest(ScratchCopyTest):
    def scratch_files(self):
        return [os.path.join(DATA, name) for name in SET]

    def test_shipped_set_passes(self):
        r = run(DATA)
        self.assertEqual(r.returncode, 0, r.stderr.decode("cp1252"))
        self.assertEqual(r.stderr, b"")

    def test_shipped_files_are_cp1252_with_crlf(self):
        for name in SET:
            with open(os.path.join(DATA, name), "rb") as f:
                data = f.read()
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
            data.decode("cp1252")

    def test_missing_message_is_named(self):
        self.edit("Mes_Text.ini", b"mes7=", b"xmes7=")
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Mes_Text.ini [Warning Message] mes7: missing\n", r.stderr)

    def test_shared_heading_is_needed(self):
        self.edit("Mes_Text.ini", b"[Load/Save]\r\nTitle=", b"[Load/Save]\r\nxTitle=")
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Mes_Text.ini [Load/Save] Title: missing\n", r.stderr)

    def test_overlong_value_is_named(self):
        self.edit("Mes_Text.ini", b"mes6=", b"mes6=" + b"x" * 150)
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Mes_Text.ini [Warning Message] mes6: too long", r.stderr)

    def test_pad_pictures_and_text_size_layouts(self):
        self.edit("Code.ini", b"SP0F0.BMP", b"NOPE.BMP")
        self.edit("kavora.ini", b"I16-SIZE=", b"xI16-SIZE=")
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Code.ini [XCHG CODE] C4: picture NOPE.BMP is no pad picture\n", r.stderr)
        self.assertIn(b"kavora.ini [FILE3 INFO] I16-SIZE: missing\n", r.stderr)

    def test_pad_picture_names_match_without_case(self):
        self.edit("Code.ini", b"SP0F0.BMP", b"sp253.bmp")
        self.assertNotIn(b"no pad picture", run(self.dir).stderr)
        for bad in (b"SP254.BMP", b"SP032.BMP", b"SP07D.BMP", b"SP0F0.PNG"):
            self.edit("Code.ini", b"sp253.bmp", bad)
            self.assertIn(b"C4: picture " + bad + b" is no pad picture", run(self.dir).stderr)
            self.edit("Code.ini", bad, b"sp253.bmp")

    def test_item_without_page_is_named(self):
        self.edit("Meltsys.ini", b"filenum=5", b"filenum=6\r\nfile6=MaxNum\r\nfile6maxnum=1")
        self.edit("Mes_Text.ini", b"[Select File Dialog]", b"[Select File Dialog]\r\nfile6=Counts")
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Meltsys.ini [FILE] file6: GetFilePageName --MaxNum-- is NG", r.stderr)

    def test_page_naming_no_card_is_named(self):
        self.edit("DispPgm1.ini", b"sec1=Time_Preset", b"sec1=Time_Presets")
        r = run(self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b'Meltsys.ini [FILE] file1: page "Time_Preset" of item "Time_Preset" names no card',
                      r.stderr)

    def test_dump_cards(self):
        with open(os.path.join(self.dir, "DispSrv1.ini"), "wb") as f:
            f.write(b"[SRV]\r\nnum=4\r\nsec1=Clerk\r\nsec2=PLU Item\r\nsec3=PLU List\r\nsec4=Function\r\n")
        r = run(self.dir, "--dump-cards")
        lines = r.stdout.decode("cp1252").splitlines()
        self.assertEqual(lines[:5], ["sec1|Clerk|0", "sec1002|PLU|0", "sec2|    PLU Item|1",
                                     "sec3|    PLU List|1", "sec4|Function|0"])
        self.assertEqual(lines[5], "sec1|Time_Preset|0")
        # the service cards have no titles in the shipped Mes_Text.ini
        self.assertIn(b"Mes_Text.ini [SRV] sec1: missing", r.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
