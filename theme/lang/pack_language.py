#!/usr/bin/env python3
"""Writes each lang.*.ini of the repository (UTF-8, LF) as the phone reads it (UTF-16LE
with a byte-order mark, CR LF) and packs them into the language pack with zip -X -j."""
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: pack_language.py WORK_DIR PACK SOURCE.ini...")
    work, pack, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    written = []
    for src in sources:
        with open(src, encoding="utf-8") as f:
            lines = f.read().splitlines()
        out = os.path.join(work, os.path.basename(src))
        with open(out, "wb") as f:
            f.write(("\ufeff" + "".join(line + "\r\n" for line in lines)).encode("utf-16-le"))
        written.append(out)
    if os.path.exists(pack):
        os.remove(pack)
    subprocess.run(["zip", "-q", "-X", "-j", pack] + written, check=True)


if __name__ == "__main__":
    main()
