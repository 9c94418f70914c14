# SPDX-License-Identifier: MIT
# Compiler flags for DOS code: 32-bit code with operand and address size
# prefixes, run in real mode on a 386 or later, in one 64 KiB segment, with
# nothing of the C or C++ run-time libraries. -mregparm=3 passes arguments
# in registers, which makes the program noticeably smaller; every DOS object
# is built with it, GCC's own calls to memcpy and memset included.
set(KWQUOTE_DOS_FLAGS
  -m16 -march=i386 -mno-80387 -mregparm=3 -mpreferred-stack-boundary=2
  -Os -fomit-frame-pointer -ffunction-sections -fdata-sections
  -ffreestanding -nostdlib -fno-pic -fno-pie
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fcf-protection=none)
