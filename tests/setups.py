# SPDX-License-Identifier: MIT
"""What the end-to-end and fault runners share: the libraries to preload,
the directories they lay out, and running as an unprivileged user."""

import os

# In a build with the sanitizers, their runtime has to be loaded before any
# library that a test preloads (faketime's, the read shim).
RUNTIME = os.environ.get("KWQUOTE_SANITIZER_RUNTIME")


def preload(*libs):
    """The LD_PRELOAD value for `libs`, the sanitizers' runtime first; ""
    when there is nothing to load."""
    return ":".join(([RUNTIME] if RUNTIME else []) + list(libs))


def link(name, target):
    """A setup: `name` in the directory is a symbolic link to `target`."""
    return lambda d: os.symlink(target, os.path.join(d, name))


def sparse(name):
    """A setup: `name` is a sparse file of 1 GiB, all NUL bytes."""
    def setup(d):
        with open(os.path.join(d, name), "wb") as f:
            f.truncate(1 << 30)
    return setup


def unreadable(name):
    """A setup: `name`, written already, may not be read; the directory
    stays open to everyone, so that as_nobody() reaches the file."""
    def setup(d):
        os.chmod(d, 0o755)
        os.chmod(os.path.join(d, name), 0)
    return setup


def as_nobody():
    """The command to run a program under so that a file's permissions hold:
    root may read anything, so it runs as nobody then."""
    if os.geteuid() == 0:
        return ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")
    return ()


def shim_count(log):
    """The bytes read, as the read shim logged them: a line for each process
    (faketime's own among them)."""
    with open(log) as f:
        return sum(int(line) for line in f)
