// SPDX-License-Identifier: MIT
// The platform's timer tick count.

#ifndef KWQUOTE_CLOCK_H
#define KWQUOTE_CLOCK_H

#include <stdint.h>

/// Timer ticks in a whole day, as the PC BIOS counts them (0x1800B0).
enum { ticks_per_day = 1573040 };

/// Returns the count of timer ticks since local midnight, 0 to
/// ticks_per_day - 1, about 18.2 to the second, read once.
int32_t clock_ticks();

#endif
