#!/usr/bin/env python3
"""defcheck's layout pass names broken card layouts: grid keys, caption sides, kinds, keys, extent."""
import os
import sys
import subprocess
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support", "python"))
from scratch import ScratchCopyTest  # noqa: E402

DEFCHECK, DATA = sys.argv[1], sys.argv[2]


class CardLayouts(ScratchCopyTest):
    def scratch_files(self):
        return [os.path.join(DATA, name) for name in os.listdir(DATA) if name.lower().endswith(".ini")]

    def run_check(self):
        return subprocess.run([DEFCHECK, "--dir", self.dir], capture_output=True, timeout=60)

    def expect(self, line):
        r = self.run_check()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(line, r.stderr)

    def test_shipped_set_passes(self):
        r = self.run_check()
        self.assertEqual(r.returncode, 0, r.stderr.decode("cp1252"))

    def test_grid_key_missing_or_without_comma(self):
        self.edit("DispPgm1.ini", b"[PLU List]\r\nGrid1-3=3,12\r\n", b"[PLU List]\r\n")
        self.expect(b"DispPgm1.ini [PLU List] Grid1-3: missing")

    def test_grid_key_without_comma(self):
        self.edit("DispPgm1.ini", b"[PLU List]\r\nGrid1-3=3,12\r\n", b"[PLU List]\r\nGrid1-3=3\r\n")
        self.expect(b"DispPgm1.ini [PLU List] Grid1-3: no comma")

    def test_spin_key_with_create(self):
        self.edit("DispPgm1.ini", b"key3=PLU Code,1,1,DropDownCombo", b"key3=PLU Code,1,1,SpinBox")
        self.expect(b"DispPgm1.ini [PLU Item] key3: Create/Delete is ON but the key is a SpinBox")

    def test_spin_key_on_a_whole_table(self):
        self.edit("DispPgm1.ini", b"key3=Dept No.,1,1,DropDownList", b"key3=Dept No.,1,1,SpinBox")
        self.expect(b"DispPgm1.ini [Department Item] key3: key SpinBox on a card of DataKind 0")

    def test_caption_sides(self):
        self.edit("DispPgm1.ini", b"key4=Start,0,1,TextNum,2,4", b"key4=Start,0,3,TextNum,2,4")
        self.expect(b"DispPgm1.ini [Time_Preset] key4: caption side 3 outside 0-2")

    def test_caption_left_of_column_one(self):
        self.edit("DispPgm1.ini", b"key4=Start,0,1,TextNum,2,4", b"key4=Start,0,1,TextNum,1,4")
        self.expect(b"DispPgm1.ini [Time_Preset] key4: caption side 1 in column 1")

    def test_unknown_kind_and_twice_one_name(self):
        self.edit("DispPgm1.ini", b"key5=End,0,1,TextNum", b"key5=Start,0,1,textnum")
        r = self.run_check()
        self.assertIn(b"DispPgm1.ini [Time_Preset] key5: kind \"textnum\" is none of the thirteen", r.stderr)
        self.assertIn(b"DispPgm1.ini [Time_Preset] key5: field name \"Start\" used by two items", r.stderr)

    def test_extent_above_16_bits(self):
        self.edit("DispPgm1.ini", b"key5=End,0,1,TextNum,2,5,2,4,6", b"key5=End,0,1,TextNum,2,5,2,4,300")
        self.expect(b"DispPgm1.ini [Time_Preset] key5: position or size above 32767 twips")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
