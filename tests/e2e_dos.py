#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs KWQUOTE.COM in DOSBox on the case table and on the cases that only
DOS has, all in one DOSBox session, and compares what the program wrote
there byte for byte.

usage: e2e_dos.py [--cputype 386] [--collection FILE] KWQUOTE.COM KWRUN.COM

Each case gets a directory on the emulated drive C: with its "kwquotes".
The test helper KWRUN.COM (tests/dos/kwrun.cc) runs the program there with
the case's tick count held in the BIOS data area and its standard output,
standard error and exit status caught in OUT.TXT, ERR.TXT and ST.TXT.
With --collection, the shipped quotation file runs too, in the CR LF form
in which the DOS distribution has it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import cases

CONF = """\
[sdl]
output=surface
waitonerror=false
[dosbox]
machine=svga_s3
[cpu]
core=normal
cputype={cputype}
cycles={cycles}
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
"""

# What DOS's shell would take for redirection or a variable in a command.
SHELL_CHARS = set('<>|%"')


def dos(text):
    """The DOS form of what the program writes: each LF as CR LF."""
    return text.replace(b"\n", b"\r\n")


class Case:
    """One run on DOS: the files of its directory, the batch lines that run
    it there, and what it must leave behind."""

    def __init__(self, name, commands, stdout, stderr=b"", status=0, file=None,
                 setup=None, like=None):
        self.name, self.commands = name, commands
        self.stdout, self.stderr, self.status = stdout, stderr, status
        self.file, self.setup = file, setup
        # A case whose standard output this one's must equal, when stdout
        # is not given.
        self.like = like


def kwrun(tick, args=(), flags=""):
    words = ["\\KWRUN.COM", flags, str(tick), "\\KWQUOTE.COM", *args]
    return [" ".join(w for w in words if w)]


def table_cases():
    """The shared case table, with the program's output in DOS's form."""
    for c in cases.load():
        if any(SHELL_CHARS & set(a) for a in c.args):
            raise ValueError("%s: arguments the DOS shell would take" % c.name)
        yield Case(c.name, kwrun(c.tick, c.args), dos(c.stdout), dos(c.stderr),
                   c.status, c.file)


def dos_cases():
    # The count is the BIOS's 32-bit one: 0x1800AF, the last tick of a day,
    # reads as 175 from its low half alone.
    day = b"    0 zero\n    1 one\n  175 low half\n  239 last tick\n"
    for tick, want in ((0, b"zero"), (400, b"zero"), (401, b"one"),
                       (0x1800AF, b"last tick")):
        yield Case("the BIOS count %#x" % tick, kwrun(tick),
                   dos(b"\n  " + want + b"\n\n"), file=day)

    missing = dos(b"kwquotes : can't open file\n")

    def with_txt(d):
        with open(os.path.join(d, "KWQUOTES.TXT"), "wb") as f:
            f.write(b"    1 one\n")
    yield Case("no KWQUOTES beside a KWQUOTES.TXT", kwrun(1), b"", missing, 1,
               setup=with_txt)

    def make_dir(d):
        os.mkdir(os.path.join(d, "KWQUOTES"))
    yield Case("a directory named KWQUOTES", kwrun(1), b"",
               (missing, dos(b"kwquotes : can't read file\n")), 1,
               setup=make_dir)

    yield Case("standard output open for reading only",
               kwrun(1, flags="-r"), b"",
               dos(b"kwquote: stdout: write error\n"), 1, file=b"    1 one\n")

    # More than the core's 1024-byte output buffer and many times the
    # translation's pieces, with line ends on every boundary in turn.
    yield Case("a long quotation", kwrun(3),
               dos(b"\n" + b"  abc\n" * 300 + b"\n"),
               file=b"    3 abc\n" * 300)

    # A file of nearly 300 KiB, read through many times the 64 KiB that
    # one segment holds, to the chosen record as the 1200th.
    far = b"    0 " + b"x" * 244 + b"\r\n"
    yield Case("a file much larger than 64 KiB", kwrun(5),
               dos(b"\n  far\n\n"), file=far * 1199 + b"    5 far\r\n" + far)

    # The shell's own redirection, on the running BIOS clock: every number
    # has the same quotation.
    every = b"".join(b"%5d the same\n" % n for n in range(400))
    yield Case("standard output redirected by the shell",
               ["\\KWQUOTE.COM > OUT.TXT",
                "IF ERRORLEVEL 1 ECHO 1> ST.TXT",
                "IF NOT ERRORLEVEL 1 ECHO 0> ST.TXT"],
               dos(b"\n  the same\n\n"), None, file=every)


