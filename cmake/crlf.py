#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Copies a text file with DOS line ends: every LF that has no CR before it
gets one. All other bytes are copied unchanged.

usage: crlf.py IN OUT
"""

import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
with open(sys.argv[2], "wb") as f:
    f.write(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
