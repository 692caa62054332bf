#!/usr/bin/env python3
"""meltrn_convert over the staged Communicator folder: tables, shipped records,
the format language on a test table, refusals and grouped records."""
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "python"))
import convtool  # noqa: E402

TOOL, COMM, GEN = sys.argv[1:4]
TMP = os.environ.get("KV_TEST_TMP", "/tmp/conv_cli_test")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def start_folder(name, text_conv=1, plu=0, tables=None):
    d = os.path.join(TMP, name)
    convtool.make_start_folder(d, COMM, text_conv, plu)
    for f, content in (tables or {}).items():
        if content is None:
            os.remove(os.path.join(d, f))
        else:
            open(os.path.join(d, f), "wb").write(content)
    return d


def convert(start, data_id, direction, data, fds=None):
    return convtool.convert(TOOL, start, data_id, direction, data, fds)


def lines(*items):
    return b"".join(i.encode("latin-1") + b"\r\n" for i in items)


def table(records, fld_max=80):
    """A conversion table file: records as (id, {field: size}, {piece: text})."""
    out = ["FLD_MAX: %d" % fld_max]
    for rid, pattern, pieces in list(records) + [(0xFFFF, {}, {})]:
        out += ["BEGIN:", "%04X" % rid]
        vals = [pattern.get(k, 0) for k in range(fld_max)]
        out += [" ".join(map(str, vals[i:i + 16])) for i in range(0, fld_max, 16)]
        out += ['P%02d "%s"' % (k, pieces.get(k, "")) for k in range(fld_max + 1)]
        out.append("END:")
    return lines(*out)


shutil.rmtree(TMP, ignore_errors=True)
os.makedirs(TMP)

# 1. Tables build and load
regen = os.path.join(TMP, "regen")
os.makedirs(regen)
subprocess.run([sys.executable, GEN, "--out", regen], check=True)
for f in convtool.TABLES:
    check(open(os.path.join(COMM, f), "rb").read() == open(os.path.join(regen, f), "rb").read(),
          "regenerated %s identical" % f)
fil = open(os.path.join(COMM, "cnvfiltb.dat"), "rb").read().decode()
check(fil.startswith("FLD_MAX: 80\r\n"), "cnvfiltb begins FLD_MAX: 80")
for f in ("cnvfiltb.dat", "cnvramtb.dat"):
    recs = open(os.path.join(COMM, f), "rb").read().decode().split("BEGIN:\r\n")[1:]
    check(all(len(r.split("END:")[0].split("\r\n")) - 1 == 87 for r in recs), "%s records of 87 lines" % f)
    check(recs[-1].startswith("FFFF\r\n"), "%s ends with FFFF" % f)
ok = start_folder("load")
check(convert(ok, 768, 0, b"0000010152512D4B3531372020202020")[0] == "result 0", "shipped set loads")
check(convert(start_folder("nochar2", tables={"charcnv2.dat": None}), 768, 0, b"")[0] == "load 11 60",
      "charcnv2 removed -> load 11 60")
c3 = open(os.path.join(COMM, "charcnv3.dat"), "rb").read().replace(b"TBL_SIZ: 256", b"TBL_SIZ: 255")
c3 = c3.replace(b"FF FF 00 00 CFF\r\n", b"")
check(convert(start_folder("char255", tables={"charcnv3.dat": c3}), 768, 0, b"")[0] == "load 13 66",
      "charcnv3 of 255 entries -> load 13 66")

# 3. Descriptor
desc_reg = b"0100000A0000000001010D00040C" + b"0" * 150
desc_text = b"01,00,000A,00,0000,00,01,01,0D,00,04,0C" + b",00" * 75 + b"\r\n"
out, text = convert(ok, 256, 0, desc_reg)
check((out, text) == ("result 0", desc_text), "descriptor to text")
check(text[6:10] == b"000A" and text.count(b",") == 86, "descriptor: 87 fields, item 3 at character 7")
check(convert(ok, 256, 1, desc_text) == ("result 0", desc_reg), "descriptor back")