def collection_cases(path):
    """The shipped collection, as LF and as CR LF: the same quotation for
    the same tick, and more than the empty lines alone."""
    with open(path, "rb") as f:
        lf = f.read()
    crlf = lf.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    for tick in (0, 137, 399, 0x1800AF):
        plain = Case("the collection, tick %#x" % tick, kwrun(tick), None, file=lf)
        yield plain
        yield Case("the collection with CR LF, tick %#x" % tick, kwrun(tick),
                   None, file=crlf, like=plain)


def read(d, name):
    """A file that the DOS side wrote, or None."""
    for entry in os.listdir(d):
        if entry.upper() == name:
            with open(os.path.join(d, entry), "rb") as f:
                return f.read()
    return None


def check(c, d):
    problems = []
    out, err, st = read(d, "OUT.TXT"), read(d, "ERR.TXT"), read(d, "ST.TXT")
    if st is None:
        return ["no exit status: the case did not run"]
    st = st.strip().decode("ascii", "replace")
    if st != str(c.status):
        problems.append("status %s, want %d" % (st, c.status))
    if c.like:
        like = read(c.like.dir, "OUT.TXT")
        if out != like or len(out or b"") <= 4:
            problems.append("stdout %r, want the same as %r, a quotation"
                            % (out and out[:300], like and like[:300]))
    elif c.stdout is not None and out != c.stdout:
        problems.append("stdout %r, want %r" % (out and out[:300], c.stdout[:300]))
    if c.stderr is not None:
        want = c.stderr if isinstance(c.stderr, tuple) else (c.stderr,)
        if err not in want:
            problems.append("stderr %r, want %s" % (err, " or ".join(map(repr, want))))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cputype", default="auto")
    ap.add_argument("--collection")
    ap.add_argument("com")
    ap.add_argument("kwrun")
    a = ap.parse_args()

    if not shutil.which("dosbox"):
        sys.exit("e2e_dos: dosbox is missing: install the Debian package dosbox")
    all_cases = list(table_cases()) + list(dos_cases())
    if a.collection:
        all_cases += list(collection_cases(a.collection))

    with tempfile.TemporaryDirectory() as tmp:
        drive = os.path.join(tmp, "c")
        home = os.path.join(tmp, "home")
        os.mkdir(drive)
        os.mkdir(home)
        shutil.copy(a.com, os.path.join(drive, "KWQUOTE.COM"))
        shutil.copy(a.kwrun, os.path.join(drive, "KWRUN.COM"))

        batch = ["@ECHO OFF"]
        for i, c in enumerate(all_cases):
            d = "C%03d" % i
            c.dir = os.path.join(drive, d)
            os.mkdir(c.dir)
            if c.file is not None:
                with open(os.path.join(c.dir, "KWQUOTES"), "wb") as f:
                    f.write(c.file)
            if c.setup:
                c.setup(c.dir)
            batch += ["CD \\" + d, *c.commands, "CD \\"]
        batch.append("ECHO done> DONE.TXT")
        for line in batch:
            if len(line) > 120:
                sys.exit("e2e_dos: batch line too long for DOS: " + line)
        with open(os.path.join(drive, "T.BAT"), "wb") as f:
            f.write(b"".join(line.encode("ascii") + b"\r\n" for line in batch))

        # The 386 has no cycles=max: DOSBox runs it at a fixed speed.
        cycles = "max" if a.cputype == "auto" else "fixed 30000"
        conf = os.path.join(tmp, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(CONF.format(cputype=a.cputype, cycles=cycles))
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy",
                   SDL_AUDIODRIVER="dummy")
        cmd = ["timeout", "-k", "5", "120", "dosbox", "-conf", conf,
               "-c", 'mount c "%s"' % drive, "-c", "c:", "-c", "CALL T.BAT",
               "-c", "exit"]
        got = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # DOSBox ends with status 0 whatever happened inside it.
        failed = 0
        if read(drive, "DONE.TXT") is None:
            failed = 1
            print(got.stdout.decode("utf-8", "replace")[-3000:])
            print("FAIL: the DOSBox session did not finish (status %d)"
                  % got.returncode)

        for c in all_cases:
            problems = check(c, c.dir)
            if problems:
                failed += 1
                print("FAIL: %s\n  %s" % (c.name, "\n  ".join(problems)))
            else:
                print("ok: %s" % c.name)
    print("e2e_dos (cputype %s): %d cases, %d failed"
          % (a.cputype, len(all_cases), failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
