#!/bin/sh
# Builds kwquote and runs every test.
#
# The tests need some Debian packages. Run as root, this installs the ones
# that are missing with apt-get; run as anyone else, it names them and
# stops.
set -eu
cd "$(dirname "$0")"

# Debian package and a file it brings, one pair a line.
needs='cmake /usr/bin/cmake
g++ /usr/bin/g++
libgtest-dev /usr/include/gtest/gtest.h
python3 /usr/bin/python3
faketime /usr/bin/faketime
dosbox /usr/bin/dosbox'

missing=$(printf '%s\n' "$needs" | while read -r pkg file; do
  [ -e "$file" ] || printf '%s ' "$pkg"
done)
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test.sh: missing packages: $missing" >&2
    echo "test.sh: install them (apt-get install $missing) or run this as root" >&2
    exit 1
  fi
  apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
