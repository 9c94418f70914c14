# SPDX-License-Identifier: MIT
"""Reads the end-to-end case table (cases.txt) that every platform runs."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "cases.txt")

# One quoted string with an optional repeat count.
_PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"(?:\*(\d+))?\s*')
_ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\", '"': b'"'}


def _unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("latin-1")
            i += 1
        elif text[i + 1] == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out += _ESCAPES[text[i + 1]]
            i += 2
    return bytes(out)


def parse_bytes(value):
    """Turns '"ab"*2 "c"' into b"ababc"."""
    out = b""
    pos = 0
    while pos < len(value):
        m = _PIECE.match(value, pos)
        if not m:
            raise ValueError("bad byte string at: " + value[pos:])
        out += _unescape(m.group(1)) * int(m.group(2) or 1)
        pos = m.end()
    return out


class Case:
    def __init__(self, fields):
        self.name = fields["case"]
        self.tick = int(fields["tick"], 0)
        self.file = None if fields["file"] == "none" else parse_bytes(fields["file"])
        self.args = fields.get("args", "").split()
        self.stdout = parse_bytes(fields.get("stdout", '""'))
        self.stderr = parse_bytes(fields.get("stderr", '""'))
        self.status = int(fields["status"])


def load(path=TABLE):
    """Returns the cases of the table, in order."""
    cases, fields = [], {}
    with open(path, encoding="ascii") as f:
        for line in list(f) + [""]:
            line = line.rstrip("\n")
            if line.startswith("#"):
                continue
            if line.strip():
                key, _, value = line.partition(":")
                fields[key.strip()] = value.strip()
            elif fields:
                cases.append(Case(fields))
                fields = {}
    return cases
