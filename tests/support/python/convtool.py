"""meltrn_convert run as the engine runs it: a start folder with the staged
conversion tables and a MELTRIN.INI, and one conversion of a work file."""
import os
import shutil
import subprocess

TABLES = ["charcnv1.dat", "charcnv2.dat", "charcnv3.dat", "cnvfiltb.dat", "cnvramtb.dat"]


def make_start_folder(d, comm, text_conv=1, plu=0):
    """A new folder d with the tables of the Communicator folder comm."""
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for f in TABLES:
        shutil.copy(os.path.join(comm, f), d)
    open(os.path.join(d, "MELTRIN.INI"), "wb").write(
        b"[Meltrin Etc]\r\nTextConv=%d\r\n[Serial Port Information]\r\nPLUTextIdx=%d\r\n" % (text_conv, plu))


def convert(tool, start, data_id, direction, data, fds=None):
    """Writes the input, runs the tool; returns (stdout, output bytes or None)."""
    text, reg = os.path.join(start, "#WORK.DAT"), os.path.join(start, "$#WORK.DAT")
    for p in (text, reg):
        if os.path.exists(p):
            os.remove(p)
    open(text if direction == 1 else reg, "wb").write(data)
    args = [tool, "--start", start, "--id", str(data_id), "--dir", str(direction), "--text", text, "--register", reg]
    if fds is not None:
        fds_path = os.path.join(start, "#WORK.FDS")
        open(fds_path, "wb").write(fds)
        args += ["--fds", fds_path]
    out = subprocess.run(args, capture_output=True, check=True, timeout=60).stdout.decode().strip()
    target = reg if direction == 1 else text
    return out, (open(target, "rb").read() if os.path.exists(target) else None)
