#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the built kwquote-check and kwquote-build on their case tables
(check_cases.txt, build_cases.txt) and on made-up inputs, and the round
trip: kwquote-build, then kwquote under faketime prints each quotation.

usage: tools_e2e.py KWQUOTE-CHECK KWQUOTE-BUILD KWQUOTE
       tools_e2e.py --collection KWQUOTE-CHECK FILE

In a build with the sanitizers, KWQUOTE_SANITIZER_RUNTIME names their
runtime library, which must be loaded before faketime's.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import cases
import e2e_posix
from setups import preload

HERE = os.path.dirname(os.path.abspath(__file__))

# {A-B} in a file: the records "%5d q\n" of the numbers A to B.
_NUMBERED = re.compile(r"\{(\d+)-(\d+)\}")


def parse_file(value):
    out = b""
    pos = 0
    for m in _NUMBERED.finditer(value):
        out += cases.parse_bytes(value[pos:m.start()].strip())
        out += b"".join(b"%5d q\n" % n for n in range(int(m.group(1)), int(m.group(2)) + 1))
        pos = m.end()
    return out + cases.parse_bytes(value[pos:].strip())


def load(name):
    """The blocks of a case table as dicts; indented lines go on with the
    value above them."""
    blocks, fields, key = [], {}, None
    with open(os.path.join(HERE, name), encoding="ascii") as f:
        for line in list(f) + [""]:
            line = line.rstrip("\n")
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and line.strip() and key:
                fields[key] += " " + line.strip()
            elif line.strip():
                key, _, value = line.partition(":")
                key = key.strip()
                fields[key] = value.strip()
            elif fields:
                blocks.append(fields)
                fields, key = {}, None
    return blocks


def compare(got, stdout=None, stderr=None, status=None):
    problems = []
    if stdout is not None and got.stdout != stdout:
        problems.append("stdout %r\n  want   %r" % (got.stdout[:2000], stdout[:2000]))
    if stderr is not None and got.stderr != stderr:
        problems.append("stderr %r\n  want   %r" % (got.stderr[:2000], stderr[:2000]))
    if status is not None and got.returncode != status:
        problems.append("status %d, want %d" % (got.returncode, status))
    return problems


def run_in(files, argv, stdin=b"", stdout=subprocess.PIPE, env=None):
    """Runs argv in a new directory that holds `files` (name: bytes)."""
    with tempfile.TemporaryDirectory() as d:
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        return subprocess.run(argv, cwd=d, input=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=60, env=env)


def errors_of(check, data):
    """kwquote-check's errors in `data` (given as "kwquotes"), or a note
    when it does not end with status 0 or 1."""
    got = run_in({"kwquotes": data}, [check, "-q"])
    lines = got.stdout.decode("latin-1").splitlines()
    if got.returncode not in (0, 1) or got.stderr:
        return ["kwquote-check: status %d, %r" % (got.returncode, got.stderr)]
    if (got.returncode == 1) != bool(lines):
        return ["kwquote-check: status %d with %d errors" % (got.returncode, len(lines))]
    return lines


def check_cases(t, check):
    for c in load("check_cases.txt"):
        got = run_in({"kwquotes": parse_file(c["file"])},
                     [check] + c.get("args", "").split())
        t.report("check: " + c["case"],
                 compare(got, cases.parse_bytes(c.get("stdout", '""')),
                         cases.parse_bytes(c.get("stderr", '""')), int(c["status"])))


def check_streams(t, check):
    full = b"".join(b"%5d q\n" % n for n in range(400))
    summary = b"(standard input): 400 quotations in 400 records; 0 errors, 0 warnings\n"
    t.report("check: - reads standard input",
             compare(run_in({}, [check, "-"], stdin=full), summary, b"", 0))

    late = b"    5 a\n    4 b\n"
    with open("/dev/full", "wb") as sink:
        got = run_in({"kwquotes": late}, [check], stdout=sink)
    t.report("check: standard output on /dev/full",
             compare(got, None, b"kwquote-check: stdout: No space left on device\n", 2))

    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "kwquotes"), "wb") as f:
            f.write(late)
        got = subprocess.run(["sh", "-c", 'exec "$0" >&-', check], cwd=d,
                             stderr=subprocess.PIPE, timeout=60)
    t.report("check: standard output closed",
             compare(got, None, b"kwquote-check: stdout: Bad file descriptor\n", 2))


