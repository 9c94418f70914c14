# SPDX-License-Identifier: MIT
# Copies a text file with DOS line ends: every LF that has no CR before it
# gets one. All other bytes are copied unchanged.
#
# usage: cmake -P crlf.cmake IN OUT
file(READ ${CMAKE_ARGV3} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${CMAKE_ARGV4} "${text}")
