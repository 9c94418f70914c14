// SPDX-License-Identifier: MIT
#include "clock.h"

#include <time.h>

// There is no BIOS here, so the count is worked out from the local time of
// day the way the BIOS counts it, and the same time of day then chooses the
// same quotation as on DOS.
int32_t clock_ticks() {
  struct timespec ts;
  struct tm tm;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, &tm))
    return 0;
  int64_t ms = ((tm.tm_hour * 60 + tm.tm_min) * 60 + (int64_t)tm.tm_sec) * 1000 +
               ts.tv_nsec / 1000000;
  int64_t ticks = ms * ticks_per_day / 86400000;
  // A leap second would run past the last tick of the day.
  return (int32_t)(ticks < ticks_per_day ? ticks : ticks_per_day - 1);
}