# 4. Department
dept_reg = (b"011000001710000000090000000000001250464F4F442020202020202020"
            b"0210000017100000000900000000000003004452494E4B20202020202020")
dept_text = lines('01,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00,00001250,'
                  '"464F4F442020202020202020"',
                  '02,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00,00000300,'
                  '"4452494E4B20202020202020"')
check(convert(ok, 1, 0, dept_reg, fds=desc_text) == ("result 0", dept_text), "Department to text")
check(convert(ok, 1, 1, dept_text, fds=desc_text) == ("result 0", dept_reg), "Department back")

# 5. PLU and the text size
plu_fds = b"11,00,01F4,00,0000,00,01,03,25,00,00,30" + b",00" * 75 + b"\r\n"
plu_body = b"0120000000000000000001040000000000000000000000000000000000000000000E000000"
plu_reg = b"000001" + plu_body + b"434F46464545202020202020" + b"0" * 72
plu_head = ("0001,01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000000,0,0,01,0,0,0,0,1,0,00,00,00,"
            "0000,0000,0000,0000,0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00,")
check(len(plu_reg) == 176, "PLU record of 88 bytes")
for plu_idx, field in ((0, '"434F46464545202020202020"'), (1, '"434F4646454520202020202000000000"')):
    s = start_folder("plu%d" % plu_idx, plu=plu_idx)
    out, text = convert(s, 0x11, 0, plu_reg, fds=plu_fds)
    check((out, text) == ("result 0", lines(plu_head + field)), "PLU to text, PLUTextIdx %d" % plu_idx)
    check(convert(s, 0x11, 1, text or b"", fds=plu_fds) == ("result 0", plu_reg), "PLU back, %d" % plu_idx)
s = start_folder("plu-conv0", text_conv=0)
check(convert(s, 0x11, 0, plu_reg, fds=plu_fds) == ("result 0", lines(plu_head + '"COFFEE      "')),
      "PLU text through the code tables")

# 6. Delete lists (header records and default bodies of the data files)
def header(fields14):
    return (fields14 + "," + ",".join(["00"] * 73) + "\r\n").encode()


dept_body = ",0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00"
plu_default = (",01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000000,0,0,01,0,0,0,0,1,0,00,00,00,0000,0000,"
               "0000,0000,0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00")
dept_hdr = header("01,00,000A,00,0000,01,01,01,0D,00,00,00,00,00")
plu_hdr = header("11,00,01F4,00,0000,01,01,03,25,00,00,00,00,00")
check(len(dept_hdr) == 264 + 2, "header record of 264 characters")
for name, hdr, code, body, reg in (("Deptdata", dept_hdr, "02", dept_body, b"0210000017100000000900000000"),
                                   ("fl110101", plu_hdr, "0002", plu_default, b"000002" + plu_body)):
    did = 1 if name == "Deptdata" else 0x11
    out, got = convert(ok, did, 1, lines(code + body), fds=hdr)
    check((out, got) == ("result 0", reg), "%sdel to register form" % name)
    check(convert(ok, did, 0, reg, fds=hdr) == ("result 0", lines(code + body)), "%sdel back" % name)

# 7. RAM files keep the CR
times = lines("0800,1200", "0830,1230", "0900,1300")
check(convert(ok, 0xD0, 1, times) == ("result 0", b"080012000830123009001300"), "mtimtbl to register form")
check(convert(ok, 0xD0, 0, b"080012000830123009001300" + b"0" * 56) ==
      ("result 0", times + lines(*["0000,0000"] * 7)), "mtimtbl to text")
rnd = random.Random(517)
logo = ["".join(rnd.choice("0123456789ABCDEF") for _ in range(128)) for _ in range(90)]
logo_text = lines(*logo)
check(convert(ok, 0xE0, 1, logo_text) == ("result 0", "".join(logo).encode()), "Image.dat to register form")
check(convert(ok, 0xE0, 0, "".join(logo).encode()) == ("result 0", logo_text), "Image.dat back")
check(convert(ok, 0xE0, 1, logo_text[:-2]) == ("result 0", "".join(logo[:89]).encode()),
      "a last line without LF is not converted")
