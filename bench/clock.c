// SPDX-License-Identifier: MIT
/* The reference for the benchmark: a program that reads the local time of
   day the way kwquote does, and nothing else. What the C library spends on
   the time zone shows here. */
#include <time.h>

int main(void) {
  struct timespec ts;
  struct tm tm;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, &tm))
    return 1;
  return 0;
}
