// SPDX-License-Identifier: MIT
#include "clock.h"

#include <time.h>

int32_t clock_ticks() {
  struct timespec ts;
  struct tm tm;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, &tm))
    return 0;
  return ticks_at(((tm.tm_hour * 60 + tm.tm_min) * 60 + (int64_t)tm.tm_sec) * 1000 +
                  ts.tv_nsec / 1000000);
}
