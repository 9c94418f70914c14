// SPDX-License-Identifier: MIT
// The DOS function call, INT 21h, for the DOS test helper.

#ifndef KWQUOTE_INT21_H
#define KWQUOTE_INT21_H

#include <stdint.h>

/// Calls INT 21h with AX, BX, CX and DX as given; DS and ES already hold
/// the program's one segment, so a pointer's low 16 bits are its offset.
/// Returns AX, or -1 - AX (-1 - the DOS error code) when DOS sets the carry
/// flag to report a failure.
inline int int21(uint16_t ax, uint16_t bx, uint16_t cx, const void *dx) {
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "memory");
  return failed ? -1 - ax : ax;
}

#endif
