#!/usr/bin/env python3
"""Checks the shipped conversion records against the data set's definitions.

  tables_vs_definitions.py <gen_tables.py> <data folder> [--source <tables ini>]

(a) The code and body fields of the record files' default records (what
    kavora writes into delete lists) must have the widths of the records'
    code and body pieces.
(b) Every item of Meltsys.ini [FILE] must have a record for each of its
    register files.
(c) The factory data set (data/mrs) must hold, for every item of
    Meltsys.ini [FILE], the FDS file of each of its register files (a send
    takes them from there, whatever set the data came from) and its PC data
    files, so that every card opens on it and its save replaces every item.
Exits 1 naming the file and field at the first difference.
"""
import configparser
import os
import subprocess
import sys

# Default records of the record files: (save-file base, data id, code width, default body).
DEFAULT_BODIES = [
    ("deptdata", 0x01, 2, ",0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00"),
    ("pludata", 0x11, 4, ",01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000000,0,0,01,0,0,0,0,1,0,00,00,00,"
                         "0000,0000,0000,0000,0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00"),
]

# Register files of the Meltsys.ini [FILE] items: (base, table, data id).
ITEM_FILES = {
    "Time_Preset": [("mtimtbl", "cnvramtb", 0xD0)],
    "Department": [("deptdata", "cnvfiltb", 0x01)],
    "PLU": [("pludata", "cnvfiltb", 0x11)],
    "Function": [("FuncText", "cnvfiltb", 0xA4), ("Mfnctbl", "cnvramtb", 0xD8)],
    "TAX": [("mtaxtbl", "cnvramtb", 0xD7)],
    "RAMTAX": [("mtaxtbl", "cnvramtb", 0xD7)],
    "LOGO_Image": [("mlgitbl", "cnvramtb", 0xE0)],
}

# PC data files of the items beyond "<base>.lnk": the function texts' codes.
EXTRA_PC_FILES = {"FuncText": ["FuncText.bck"]}


def layouts(gen, source):
    out = subprocess.run([sys.executable, gen, "--source", source, "--layouts"], check=True,
                         capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        table, rid, name, piece, *widths = line.split()
        result.setdefault((table, int(rid, 16), name), {})[piece] = widths
    return result


def check(gen, data, source):
    errors = []
    lay = layouts(gen, source)
    by_name = {name: pieces for (_, _, name), pieces in lay.items()}
    for base, rid, code, body in DEFAULT_BODIES:
        pieces = by_name.get(base)
        if pieces is None:
            errors.append("%s: no record %s (id %02X)" % (source, base, rid))
            continue
        want = [str(code)] + [str(len(v)) for v in body.split(",")[1:]]
        got = pieces.get("0", []) + pieces.get("1", [])
        for i, (w, g) in enumerate(zip(want, got)):
            if w != g:
                errors.append("%s: record %s field %d is %s wide, the default record has %s" % (source, base, i, g, w))
                break
        else:
            if len(want) != len(got):
                errors.append("%s: record %s has %d code and body fields, the default record %d"
                              % (source, base, len(got), len(want)))
    meltsys = os.path.join(data, "Meltsys.ini")
    if os.path.exists(meltsys):
        ini = configparser.ConfigParser(interpolation=None, strict=False)
        ini.optionxform = str
        ini.read(meltsys, encoding="latin-1")
        items = ini["FILE"] if ini.has_section("FILE") else {}
        count = int(items.get("filenum", "0"))
        ids = {(table, rid) for (table, rid, _) in lay}
        for n in range(1, count + 1):
            item = items.get("file%d" % n, "")
            files = ITEM_FILES.get(item)
            if files is None:
                errors.append("%s: [FILE] file%d=%s has no register file known to this check" % (meltsys, n, item))
                continue
            for base, table, rid in files:
                if (table, rid) not in ids:
                    errors.append("%s: item %s needs a %s record for %s (id %02X)" % (source, item, table, base, rid))
            mrs = os.path.join(data, "mrs")
            shipped = {n.lower() for n in os.listdir(mrs)} if os.path.isdir(mrs) else set()
            for base, _, _ in files:
                if item == "LOGO_Image":
                    wanted = ["_%s.fds" % base]  # the logo sends from its own descriptor copy
                else:
                    wanted = [base + ".fds", base + ".lnk"] + EXTRA_PC_FILES.get(base, [])
                for name in wanted:
                    if name.lower() not in shipped:
                        errors.append("%s: item %s has no %s in the factory data set" % (mrs, item, name))
    return errors


def main():
    gen, data = sys.argv[1], sys.argv[2]
    source = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--source" else os.path.join(data, "tables",
                                                                                             "k517v-tables.ini")
    errors = check(gen, data, source)
    for e in errors:
        print(e)
    if errors:
        return 1
    print("conversion records agree with the definitions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
