#!/usr/bin/python3
"""Reads a registry text export and prints its sections and value pairs as JSON.

Exit 1 with a message when the file breaks the form: no UTF-16LE byte-order mark, a
line not ended by CR LF, a lone CR or LF, a NUL, or a value line of another form.
"""
import codecs
import json
import re
import sys

VALUE = re.compile(r'^"([^"]+)"=(hex:[0-9a-f]{2}|dword:[0-9a-f]{8}|"([^"]*)")$')


def main(path):
    data = open(path, "rb").read()
    if not data.startswith(codecs.BOM_UTF16_LE):
        sys.exit("no byte-order mark")
    text = data[len(codecs.BOM_UTF16_LE):].decode("utf-16-le")
    if "\0" in text:
        sys.exit("a NUL in the text")
    if not text.endswith("\r\n"):
        sys.exit("the last line has no CR LF")
    lines = text[:-2].split("\r\n")
    sections = []
    for number, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            sys.exit("line %d: a lone CR or LF" % number)
        if number == 1:
            if line != "Windows Registry Editor Version 5.00":
                sys.exit("line 1: not the editor's header")
            continue
        if line == "":
            continue
        if line.startswith("[") and line.endswith("]"):
            sections.append({"key": line[1:-1], "values": []})
            continue
        m = VALUE.match(line)
        if not m or not sections:
            sys.exit("line %d: not a value line: %r" % (number, line))
        sections[-1]["values"].append([m.group(1), m.group(2)])
    print(json.dumps(sections))


if __name__ == "__main__":
    main(sys.argv[1])
