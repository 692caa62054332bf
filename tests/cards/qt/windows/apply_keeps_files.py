#!/usr/bin/env python3
"""Apply without a change on every card of the shipped set leaves every data file byte for byte as it was.

usage: apply_keeps_files.py CARDPROBE INI_DIR SET_DIR
INI_DIR holds the definition INI set, SET_DIR the PC data files (*.lnk, *.bck) to try. Each card is opened by
cardprobe on a scratch copy, as received (data origin 3), and Apply is clicked. Prints one line per failure; exit 1
when there is any. The tax card is its own window, which cardprobe does not open: the tax tests cover it."""
import os
import shutil
import subprocess
import sys
import tempfile

NOT_IN_THE_CARD_WINDOW = {"TAX Table"}


def cards(ini_dir):
    """The cards of the display definitions, in their order."""
    with open(os.path.join(ini_dir, "DispPgm1.ini"), "rb") as f:
        text = f.read().decode("cp1252")
    names = [l.strip()[1:-1] for l in text.splitlines() if l.strip().startswith("[") and l.strip().endswith("]")]
    return [n for n in names if n != "PGM" and n not in NOT_IN_THE_CARD_WINDOW]


def data_files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, n))}


def check(cardprobe, ini_dir, set_dir):
    failures = []
    before = data_files(set_dir)
    if not before:
        return ["no data files in " + set_dir]
    for card in cards(ini_dir):
        with tempfile.TemporaryDirectory() as d:
            for n in os.listdir(ini_dir):
                if n.lower().endswith(".ini"):
                    shutil.copy(os.path.join(ini_dir, n), d)
            for sub in ("TEMP", "KAVORA01"):
                os.makedirs(os.path.join(d, sub))
            shutil.copytree(set_dir, os.path.join(d, "DATA"))
            script = os.path.join(d, "script.txt")
            with open(script, "w") as f:
                f.write("click Command1\n")
            r = subprocess.run([cardprobe, "--dir", d, "--card", card, "--fixed-metrics", "--data-origin", "3",
                                "--script", script], capture_output=True, timeout=300)
            out = r.stdout.decode("utf-8", "replace").splitlines()
            if r.returncode != 0:
                failures.append("%s: did not open (%d): %s" % (card, r.returncode, r.stderr.decode("utf-8", "replace")))
                continue
            failures += ["%s: %s" % (card, l) for l in out if l.startswith("box ")]
            after = data_files(os.path.join(d, "DATA"))
            if sorted(after) != sorted(before):
                failures.append("%s: data files %s, were %s" % (card, sorted(after), sorted(before)))
            for n, b in before.items():
                if n in after and after[n] != b:
                    failures.append("%s: %s changed: %r... became %r..." % (card, n, b[:80], after[n][:80]))
    return failures


if __name__ == "__main__":
    found = check(*sys.argv[1:4])
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
