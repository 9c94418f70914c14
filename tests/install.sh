#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a new directory and checks what lands there: the
# programs, their manual pages (which must render without a warning) and
# the collection, which the installed program must read.
#
# usage: install.sh BUILD-DIR
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest/usr" >/dev/null

fail=0
for f in bin/kwquote bin/kwquote-check bin/kwquote-build share/kwquote/kwquotes \
    share/man/man1/kwquote.1 share/man/man1/kwquote-check.1 \
    share/man/man1/kwquote-build.1; do
  [ -f "$dest/usr/$f" ] || { echo "FAIL: $f is not installed"; fail=1; }
done

for page in "$dest"/usr/share/man/man1/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: $(basename "$page") renders with warnings:"
    echo "$warnings"
    fail=1
  else
    echo "ok: $(basename "$page") renders cleanly"
  fi
done

# The profile line of the manual: the installed program on the installed
# collection prints a framed quotation.
out=$(cd "$dest/usr/share/kwquote" && "$dest/usr/bin/kwquote")
status=$?
if [ "$status" -ne 0 ] || [ -z "$out" ]; then
  echo "FAIL: the installed kwquote printed nothing (status $status)"
  fail=1
else
  echo "ok: the installed kwquote reads the installed collection"
fi
exit $fail