def build_cases(t, check, build):
    for c in load("build_cases.txt"):
        name = "build: " + c["case"]
        args = c["args"].split() if "args" in c else ["quotes.txt"]
        got = run_in({"quotes.txt": cases.parse_bytes(c["input"])}, [build] + args,
                     stdin=cases.parse_bytes(c.get("stdin", '""')))
        problems = compare(got, cases.parse_bytes(c.get("stdout", '""')),
                           cases.parse_bytes(c.get("stderr", '""')), int(c["status"]))
        if got.returncode in (0, 1):
            problems += errors_of(check, got.stdout)
        t.report(name, problems)


def quotation_of(i, lines, width=40):
    """Quotation i of `lines` words of `width` characters, each on its own
    line, which no other word can join in a record."""
    return b"".join((b"%c" % (ord("a") + l % 26) + b"%d" % i * width)[:width] + b"\n"
                    for l in range(lines)) + b"%\n"


def build_limits(t, check, build):
    def run(data):
        return run_in({"quotes.txt": data}, [build, "-q", "quotes.txt"])

    def records(out):
        return out.count(b"\n")

    # 400 quotations of 3 records: as many as fit, and one more.
    many = b"".join(quotation_of(i, 3) for i in range(400))
    got = run(many)
    problems = compare(got, None, b"", 0) + errors_of(check, got.stdout)
    if records(got.stdout) != 1200:
        problems.append("%d records, want 1200" % records(got.stdout))
    t.report("build: 400 quotations in 1200 records fit", problems)

    got = run(many + b"one more\n%\nand another\n")
    want = (b"quotes.txt:1601: error: quotation does not fit: a quotation file"
            b" holds 400 quotations at most; it and the 1 quotation after it"
            b" are left out\n")
    t.report("build: the 401st quotation is reported with its place",
             compare(got, run(many).stdout, want, 1) + errors_of(check, got.stdout))

    # 1199 records, then a quotation of 2.
    near = b"".join(quotation_of(i, 4) for i in range(299)) + quotation_of(299, 3)
    got = run(near + quotation_of(300, 2) + quotation_of(301, 1))
    want = (b"quotes.txt:1500: error: quotation of 2 records does not fit: 1 of"
            b" the 1200 records is left; it and the 1 quotation after it are"
            b" left out\n")
    problems = compare(got, run(near).stdout, want, 1) + errors_of(check, got.stdout)
    if records(got.stdout) != 1199:
        problems.append("%d records, want 1199" % records(got.stdout))
    t.report("build: the quotation past 1200 records is reported with its place",
             problems)


def made_up(rng, count):
    """Quotations as people type them: lines of words of any length up to a
    line, blanks and tabs between them, blank lines, attributions.
    Returns the input and, for each quotation, its paragraphs as
    (is_attribution, words)."""
    text, quotes = [], []
    for _ in range(count):
        paras, lines = [], []
        for p in range(rng.randint(1, 3)):
            attribution = p > 0 and rng.random() < 0.5
            words = []
            for l in range(rng.randint(1, 3)):
                ws = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz,.;'!?")
                            for _ in range(rng.choice((1, 2, 3, 5, 8, 12, 40, 76 if not attribution else 69))))
                      for _ in range(rng.randint(1, 8))]
                gaps = [rng.choice((b" ", b" ", b"  ", b"\t", b" \t")) for _ in ws]
                line = b"".join(g + w for g, w in zip(gaps, ws))
                if attribution and l == 0:
                    line = rng.choice((b"-- ", b"\t\t-- ", b"--")) + line.lstrip()
                lines.append(line)
                words += ws
            paras.append((attribution, words))
            lines.append(b"")
            if attribution:
                break
        quotes.append(paras)
        text.append(b"\n".join(lines) + b"\n%\n")
    return b"".join(text), quotes


