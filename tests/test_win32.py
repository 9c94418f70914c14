# SPDX-License-Identifier: MIT
"""kwquote.exe under wine: the shared case table, with CR LF line ends on
both streams, and the cases that only Windows has.

All cases share one wine prefix, made for the run in a temporary directory,
and one wine server, kept up between them. faketime freezes the time of day
that GetLocalTime returns.
"""

import collections
import os
import shutil
import subprocess

import pytest

import cases
from e2e_posix import clock, time_of_tick

EXE = os.environ.get("KWQUOTE_WIN32")
# The Linux program, whose quotation at the same time of day must be the
# same.
LINUX = os.environ.get("KWQUOTE")
COLLECTION = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          os.pardir, "data", "kwquotes")

# For every wine command: no display, no debugging output, no Mono or Gecko
# installer when the prefix is made, no menu entries, and no debugger text
# on the program's output should it crash.
WINE_ENV = {
    "WINEDEBUG": "-all",
    "WINEARCH": "win64",
    "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe,winedbg.exe=",
}

# Seconds that one run of the program may take.
TIMEOUT = 30

Result = collections.namedtuple("Result", "status stdout stderr")


def crlf(text):
    """What the program writes for `text`: each LF as CR LF."""
    return text.replace(b"\n", b"\r\n")


