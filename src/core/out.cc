// SPDX-License-Identifier: MIT
#include "out.h"

#include <stddef.h>

void out_init(out &o, const sys &s, int fd) {
  o.s = &s;
  o.fd = fd;
  o.len = 0;
  o.failed = false;
}

void out_put(out &o, const char *p, int size) {
  while (size > 0 && !o.failed) {
    if (o.len == outbuf_size && out_flush(o) < 0)
      return;
    int room = outbuf_size - o.len;
    int k = size < room ? size : room;
    __builtin_memcpy(o.buf + o.len, p, (size_t)k);
    o.len += k;
    p += k;
    size -= k;
  }
}

void out_str(out &o, const char *str) {
  int size = 0;
  while (str[size])
    size++;
  out_put(o, str, size);
}

int out_flush(out &o) {
  if (!o.failed && o.len > 0 && o.s->write(o.s->ctx, o.fd, o.buf, o.len) < 0)
    o.failed = true;
  o.len = 0;
  return o.failed ? -1 : 0;
}
