#!/usr/bin/env python3
"""defcheck opens every card of the shipped set and names broken card definitions."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEFCHECK, DATA = sys.argv[1], sys.argv[2]


class CardDefinitions(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("KV_TEST_TMP") or None
        if base:
            os.makedirs(base, exist_ok=True)
        self.dir = tempfile.mkdtemp(dir=base)
        for name in os.listdir(DATA):
            if name.lower().endswith(".ini"):
                shutil.copy(os.path.join(DATA, name), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_check(self):
        return subprocess.run([DEFCHECK, "--dir", self.dir], capture_output=True, timeout=60)

    def edit(self, name, old, new):
        path = os.path.join(self.dir, name)
        with open(path, "rb") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "wb") as f:
            f.write(text.replace(old, new, 1))

    def test_every_card_opens(self):
        r = self.run_check()
        self.assertEqual(r.returncode, 0, r.stderr.decode("cp1252"))
        self.assertEqual(r.stderr, b"")

    def test_text_wider_than_a_cell(self):
        self.edit("Ctrldata1.ini", b"Text,pludata,56,0,X,12,", b"Text,pludata,56,0,X,42,")
        r = self.run_check()
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Ctrldata1.ini [PLU] key56: X width 42 needs 86 > 84", r.stderr)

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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
