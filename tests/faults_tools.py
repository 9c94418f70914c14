#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the built kwquote-check and kwquote-build on hostile input and
broken streams: each must give its documented result, or a clear message
naming the file and a status that is not 0; never a hang, a crash, or a
part passed off as the whole. The cases that the tables of tools_e2e.py
already run are not repeated here: a missing file for both tools, and a
directory and standard output on /dev/full or closed for the checker.

usage: faults_tools.py KWQUOTE-CHECK KWQUOTE-BUILD PATH-TO-READ-SHIM

In a build with the sanitizers, KWQUOTE_SANITIZER_RUNTIME names their
runtime library, which must be loaded before the shim.
"""

import os
import re
import subprocess
import sys
import tempfile

from e2e_posix import Tally
from setups import as_nobody, link, preload, shim_count, sparse, unreadable
from tools_e2e import compare, errors_of

RECORDS = 1200          # records the printer reads at most
RECORD_BYTES = 256      # bytes of one record at most: 255 characters, CR LF
READ_AHEAD = 8192       # what one read of the checker asks for
BEHIND_CTRL_Z = 65537   # bytes the checker reads behind a Ctrl-Z at most
SOURCE_MOST = 4 << 20   # bytes of a file that kwquote-build uses at most

# What the checker reads of a file at most, and what the builder reads.
CHECK_READS = (RECORDS + 1) * RECORD_BYTES + READ_AHEAD
BUILD_READS = SOURCE_MOST + 1

# Only a guard against a hang, far above what any case takes.
HANG = 120

# The checker on endless NUL bytes, as "kwquotes": one line cut into
# records of 255 NULs, read up to the 1201st record.
ZEROS = (
    b'kwquotes:1: error: no number in the number field'
    b' "\\x00\\x00\\x00\\x00\\x00\\x00": read as quote 0\n'
    b'kwquotes:1: error: record 1201 and every record after it are never'
    b' read: the printer reads 1200 records at most\n'
    b'kwquotes:1: error: line of at least 306255 characters, more than 255'
    b' counting its line end: it is read as 1201 records or more, cut after'
    b' every 255th character\n'
    b'kwquotes:1: warning: control character 0x00 in column 1\n'
    b'kwquotes:1: warning: no record of the first 1200 carries quote numbers'
    b' 1 to 399: when one of them is chosen, only the two empty lines print\n'
    b'kwquotes: 1 quotation in more than 1200 records; 3 errors, 2 warnings\n')

# The builder on the same, as "quotes.txt": no line end in the 4 MiB it
# reads, so no line at all.
BUILD_ZEROS = (
    b"quotes.txt:1: error: file goes on past 4194304 bytes, the most that is"
    b" read of one: it is left out from here on\n"
    b"kwquote-build: 0 quotations in 0 records\n")

FINDING = re.compile(rb"kwquotes:\d+: (error|warning): [^\n]+\n")
SUMMARY = re.compile(rb"kwquotes: \d+ quotations? in (more than 1200|\d+)"
                     rb" records?; (\d+) errors?, \d+ warnings?\n")


def numbered(first, last):
    return b"".join(b"%5d q\n" % n for n in range(first, last + 1))


class Tools(Tally):
    def __init__(self, check, build, shim):
        super().__init__()
        self.check = os.path.abspath(check)
        self.build = os.path.abspath(build)
        self.shim = os.path.abspath(shim)

    def run(self, argv, files=None, setup=None, shim=None, stdout=subprocess.PIPE,
            wrap=()):
        """Runs argv in a new directory holding `files` (name: bytes), after
        `setup(dir)`. With `shim` (its variables as a dict), the read shim is
        preloaded and counts the bytes read. Returns the result and that
        count (None without the shim)."""
        with tempfile.TemporaryDirectory() as d:
            for name, data in (files or {}).items():
                path = os.path.join(d, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
            if setup:
                setup(d)
            env = dict(os.environ)
            log = os.path.join(d, "bytes read")
            if shim is not None:
                env.update(shim)
                env["KWQUOTE_SHIM_LOG"] = log
                env["LD_PRELOAD"] = preload(self.shim)
            try:
                got = subprocess.run([*wrap, *argv], cwd=d, env=env, stdout=stdout,
                                     stderr=subprocess.PIPE, timeout=HANG)
            except subprocess.TimeoutExpired:
                sys.exit("faults_tools: %r did not end in %d s" % (argv, HANG))
            count = None
            if shim is not None and os.path.exists(log):
                count = shim_count(log)
            return got, count

    def expect(self, name, got, stdout=None, stderr=None, status=None, more=()):
        self.report(name, compare(got, stdout, stderr, status) + list(more))


def read_at_most(count, most):
    if count is None:
        return ["the shim logged no count"]
    return [] if count <= most else ["read %d bytes, more than %d" % (count, most)]


def endless(t):
    """/dev/zero, /dev/urandom and a sparse file of 1 GiB: bounded reading,
    the documented result."""
    for what, setup in (("a link to /dev/zero", link("kwquotes", "/dev/zero")),
                        ("a sparse file of 1 GiB", sparse("kwquotes"))):
        got, n = t.run([t.check], setup=setup, shim={})
        t.expect("check: %s: up to the 1201st record, %s bytes read" % (what, n),
                 got, ZEROS, b"", 1, read_at_most(n, CHECK_READS))

    for what, setup in (("a link to /dev/zero", link("quotes.txt", "/dev/zero")),
                        ("a sparse file of 1 GiB", sparse("quotes.txt"))):
        got, n = t.run([t.build, "quotes.txt"], setup=setup, shim={})
        t.expect("build: %s: cut at 4 MiB, %s bytes read" % (what, n),
                 got, b"", BUILD_ZEROS, 1, read_at_most(n, BUILD_READS))

    # Random bytes: whatever they hold, findings and a summary that agrees
    # with the status.
    got, n = t.run([t.check], setup=link("kwquotes", "/dev/urandom"), shim={})
    lines = got.stdout.splitlines(keepends=True)
    problems = read_at_most(n, CHECK_READS + BEHIND_CTRL_Z)
    if got.stderr or not lines or not all(FINDING.fullmatch(l) for l in lines[:-1]):
        problems.append("findings %r, stderr %r" % (got.stdout[:500], got.stderr))
    summary = SUMMARY.fullmatch(lines[-1]) if lines else None
    if not summary:
        problems.append("no summary: %r" % got.stdout[-300:])
    elif got.returncode != (1 if int(summary.group(2)) else 0):
        problems.append("status %d for %r" % (got.returncode, lines[-1]))
    t.report("check: a link to /dev/urandom: findings, a summary, %s bytes read" % n,
             problems)

    # Whatever was built of them passes the checker, and the cut is
    # reported.
    got, n = t.run([t.build, "quotes.txt"], setup=link("quotes.txt", "/dev/urandom"),
                   shim={})
    problems = read_at_most(n, BUILD_READS)
    if b": error: file goes on past 4194304 bytes" not in got.stderr:
        problems.append("no cut reported: %r" % got.stderr[-500:])
    if got.returncode == 1:
        problems += errors_of(t.check, got.stdout)
    t.expect("build: a link to /dev/urandom: cut at 4 MiB, %s bytes read" % n,
             got, None, None, 1, problems)


def contents(t):
    """NUL bytes in a record."""
    nul = numbered(0, 0) + b"    0 a\0b\n\0   1 q\n" + numbered(1, 399)
    got, _ = t.run([t.check], files={"kwquotes": nul})
    t.expect("check: NUL bytes in a record's text and in its number field", got,
             b"kwquotes:2: warning: control character 0x00 in column 8\n"
             b'kwquotes:3: error: no number in the number field "\\x00   1 ":'
             b" read as quote 0\n"
             b"kwquotes:3: warning: control character 0x00 in column 1\n"
             b"kwquotes: 400 quotations in 402 records; 1 error, 2 warnings\n",
             b"", 1)

    # A NUL is a byte of a word like any other: it is written, and the
    # output has no error for the checker.
    got, _ = t.run([t.build, "quotes.txt"], files={"quotes.txt": b"a\0b c\n%\n\0\n"})
    t.expect("build: NUL bytes in a quotation", got,
             b"    0 a\0b c\n    1 \0\n",
             b"kwquote-build: 2 quotations in 2 records\n", 0,
             errors_of(t.check, got.stdout))


def unusable(t):
    """A directory, a file that may not be read, a path with spaces, and a
    missing path with spaces: the message names the file whole."""
    got, _ = t.run([t.build, "quotes"], setup=lambda d: os.mkdir(os.path.join(d, "quotes")))
    t.expect("build: a directory", got, b"",
             b"kwquote-build: quotes: can't read: Is a directory\n"
             b"kwquote-build: 0 quotations in 0 records\n", 1)

    wrap = as_nobody()
    got, _ = t.run([t.check], files={"kwquotes": numbered(0, 399)},
                   setup=unreadable("kwquotes"), wrap=wrap)
    t.expect("check: an unreadable file", got, b"",
             b"kwquote-check: kwquotes: Permission denied\n", 2)
    got, _ = t.run([t.build, "quotes.txt"], files={"quotes.txt": b"secret\n"},
                   setup=unreadable("quotes.txt"), wrap=wrap)
    t.expect("build: an unreadable file", got, b"",
             b"kwquote-build: quotes.txt: Permission denied\n"
             b"kwquote-build: 0 quotations in 0 records\n", 1)

    spaced = "my quotes/the file"
    got, _ = t.run([t.check, spaced, "no such/file"],
                   files={spaced: numbered(0, 4) + b"    2 late\n" + numbered(5, 399)})
    t.expect("check: paths with spaces, one of them missing", got,
             b"my quotes/the file:6: error: quote 2 stands behind quote 4 (line"
             b" 5): never printed\n"
             b"my quotes/the file: 400 quotations in 401 records; 1 error, 0"
             b" warnings\n",
             b"kwquote-check: no such/file: No such file or directory\n", 2)
    got, _ = t.run([t.build, "no such/file", spaced],
                   files={spaced: b"one\n%\nthe word " + b"w" * 77 + b"\n"})
    t.expect("build: paths with spaces, one of them missing", got,
             b"    0 one\n",
             b"kwquote-build: no such/file: No such file or directory\n"
             b"my quotes/the file:3: error: word of 77 characters does not fit in"
             b" a line of 76 columns; the quotation is left out\n"
             b"kwquote-build: 1 quotation in 1 record\n", 1)


def streams(t):
    """A read that fails part-way, and the builder's standard output on
    /dev/full and closed (the checker's are in tools_e2e.py)."""
    # The checker reads 8192 bytes at a time: the second read fails, after
    # the finding in the first has been printed. No summary follows.
    late = numbered(0, 4) + b"    2 late\n" + numbered(5, 399) + b"  399 more\n" * 700
    assert READ_AHEAD < len(late) < 2 * READ_AHEAD
    for after in (0, READ_AHEAD):
        got, _ = t.run([t.check], files={"kwquotes": late},
                       shim={"KWQUOTE_SHIM_FAIL_AFTER": str(after)})
        found = (b"kwquotes:6: error: quote 2 stands behind quote 4 (line 5): never"
                 b" printed\n") if after else b""
        t.expect("check: a read fails with EIO after %d bytes" % after, got, found,
                 b"kwquote-check: kwquotes: can't read: Input/output error\n", 2)

    # The builder reads 65536 bytes at a time: nothing of a file that fails
    # part-way is written, and the other files are still built.
    big = b"".join(b"quotation %d\n%%\n" % i for i in range(8000))
    assert len(big) > 2 * 65536
    got, _ = t.run([t.build, "big.txt", "-"], files={"big.txt": big},
                   shim={"KWQUOTE_SHIM_FAIL_AFTER": "65536"})
    t.expect("build: a read fails with EIO part-way", got, b"",
             b"kwquote-build: big.txt: can't read: Input/output error\n"
             b"kwquote-build: 0 quotations in 0 records\n", 1)

    one = {"quotes.txt": b"one\n"}
    with open("/dev/full", "wb") as full:
        got, _ = t.run([t.build, "quotes.txt"], files=one, stdout=full)
    t.expect("build: standard output on /dev/full", got, None,
             b"kwquote-build: 1 quotation in 1 record\n"
             b"kwquote-build: stdout: No space left on device\n", 1)
    got, _ = t.run(["sh", "-c", 'exec "$0" "$@" >&-', t.build, "quotes.txt"],
                   files=one, stdout=None)
    t.expect("build: standard output closed", got, None,
             b"kwquote-build: 1 quotation in 1 record\n"
             b"kwquote-build: stdout: Bad file descriptor\n", 1)


def main():
    t = Tools(*sys.argv[1:4])
    endless(t)
    contents(t)
    unusable(t)
    streams(t)
    print("faults_tools: %d passed, %d failed" % (t.passed, t.failed))
    sys.exit(1 if t.failed else 0)


if __name__ == "__main__":
    main()
