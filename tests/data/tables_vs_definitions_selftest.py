#!/usr/bin/env python3
"""The definition check passes on the shipped set and fails, naming the file
and the field, on a copy whose Department body has one width changed."""
import os
import subprocess
import sys

check, gen, data = sys.argv[1:4]
tmp = os.environ.get("KV_TEST_TMP", "/tmp/tables_vs_definitions")
os.makedirs(tmp, exist_ok=True)
ok = subprocess.run([sys.executable, check, gen, data], capture_output=True, text=True)
print(ok.stdout, end="")
if ok.returncode != 0:
    sys.exit("the shipped set fails the check")
source = open(os.path.join(data, "tables", "k517v-tables.ini")).read()
mutated = source.replace("B(7,6,5,4,3210)+N1+N1+N1+N1+", "B(7,6,5,4,3210)+N2+N1+N1+N1+", 1)
assert mutated != source
copy = os.path.join(tmp, "k517v-tables.ini")
open(copy, "w").write(mutated)
bad = subprocess.run([sys.executable, check, gen, data, "--source", copy], capture_output=True, text=True)
print(bad.stdout, end="")
if bad.returncode == 0 or "k517v-tables.ini: record deptdata field 22" not in bad.stdout:
    sys.exit("a changed width was not reported with its file and field")
# A factory data set without the tax tables' descriptor names it.
import shutil
data_copy = os.path.join(tmp, "data")
shutil.rmtree(data_copy, ignore_errors=True)
os.makedirs(data_copy)
shutil.copy(os.path.join(data, "Meltsys.ini"), data_copy)
shutil.copytree(os.path.join(data, "mrs"), os.path.join(data_copy, "mrs"))
os.remove(os.path.join(data_copy, "mrs", "mtaxtbl.fds"))
bad = subprocess.run([sys.executable, check, gen, data_copy, "--source", os.path.join(data, "tables", "k517v-tables.ini")],
                     capture_output=True, text=True)
print(bad.stdout, end="")
if bad.returncode == 0 or "item TAX has no mtaxtbl.fds in the factory data set" not in bad.stdout:
    sys.exit("a missing descriptor of the factory data set was not reported")
print("ok")
