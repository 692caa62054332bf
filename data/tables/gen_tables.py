#!/usr/bin/env python3
"""Builds the conversion table files from their readable source.

  gen_tables.py [--source FILE] --out DIR [--only NAME]   write the table files
  gen_tables.py [--source FILE] --layouts                 print the text-form layouts

Standard library only. The output is byte-identical from run to run.
"""
import argparse
import re
import sys

ALPHABET = set("0123456789NSBTDCX*+,()")
TABLES = ("cnvfiltb", "cnvramtb")
CHAR_FILES = ("charcnv1.dat", "charcnv2.dat", "charcnv3.dat")
MAX_LINE = 240
MAX_RECORDS = 99  # the terminator makes 100


class SourceError(Exception):
    pass


def parse_int(text):
    text = text.strip()
    return int(text, 16) if text.lower().startswith("0x") else int(text, 10)


def read_source(path):
    """Returns (settings, records); records keep the file's order."""
    settings, records, current = {}, [], None
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            m = re.fullmatch(r"\[(.+)\]", line)
            if m:
                words = m.group(1).split()
                if words == ["tables"]:
                    current = settings
                    continue
                if len(words) != 3 or words[0] not in TABLES:
                    raise SourceError("%s: section must be [<table> <id> <name>]" % where)
                current = {"table": words[0], "id": int(words[1], 16), "name": words[2],
                           "pattern": {}, "pieces": {}, "close": "", "where": where}
                records.append(current)
                continue
            if current is None or "=" not in line:
                raise SourceError("%s: key outside a section or without '='" % where)
            key, value = (part.strip() for part in line.split("=", 1))
            if current is settings:
                settings[key] = value
            elif key == "pattern":
                for item in value.split():
                    field, size = item.split(":")
                    current["pattern"][int(field)] = parse_int(size)
            elif key == "close":
                current["close"] = value
            elif key.startswith("piece"):
                span = key[5:].split("-")
                first, last = int(span[0]), int(span[-1])
                for k in range(first, last + 1):
                    current["pieces"][k] = value
            else:
                raise SourceError("%s: unknown key %s" % (where, key))
    return settings, records


def check_record(rec, fld_max):
    texts = [rec["pieces"].get(k, "") for k in range(fld_max)] + [rec["close"]]
    if any(k >= fld_max for k in rec["pieces"]) or any(k >= fld_max for k in rec["pattern"]):
        raise SourceError("%s: field number beyond FLD_MAX" % rec["where"])
    for text in texts:
        bad = set(text.upper()) - ALPHABET
        if bad:
            raise SourceError("%s: characters outside the format alphabet: %s" % (rec["where"], "".join(sorted(bad))))
        if len(text) + 6 > MAX_LINE:
            raise SourceError("%s: piece longer than a table line allows" % rec["where"])
    whole = "".join(texts)
    if whole.count("(") != whole.count(")"):
        raise SourceError("%s: unbalanced parentheses" % rec["where"])
    for size in rec["pattern"].values():
        if not 0 <= size <= 255:
            raise SourceError("%s: field size out of range" % rec["where"])
    return texts


def conversion_table(records, fld_max):
    lines = ["FLD_MAX: %d" % fld_max]

    def emit(rec_id, pattern, texts):
        lines.append("BEGIN:")
        lines.append("%04X" % rec_id)
        values = [pattern.get(k, 0) for k in range(fld_max)]
        for row in range(0, fld_max, 16):
            lines.append(" ".join("%d" % v for v in values[row:row + 16]))
        for k, text in enumerate(texts):
            lines.append('P%02d "%s"' % (k, text))
        lines.append("END:")

    if len(records) > MAX_RECORDS:
        raise SourceError("more than %d records in one table" % MAX_RECORDS)
    for rec in records:
        emit(rec["id"], rec["pattern"], check_record(rec, fld_max))
    emit(0xFFFF, {}, [""] * (fld_max + 1))
    for line in lines:
        if len(line) > MAX_LINE:
            raise SourceError("line longer than %d characters: %s" % (MAX_LINE, line[:40]))
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def char_table(size):
    lines = ["TBL_SIZ: %d" % size, "BEGIN:"]
    lines += ["%02X %02X 00 00 C%02X" % (i & 0xFF, i & 0xFF, i & 0xFF) for i in range(size)]
    lines.append("END:")
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def build(source):
    settings, records = read_source(source)
    fld_max = int(settings.get("fld_max", "80"))
    if fld_max not in (16, 80):
        raise SourceError("fld_max must be 16 or 80")
    size = int(settings.get("charcnv_size", "256"))
    files = {name: char_table(size) for name in CHAR_FILES}
    for table in TABLES:
        files[table + ".dat"] = conversion_table([r for r in records if r["table"] == table], fld_max)
    return files, records, fld_max


def elements(text):
    """Fields of a piece in text-form order: ('N', c), ('S', c), ('T', c), ('D', c), ('B', None), ('C', 0)."""
    out, pos, text = [], 0, text.upper()
    while pos < len(text):
        c = text[pos]
        if c.isdigit():  # repeat count, marker and "("
            while pos < len(text) and text[pos].isdigit():
                pos += 1
            pos += 2
        elif c in "+)":
            pos += 1
        elif c == "B":
            end = text.index(")", pos)
            out += [("B", None)] * len(text[pos + 2:end].split(","))
            pos = end + 1
        elif c in "NSTDC":
            m = re.match(r"\d*", text[pos + 1:])
            out.append((c, int(m.group(0) or "0")))
            pos += 1 + len(m.group(0))
        else:
            pos += 1
    return out


def width(kind, count):
    """Width of a field in the text form; None for letters that write nothing."""
    if kind in "NS":
        return str(2 * count)
    if kind == "B":
        return "1"
    if kind == "T":
        return "X%d" % count
    return None


def print_layouts(records, fld_max):
    for rec in records:
        texts = [rec["pieces"].get(k, "") for k in range(fld_max)] + [rec["close"]]
        for k, text in enumerate(texts):
            widths = [w for w in (width(kind, n) for kind, n in elements(text)) if w is not None]
            if widths:
                label = "close" if k == fld_max else str(k)
                print("%s %04X %s %s %s" % (rec["table"], rec["id"], rec["name"], label, " ".join(widths)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--source", default=__file__.rsplit("/", 1)[0] + "/k517v-tables.ini")
    ap.add_argument("--out")
    ap.add_argument("--only")
    ap.add_argument("--layouts", action="store_true")
    args = ap.parse_args()
    try:
        files, records, fld_max = build(args.source)
    except (SourceError, ValueError, OSError) as e:
        print("gen_tables: %s" % e, file=sys.stderr)
        return 1
    if args.layouts:
        print_layouts(records, fld_max)
        return 0
    if not args.out:
        ap.error("--out or --layouts is required")
    names = [args.only] if args.only else sorted(files)
    for name in names:
        if name not in files:
            print("gen_tables: unknown table file %s" % name, file=sys.stderr)
            return 1
        with open("%s/%s" % (args.out, name), "wb") as f:
            f.write(files[name])
    return 0


if __name__ == "__main__":
    sys.exit(main())
