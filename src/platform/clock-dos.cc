// SPDX-License-Identifier: MIT
#include "clock.h"

// The BIOS keeps the count in its data area at 0040:006C. A single 32-bit
// load sees it whole even when the timer interrupt changes it between two
// halves. FS is a segment register that the compiled code never uses.
int32_t clock_ticks() {
  int32_t t;
  asm volatile(
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %%fs:0x6c, %%eax"
      : "=a"(t));
  return t;
}
