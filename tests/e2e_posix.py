#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the built kwquote on the case table, with the clock frozen by
faketime, and then the cases that only a POSIX system can set up.

usage: e2e_posix.py PATH-TO-KWQUOTE

In a build with the sanitizers, KWQUOTE_SANITIZER_RUNTIME names their
runtime library, which must be loaded before faketime's.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import cases
from setups import RUNTIME, preload as preload_value

TICKS_PER_DAY = 1573040
MS_PER_DAY = 86400000


def time_of_tick(tick):
    """A time of day in the middle of the tick, clear of rounding in the
    faked clock."""
    first = -(-tick * MS_PER_DAY // TICKS_PER_DAY)
    after = -(-(tick + 1) * MS_PER_DAY // TICKS_PER_DAY)
    ms = (first + after) // 2
    assert ms * TICKS_PER_DAY // MS_PER_DAY == tick
    return clock(ms)


def clock(ms):
    s, ms = divmod(ms, 1000)
    m, s = divmod(s, 60)
    h, m = divmod(m, 60)
    return "2026-12-22 %02d:%02d:%02d.%03d" % (h, m, s, ms)


class Tally:
    """Counts and prints the results of the checks of a runner."""

    def __init__(self):
        self.passed = self.failed = 0

    def report(self, name, problems):
        """One check: passed when `problems` is empty."""
        if problems:
            self.failed += 1
            print("FAIL: %s\n  %s" % (name, "\n  ".join(problems)))
        else:
            self.passed += 1
            print("ok: %s" % name)


class Runner(Tally):
    def __init__(self, exe):
        super().__init__()
        self.exe = os.path.abspath(exe)

    def run(self, when, file, args=(), stdout=subprocess.PIPE, setup=None,
            preload=(), env=None, wrap=()):
        """Runs kwquote at the time `when` in a new directory holding
        `file` as "kwquotes" (none when file is None). `setup` is called
        with the directory first; `preload` names libraries to load into the
        program, `env` more variables, and `wrap` a command to run it
        under."""
        with tempfile.TemporaryDirectory() as d:
            if file is not None:
                with open(os.path.join(d, "kwquotes"), "wb") as f:
                    f.write(file)
            if setup:
                setup(d)
            full = dict(os.environ, TZ="UTC", **(env or {}))
            if preload_value(*preload):
                full["LD_PRELOAD"] = preload_value(*preload)
            return subprocess.run(
                [*wrap, "faketime", "-f", when, self.exe, *args], cwd=d,
                env=full, stdout=stdout, stderr=subprocess.PIPE, timeout=30)

    def check(self, name, got, stdout, stderr, status):
        problems = []
        if stdout is not None and got.stdout != stdout:
            problems.append("stdout %r, want %r" % (got.stdout[:300], stdout[:300]))
        if callable(stderr):
            if not stderr(got.stderr):
                problems.append("stderr %r" % got.stderr)
        elif got.stderr != stderr:
            problems.append("stderr %r, want %r" % (got.stderr, stderr))
        if got.returncode != status:
            problems.append("status %d, want %d" % (got.returncode, status))
        self.report(name, problems)


def main():
    if not shutil.which("faketime"):
        sys.exit("e2e: faketime is missing: install the Debian package faketime")
    r = Runner(sys.argv[1])

    for c in cases.load():
        got = r.run(time_of_tick(c.tick), c.file, c.args)
        r.check(c.name, got, c.stdout, c.stderr, c.status)

    # The count follows the BIOS: a tick is about 55 ms, and the last
    # millisecond of the day is tick 1573039, quote 239.
    day = b"    0 zero\n    1 one\n  239 last\n"
    for ms, want in ((54, b"\n  zero\n\n"), (55, b"\n  one\n\n"),
                     (MS_PER_DAY - 1, b"\n  last\n\n")):
        r.check("the clock at %s" % clock(ms), r.run(clock(ms), day), want, b"", 0)

    noon = time_of_tick(1)
    one = b"    1 one\n"

    # Opened but not readable as a file.
    def make_dir(d):
        os.mkdir(os.path.join(d, "kwquotes"))
    r.check("a directory named kwquotes", r.run(noon, None, setup=make_dir), b"",
            lambda e: e in (b"kwquotes : can't read file\n",
                            b"kwquotes : can't open file\n"), 1)

    with open("/dev/full", "wb") as full:
        got = r.run(noon, one, stdout=full)
    r.check("standard output on /dev/full", got, None,
            b"kwquote: stdout: No space left on device\n", 1)

    got = r.run(noon, one, stdout=subprocess.DEVNULL, args=())
    r.check("standard output on /dev/null", got, None, b"", 0)

    # A closed standard output, as the shell's >&- leaves it. faketime
    # itself would take the free descriptor, so this runs on the real clock:
    # whatever it chooses, the framing is written.
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "kwquotes"), "wb") as f:
            f.write(one)
        got = subprocess.run(["sh", "-c", 'exec "$0" >&-', r.exe], cwd=d,
                             stderr=subprocess.PIPE, timeout=30)
    r.check("standard output closed", got, None,
            b"kwquote: stdout: Bad file descriptor\n", 1)

    # Starting the program costs no more than starting a C program. (The
    # sanitizers' runtime brings its own libraries.)
    if not RUNTIME:
        libs = subprocess.run(["ldd", r.exe], stdout=subprocess.PIPE,
                              text=True).stdout
        r.report("no C++ library is loaded",
                 [line.strip() for line in libs.splitlines() if "libstdc++" in line])

    print("e2e: %d passed, %d failed" % (r.passed, r.failed))
    sys.exit(1 if r.failed else 0)


if __name__ == "__main__":
    main()