out, got = convert(ok, 0xE0, 1, logo_text.replace(b"\r\n", b"\n"))
check(out == "result 12" and got == b"", "LF-only lines -> 12 and no shifted register form")
check(convert(ok, 0xD0, 1, b"0800,1200\r\n0830,12\r\n")[0] == "result 12", "a short RAM line -> 12")

# 8. Status
status_text = lines('0000,01,01,"52512D4B3531372020202020"')
status_reg = b"0000010152512D4B3531372020202020"
check(convert(ok, 768, 0, status_reg) == ("result 0", status_text), "status to text")
check(convert(ok, 768, 0, status_reg * 2) == ("result 0", status_text), "status: a second frame changes nothing")

# 9-11. The language on a test copy of cnvfiltb (expression in the closing piece)
cases = [  # expression, direction, input, output, result
    ("9999X(N1+C)", 0, b"1A2B", lines("1A", "2B"), 0),
    ("9999*(N1+C)", 0, b"1A2B", b"", 12),
    ("B(3210)+C", 0, b"0C", lines("<"), 0),
    ("B(7,6)+C", 0, b"C0", lines("1,1"), 0),
    ("N2+C", 0, b"1A2B", lines("1A2B"), 0),
    ("D3+N1+C", 1, lines("1A"), b"0000001A", 0),
    ("D3+N1+C", 0, b"0000001A", lines("1A"), 0),
    ("S2+C", 0, b"123A", lines("+123"), 0),
    ("S2+C", 0, b"123D", lines("-123"), 0),
    ("S2+C", 1, lines("-123"), b"123D", 0),
    ("n1+c", 0, b"1A", lines("1A"), 0),
    ("N1+Q", 0, b"1A", None, 13),
    ("9999X(N1+C", 0, b"1A", None, 15),
    ("9999X(N1+C)", 1, lines("01", "", "02"), b"01", 0),
    ("S0", 0, b"1A", None, 13),
    ("B(9)", 0, b"1A", None, 13),
    ("9999X()", 0, b"1A", None, 13),
]
desc_pieces = {k: "N1+" for k in range(1, 80)}
desc_pieces.update({0: "9999X(N1+N1+N2+N1+N2+N1+N1+N1+", 80: "C)"})
recs = [(0x100, {}, desc_pieces)]
recs += [(0x30 + i, {}, {80: e}) for i, (e, _, _, _, _) in enumerate(cases)]
recs.append((0x3F, {}, {k: "N000001+N000001+N000001+" for k in range(80)}))
recs[-1][2][80] = "N" + "0" * 76 + "1+C"  # 2000 characters in all
recs.append((0x05, {0: 9}, {0: "9999X(N9+", 80: "C)"}))
recs.append((0xA0, {0: 30}, {0: "9999X(T30+", 80: "C)"}))
lang = start_folder("lang", tables={"cnvfiltb.dat": table(recs)})
for i, (expr, direction, data, want, result) in enumerate(cases):
    out, got = convert(lang, 0x30 + i, direction, data)
    check((out, got) == ("result %d" % result, want), "%s dir %d: %s %r" % (expr, direction, out, got))
check(convert(lang, 0x3F, 0, b"1" * 600) == ("result 13", None), "expression of 2000 characters -> 13")
fds9 = b"00,00,0000,00,0000,00,00,08" + b",00" * 79 + b"\r\n"
check(convert(lang, 0x05, 0, b"00" * 9, fds=fds9) == ("result 14", None), "no record fits -> 14, no output")
a = "1" * 56 + "0200"
b = "2" * 60
c = "3" * 56 + "0100"
fds160 = b"A0,00,0003,00,0000,00,00,1E" + b",00" * 79 + b"\r\n"
check(convert(lang, 0xA0, 0, (a + b + c).encode(), fds=fds160) == ("result 0", lines(a, '"%s"' % b, c)),
      "grouped records of id 160")

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("all passed")
