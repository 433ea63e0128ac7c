#!/usr/bin/python3
"""Reads a bitmap independently of the suite: its header fields, then the pixels asked for.

Usage: bmp_probe.py FILE [X,Y ...]
Prints one "name value" line per header field, then "pixel X Y R G B" per point
(top-left origin). Run with the system's /usr/bin/python3, which sees Debian's PIL.
"""
import struct
import sys

from PIL import Image

FIELDS = [
    ("type", "2s"), ("file_size", "I"), ("reserved1", "H"), ("reserved2", "H"),
    ("offset", "I"), ("header_size", "I"), ("width", "i"), ("height", "i"),
    ("planes", "H"), ("bits", "H"), ("compression", "I"), ("image_size", "I"),
    ("x_resolution", "i"), ("y_resolution", "i"), ("colours", "I"), ("important", "I"),
]


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        header = f.read(54)
    if len(header) < 54:
        print("short header", file=sys.stderr)
        return 1
    values = struct.unpack("<" + "".join(code for _, code in FIELDS), header)
    for (name, _), value in zip(FIELDS, values):
        if isinstance(value, bytes):
            value = value.decode("latin-1")
        print(f"{name} {value}")
    image = Image.open(sys.argv[1]).convert("RGB")
    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(","))
        r, g, b = image.getpixel((x, y))
        print(f"pixel {x} {y} {r} {g} {b}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
