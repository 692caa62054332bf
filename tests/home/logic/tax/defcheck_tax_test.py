#!/usr/bin/env python3
"""defcheck names what the home and tax cards miss in a broken copy of the set."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support", "python"))
from scratch import ScratchCopyTest  # noqa: E402

DEFCHECK, DATA = sys.argv[1], sys.argv[2]


class HomeAndTaxChecks(ScratchCopyTest):
    def scratch_files(self):
        return [os.path.join(DATA, n) for n in os.listdir(DATA) if n.lower().endswith(".ini")]

    def setUp(self):
        super().setUp()
        shutil.copytree(os.path.join(DATA, "tax"), os.path.join(self.dir, "tax"))

    def check(self):
        r = subprocess.run([DEFCHECK, "--dir", self.dir], capture_output=True, timeout=60)
        return r.returncode, r.stderr.decode("cp1252")

    def test_copy_passes(self):
        self.assertEqual(self.check(), (0, ""))

    def test_broken_copies_are_named(self):
        cases = [
            ("Mes_Text.ini", b"Table-ok=", b"Table-okay=", "Mes_Text.ini [TaxTable] Table-ok: missing"),
            ("Mes_Text.ini", b"[Home Card]\r\nTitle=", b"[Home Card]\r\nTitel=", "Mes_Text.ini [Home Card] Title: missing"),
            ("Mes_Text.ini", b"Label2=Rate", b"Label3=Rate", "Mes_Text.ini [LoadFixTax] Label2: missing"),
            ("PGM_Text1.ini", b"Key6=Tax", b"Key8=Tax", "PGM_Text1.ini [Tax Table] Key6: missing"),
            ("BitTbl.ini", b"key2=2,01,% Tax", b"key2=2,01,%Tax", "BitTbl.ini [mtaxtbl] key2: is"),
            ("DispPgm1.ini", b"key4=Rate,", b"key4=Rates,", "DispPgm1.ini [TAX Table] num: items must be"),
            ("DispPgm1.ini", b"key1=Tax Table,0,0,Title", b"key1=Tax,0,0,Title", "no Title item"),
            (os.path.join("tax", "fixed-tax-rates.csv"), b"47,WYOMING,03,0.06\r\n", b"",
             "tax/fixed-tax-rates.csv [rates] count: 350 instead of 351"),
        ]
        for name, old, new, said in cases:
            with self.subTest(said):
                path = os.path.join(self.dir, name)
                with open(path, "rb") as f:
                    keep = f.read()
                self.edit(name, old, new)
                code, err = self.check()
                self.assertEqual(code, 1)
                self.assertIn(said, err)
                with open(path, "wb") as f:
                    f.write(keep)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
