# SPDX-License-Identifier: MIT
# Writes DIR/SHA256SUMS for every other file in DIR, in the form that
# `sha256sum -c SHA256SUMS` checks.
#
# usage: cmake -DDIR=dir -P sha256sums.cmake

file(GLOB files LIST_DIRECTORIES false RELATIVE ${DIR} ${DIR}/*)
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(sums "")
foreach(f IN LISTS files)
  file(SHA256 ${DIR}/${f} sum)
  string(APPEND sums "${sum}  ${f}\n")
endforeach()
file(WRITE ${DIR}/SHA256SUMS "${sums}")
