#!/usr/bin/env python3
"""defcheck opens every card of the shipped set and names broken card definitions."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support", "python"))
from scratch import ScratchCopyTest  # noqa: E402

DEFCHECK, DATA, RECORDS = sys.argv[1], sys.argv[2], sys.argv[3]


class CardDefinitions(ScratchCopyTest):
    def scratch_files(self):
        return [os.path.join(DATA, name) for name in os.listdir(DATA) if name.lower().endswith(".ini")]

    def run_check(self, *extra):
        return subprocess.run([DEFCHECK, "--dir", self.dir, *extra], capture_output=True, timeout=60)

    def copy_records(self):
        folder = os.path.join(self.dir, "records")
        shutil.copytree(RECORDS, folder)
        return folder

    def test_every_card_opens(self):
        r = self.run_check("--records", RECORDS)
        self.assertEqual(r.returncode, 0, r.stderr.decode("cp1252"))
        self.assertEqual(r.stderr, b"")

    def test_text_wider_than_a_cell(self):
        self.edit("Ctrldata1.ini", b"Text,pludata,56,0,X,12,", b"Text,pludata,56,0,X,42,")
        r = self.run_check()
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Ctrldata1.ini [PLU] key56: X width 42 needs 86 > 84", r.stderr)

    def test_data_file_name_with_a_folder(self):
        self.edit("Ctrldata1.ini", b"Text,pludata,56,0,X,12,", b"Text,..\\pludata,56,0,X,12,")
        r = self.run_check()
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Ctrldata1.ini [PLU] key56: data file name \"..\\pludata\" is not a plain file name", r.stderr)

    def test_display_item_naming_no_field(self):
        self.edit("DispPgm1.ini", b"Start,0,1,TextNum", b"Begin,0,1,TextNum")
        r = self.run_check()
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"DispPgm1.ini [Time_Preset] key4: item \"Begin\" names no field", r.stderr)

    def test_option_field_without_options(self):
        self.edit("BitTbl.ini", b"[pludata]", b"[other]")
        r = self.run_check()
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"has no options", r.stderr)

    def test_record_line_drifting_from_its_definitions(self):
        folder = self.copy_records()
        path = os.path.join(folder, "pludata.lnk")
        with open(path, "rb") as f:
            line = f.read()
        with open(path, "wb") as f:
            f.write(line.replace(b",000150,", b",00150,", 1))
        os.remove(os.path.join(folder, "Mfnctbl.lnk"))
        with open(os.path.join(folder, "mtimtbl.lnk"), "wb") as f:
            f.write(b"0800,1200,0000\r\n")
        r = self.run_check("--records", folder)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"pludata.lnk [pludata] field 24 (Price): width 5, the definitions give 6", r.stderr)
        self.assertIn(b"[mfnctbl] -: no first line for this data file", r.stderr)
        self.assertIn(b"mtimtbl.lnk [mtimtbl] -: 3 fields, the definitions give 2", r.stderr)

    def test_load_prints_the_record_table(self):
        work = os.path.join(self.dir, "work")
        os.mkdir(work)
        with open(os.path.join(work, "MTIMTBL.LNK"), "wb") as f:
            f.write(b"0800,1200\r\n0830,1230\r\n0900,1300\r\n")
        r = self.run_check("--load", "Time_Preset", "--work", work)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"Time_Preset: 3 records, 3 columns\n1:01|0800|1200\n2:02|0830|1230\n3:03|0900|1300\n")
        shutil.copy(os.path.join(RECORDS, "pludata.lnk"), work)
        r = self.run_check("--load", "PLU Item", "--work", work)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(b"PLU Item: 1 records, 56 columns\n1:0001|01|0|"), r.stdout)
        r = self.run_check("--load", "Department Item", "--work", work)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"was not opened", r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