class Wine:
    """Runs kwquote.exe in one wine prefix."""

    def __init__(self, env):
        self.env = env

    def run(self, top, file, when=None, setup=None, stdout=None, shell=""):
        """Runs the program in a new directory below `top` that holds `file`
        as "kwquotes" (none when file is None), at the time of day `when`
        (on the running clock when None). `setup` is called with the
        directory first. Standard output goes to `stdout` when it is given,
        and `shell` is a redirection for the shell to make before the
        program starts.

        The streams go to files, not to pipes: a wine process that outlives
        the program would hold a pipe open, and reading it would wait."""
        d = top / "run"
        d.mkdir(parents=True)
        if file is not None:
            (d / "kwquotes").write_bytes(file)
        if setup:
            setup(d)
        env = self.env
        cmd = ["wine", EXE]
        if when:
            # faketime takes the date as local time; wine honours TZ.
            env = dict(env, TZ="UTC", NO_FAKE_STAT="1")
            cmd = ["faketime", "-f", when] + cmd
        if shell:
            cmd = ["sh", "-c", 'exec "$@" ' + shell, "sh"] + cmd
        out, err = top / "stdout", top / "stderr"
        with open(out, "wb") as o, open(err, "wb") as e:
            try:
                got = subprocess.run(cmd, cwd=d, env=env,
                                     stdin=subprocess.DEVNULL,
                                     stdout=stdout or o, stderr=e,
                                     timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                pytest.fail("the program did not end within %d s" % TIMEOUT)
        return Result(got.returncode, out.read_bytes(), err.read_bytes())


@pytest.fixture(scope="module")
def wine(tmp_path_factory):
    """A new wine prefix (about 700 MB) with its server up, for all the
    cases of the run; removed at the end."""
    if not EXE:
        pytest.fail("KWQUOTE_WIN32 names no program: run this through ctest")
    for tool, package in (("wine", "wine and wine64"),
                          ("wineserver", "wine and wine64"),
                          ("faketime", "faketime")):
        if not shutil.which(tool):
            pytest.fail("%s is missing: install the Debian package %s"
                        % (tool, package))
    top = tmp_path_factory.mktemp("wine")
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WINE_ENV, WINEPREFIX=str(top / "prefix"), HOME=str(top))

    def server(*args):
        # Its streams must not be the test's pipes, or the test waits on
        # the server for ever.
        subprocess.run(["wineserver", *args], env=env, timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    try:
        subprocess.run(["wineboot", "-i"], env=env, timeout=120, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # The server that made the prefix ends on its own; then one that
        # stays up.
        server("-w")
        server("-p")
        w = Wine(env)
        # Under a frozen clock, a program that is the first to run in the
        # prefix never ends: the first run is on the running clock.
        first = w.run(top / "warm-up", None)
        if first != Result(1, b"", crlf(b"kwquotes : can't open file\n")):
            pytest.fail("wine does not run the program: %r" % (first,))
        yield w
    finally:
        server("-k")
        server("-w")
        shutil.rmtree(top, ignore_errors=True)


@pytest.mark.parametrize("case", cases.load(), ids=lambda c: c.name)
def test_case_table(wine, tmp_path, case):
    got = wine.run(tmp_path, case.file, time_of_tick(case.tick))
    assert got == Result(case.status, crlf(case.stdout), crlf(case.stderr))


MS_PER_DAY = 86400000
DAY = b"    0 zero\n    1 one\n  239 last\n"


# The count follows the BIOS: a tick is about 55 ms, and the last
# millisecond of the day is tick 1573039, quote 239.
@pytest.mark.parametrize("ms, want", [
    (54, b"zero"), (55, b"one"), (MS_PER_DAY - 1, b"last")])
def test_clock(wine, tmp_path, ms, want):
    got = wine.run(tmp_path, DAY, clock(ms))
    assert got == Result(0, crlf(b"\n  " + want + b"\n\n"), b"")


ONE = b"    1 one\n"
OPEN_FAILS = Result(1, b"", crlf(b"kwquotes : can't open file\n"))


def write(name, data):
    """A setup: the file `name` holding `data`."""
    return lambda d: (d / name).write_bytes(data)


# Explorer hides the extension of kwquotes.txt; the program still looks for
# kwquotes alone.
@pytest.mark.parametrize("setup", [
    None, write("kwquotes.txt", ONE), lambda d: (d / "kwquotes").mkdir()],
    ids=["no file", "kwquotes.txt only", "a directory"])
def test_no_file_to_open(wine, tmp_path, setup):
    assert wine.run(tmp_path, None, time_of_tick(1), setup) == OPEN_FAILS


# File names on Windows are the same in either case.
def test_name_in_capitals(wine, tmp_path):
    got = wine.run(tmp_path, None, time_of_tick(1), write("KWQUOTES", ONE))
    assert got == Result(0, crlf(b"\n  one\n\n"), b"")


# A whole buffer of the core's output that is all LFs is twice as long on
# the way out, and a quotation of many lines goes out in many writes.
@pytest.mark.parametrize("record, count, text", [
    (b"   3\n", 1100, b"\n"), (b"    3 abc\n", 300, b"  abc\n")],
    ids=["empty lines", "lines of text"])
def test_long_quotation(wine, tmp_path, record, count, text):
    got = wine.run(tmp_path, record * count, time_of_tick(3))
    assert got == Result(0, crlf(b"\n" + text * count + b"\n"), b"")


def stdout_fails(reason):
    return Result(1, b"", crlf(b"kwquote: stdout: " + reason + b"\n"))


def test_stdout_disk_full(wine, tmp_path):
    with open("/dev/full", "wb") as full:
        got = wine.run(tmp_path, ONE, time_of_tick(1), stdout=full)
    assert got == stdout_fails(b"disk full")


def test_stdout_pipe_without_reader(wine, tmp_path):
    r, w = os.pipe()
    os.close(r)
    with os.fdopen(w, "wb") as pipe:
        got = wine.run(tmp_path, ONE, time_of_tick(1), stdout=pipe)
    assert got == stdout_fails(b"broken pipe")


# The shell's >&- closes standard output. This runs on the running clock,
# as faketime would take the free descriptor for itself: whatever the
# clock chooses, the empty lines are written.
def test_stdout_closed(wine, tmp_path):
    got = wine.run(tmp_path, ONE, shell=">&-")
    assert got == stdout_fails(b"invalid handle")


def linux_quote(tmp_path, tick):
    """What the Linux program prints at the time of day of `tick`."""
    (tmp_path / "kwquotes").write_bytes(open(COLLECTION, "rb").read())
    got = subprocess.run(["faketime", "-f", time_of_tick(tick), LINUX],
                         cwd=tmp_path, env=dict(os.environ, TZ="UTC"),
                         stdout=subprocess.PIPE, timeout=TIMEOUT, check=True)
    return got.stdout


# The collection as shipped for Windows, with CR LF line ends, chooses the
# same quotation at the same time of day as on Linux.
@pytest.mark.parametrize("tick", [0, 137, 399, 1573039])
def test_collection(wine, tmp_path, tick):
    if not LINUX:
        pytest.fail("KWQUOTE names no Linux program: run this through ctest")
    with open(COLLECTION, "rb") as f:
        shipped = crlf(f.read())
    got = wine.run(tmp_path, shipped, time_of_tick(tick))
    want = linux_quote(tmp_path, tick)
    assert len(want) > 4
    assert got == Result(0, crlf(want), b"")
