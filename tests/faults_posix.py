#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the built kwquote on hostile quotation files and broken streams:
each must give the specified output, or a clear message and status 1, and
never hang, crash or pass off a part as the whole.

usage: faults_posix.py PATH-TO-KWQUOTE PATH-TO-READ-SHIM
"""

import os
import subprocess
import sys
import tempfile

from e2e_posix import Runner, time_of_tick
from setups import as_nobody, link, shim_count, sparse, unreadable

RECORD = 255             # characters in a record at most
RECORDS = 1200           # records read at most
READ_AHEAD = 8192        # what one read of the program asks for


def main():
    r = Runner(sys.argv[1])
    shim = os.path.abspath(sys.argv[2])
    midnight = time_of_tick(0)
    five = time_of_tick(5)

    def bytes_read(**kw):
        """Runs kwquote with the shim counting its reads; returns the
        result and the count."""
        with tempfile.TemporaryDirectory() as t:
            log = os.path.join(t, "read")
            got = r.run(preload=[shim], env={"KWQUOTE_SHIM_LOG": log}, **kw)
            return got, shim_count(log)

    # Endless data of NUL bytes: 1200 records of 255 NULs, each quote 0.
    nul_records = b"\n" + (b"  " + b"\0" * (RECORD - 6)) * RECORDS + b"\n"
    got, n = bytes_read(when=midnight, file=None, setup=link("kwquotes", "/dev/zero"))
    r.check("kwquotes is /dev/zero, quote 0: 1200 records", got, nul_records, b"", 0)
    r.report("/dev/zero: %d bytes read, 1200 records" % n,
             [] if n <= RECORDS * RECORD + READ_AHEAD else ["read %d bytes" % n])
    r.check("kwquotes is /dev/zero, quote 5: nothing", r.run(
        five, None, setup=link("kwquotes", "/dev/zero")), b"\n\n", b"", 0)

    # Random bytes: whatever they say, the output is bounded and framed.
    got, n = bytes_read(when=midnight, file=None, setup=link("kwquotes", "/dev/urandom"))
    problems = []
    if got.returncode != 0 or got.stderr:
        problems.append("status %d, stderr %r" % (got.returncode, got.stderr))
    if not (got.stdout.startswith(b"\n") and got.stdout.endswith(b"\n")):
        problems.append("not framed")
    if len(got.stdout) > 2 + RECORDS * (2 + RECORD):
        problems.append("%d bytes of output" % len(got.stdout))
    if n > RECORDS * (RECORD + 1) + READ_AHEAD:
        problems.append("read %d bytes" % n)
    r.report("kwquotes is /dev/urandom", problems)

    # A sparse file of 1 GiB: read no further than the 1200th record.
    got, n = bytes_read(when=midnight, file=None, setup=sparse("kwquotes"))
    r.check("a sparse file of 1 GiB", got, nul_records, b"", 0)
    r.report("the sparse file: %d bytes read of 1 GiB" % n,
             [] if n <= RECORDS * RECORD + READ_AHEAD else ["read %d bytes" % n])

    # A read that fails part-way through the file, once the quotation has
    # begun: the message and status 1, never success.
    many = b"    0 the quotation goes on\n" * 1000
    for after in (0, READ_AHEAD):
        got = r.run(midnight, many, preload=[shim],
                    env={"KWQUOTE_SHIM_FAIL_AFTER": str(after)})
        r.check("a read fails with EIO after %d bytes" % after, got, None,
                b"kwquotes : can't read file\n", 1)

    # A file that may not be read.
    got = r.run(midnight, b"    0 secret\n", setup=unreadable("kwquotes"),
                wrap=as_nobody())
    r.check("an unreadable kwquotes", got, b"", b"kwquotes : can't open file\n", 1)

    print("faults: %d passed, %d failed" % (r.passed, r.failed))
    sys.exit(1 if r.failed else 0)


if __name__ == "__main__":
    main()
