#!/usr/bin/env python3
"""Every file of the factory data set (data/mrs) through the staged conversion
tables to the register's form and back, byte for byte; the PLU records match
the simulator's starting memory but for the price."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "python"))
import convtool  # noqa: E402

TOOL, COMM, MRS, MEMORY = sys.argv[1:5]
TMP = os.environ.get("KV_TEST_TMP", "/tmp/mrs_roundtrip")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


convtool.make_start_folder(TMP, COMM)


def convert(data_id, direction, data, fds=None):
    return convtool.convert(TOOL, TMP, data_id, direction, data, fds)


def read(name):
    return open(os.path.join(MRS, name), "rb").read()


registers = {}
for fds_name in ("mtimtbl.fds", "deptdata.fds", "pludata.fds", "_mlgitbl.fds", "_mlgi2tbl.fds", "FuncText.fds",
                 "Mfnctbl.fds", "mtaxtbl.fds"):
    text = read(fds_name)
    check(text.endswith(b"\r\n") and text.count(b",") == 86, fds_name + ": one line of 87 fields")
    out, reg = convert(256, 1, text)
    check(out == "result 0" and reg is not None, fds_name + " to register form")
    check(convert(256, 0, reg or b"") == ("result 0", text), fds_name + " back")
    registers[fds_name] = reg

for lnk, fds_name, data_id in (("mtimtbl.lnk", "mtimtbl.fds", 0xD0), ("Deptdata.lnk", "deptdata.fds", 0x01),
                               ("pludata.lnk", "pludata.fds", 0x11)):
    text = read(lnk)
    fds = read(fds_name)
    out, reg = convert(data_id, 1, text, fds=fds)
    check(out == "result 0" and reg, lnk + " to register form")
    check(convert(data_id, 0, reg or b"", fds=fds) == ("result 0", text), lnk + " back")
    registers[lnk] = reg or b""

# The function texts go as the send conversion joins them: the code of each
# line of FuncText.bck, then its text of FuncText.lnk.
codes = read("FuncText.bck").split(b"\r\n")[:-1]
texts = read("FuncText.lnk").split(b"\r\n")[:-1]
check(len(codes) == len(texts) == 11, "eleven function codes and texts")
joined = b"".join(c + b"," + t + b"\r\n" for c, t in zip(codes, texts))
for name, text, fds_name, data_id in (("FuncText", joined, "FuncText.fds", 0xA4),
                                      ("Mfnctbl.lnk", read("Mfnctbl.lnk"), "Mfnctbl.fds", 0xD8),
                                      ("mtaxtbl.lnk", read("mtaxtbl.lnk"), "mtaxtbl.fds", 0xD7)):
    fds = read(fds_name)
    out, reg = convert(data_id, 1, text, fds=fds)
    check(out == "result 0" and reg, name + " to register form")
    check(convert(data_id, 0, reg or b"", fds=fds) == ("result 0", text), name + " back")
    # the factory values are the simulator's starting memory
    memory = open(os.path.join(MEMORY, "%02X.dat" % data_id), "rb").read()
    check(b"".join((reg or b"").split()) == b"".join(memory.split()), name + " as in the simulator's memory")

# The simulator's PLU memory is the same data set with the register's prices.
memory = open(os.path.join(MEMORY, "11.dat"), "rb").read().split()
plu = registers["pludata.lnk"]
check(len(plu) == 3 * 176, "three PLU records")
check([plu[i * 176:(i + 1) * 176] for i in range(3)] == memory, "PLU records as in the simulator's memory")
check(registers["_mlgitbl.fds"][4:8] == b"1680", "logo descriptor: 5760 bytes")
check(registers["_mlgi2tbl.fds"][2:8] == b"E12880", "second logo descriptor: 10368 bytes")

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("ok")