def printed_paragraphs(out):
    """The framed quotation that kwquote printed, as (is_attribution, words)
    paragraphs, with the lines that are too wide."""
    if not (out.startswith(b"\n") and out.endswith(b"\n\n")):
        return None, [b"not framed by empty lines: %r" % out[:200]]
    paras, wide = [], []
    for line in out[1:-1].split(b"\n")[:-1]:
        if len(line) > 78:
            wide.append(line)
        if line == b"  ":
            # The record of an empty line between paragraphs.
            paras.append(None)
            continue
        if not line.startswith(b"  "):
            wide.append(b"not indented: " + line)
        body = line[2:]
        if body.startswith(b"    -- "):
            paras.append((True, body[7:].split()))
        elif body.startswith(b"       ") and paras and paras[-1] and paras[-1][0]:
            paras[-1][1].extend(body.split())
        elif paras and paras[-1] and not paras[-1][0]:
            paras[-1][1].extend(body.split())
        else:
            paras.append((False, body.split()))
    return [p for p in paras if p is not None], wide


def round_trip(t, check, build, kwquote, crlf):
    rng = random.Random(7 if crlf else 8)
    data, quotes = made_up(rng, 50)
    if crlf:
        data = data.replace(b"\n", b"\r\n")
    args = [build, "-q"] + (["--crlf"] if crlf else []) + ["quotes.txt"]
    got = run_in({"quotes.txt": data}, args)
    what = "round trip%s" % (" with --crlf" if crlf else "")
    problems = compare(got, None, b"", 0) + errors_of(check, got.stdout)
    t.report("build: %s: input that needs wrapping, expanding and numbering"
             " is built without errors" % what, problems)
    if problems:
        return
    kwquotes = got.stdout

    env = dict(os.environ, TZ="UTC")
    if preload():
        env["LD_PRELOAD"] = preload()
    # Every quotation at the tick of its number, a few at later ticks of the
    # day that choose the same numbers.
    ticks = list(range(len(quotes))) + [400 + 7, 1500000 + 13, 1572800 + 41]
    problems = []
    for tick in ticks:
        n = tick % 400
        got = run_in({"kwquotes": kwquotes},
                     ["faketime", "-f", e2e_posix.time_of_tick(tick), kwquote], env=env)
        if got.returncode != 0 or got.stderr:
            problems.append("tick %d: status %d, %r" % (tick, got.returncode, got.stderr))
            continue
        paras, wide = printed_paragraphs(got.stdout)
        want = [(a, list(w)) for a, w in quotes[n]]
        if paras != want:
            problems.append("tick %d: printed %r\n    want %r" % (tick, paras, want))
        if wide:
            problems.append("tick %d: lines wider than 78 or not indented: %r"
                            % (tick, wide))
    t.report("%s: kwquote prints each quotation as written, re-wrapped, at %d ticks"
             % (what, len(ticks)), problems)


def collection(check, path):
    """The shipped collection: no error and no warning."""
    got = subprocess.run([check, path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60)
    out = got.stdout.decode("latin-1")
    print(out + got.stderr.decode("latin-1"), end="")
    ok = (got.returncode == 0 and not got.stderr and out.count("\n") == 1
          and out.endswith("; 0 errors, 0 warnings\n"))
    print("ok: the collection is clean" if ok else "FAIL: the collection has findings")
    sys.exit(0 if ok else 1)


def main():
    if sys.argv[1:2] == ["--collection"]:
        collection(*sys.argv[2:4])
    check, build, kwquote = (os.path.abspath(a) for a in sys.argv[1:4])
    if not shutil.which("faketime"):
        sys.exit("tools_e2e: faketime is missing: install the Debian package faketime")
    t = e2e_posix.Tally()
    check_cases(t, check)
    check_streams(t, check)
    build_cases(t, check, build)
    build_limits(t, check, build)
    round_trip(t, check, build, kwquote, crlf=False)
    round_trip(t, check, build, kwquote, crlf=True)
    print("tools_e2e: %d passed, %d failed" % (t.passed, t.failed))
    sys.exit(1 if t.failed else 0)


if __name__ == "__main__":
    main()
