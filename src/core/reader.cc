#include "reader.h"

namespace {

const char cr = 0x0d;
const char lf = 0x0a;
const char ctrl_z = 0x1a;

// Makes sure that buf holds an unread byte. Returns 1 when it does, 0 at the
// end of the file, -1 on a read failure.
int fill(reader &r) {
  if (r.pos < r.len)
    return 1;
  int got = r.s->read(r.s->ctx, r.buf, inbuf_size);
  if (got < 0 || got > inbuf_size)
    return -1;
  r.pos = 0;
  r.len = got;
  return got > 0;
}

// The next character of the text-mode stream: the byte, or -1 at the end of
// the data, or -2 on a failure.
int next_char(reader &r) {
  if (r.end)
    return r.end < 0 ? -2 : -1;
  int f = fill(r);
  if (f <= 0) {
    r.end = f < 0 ? -1 : 1;
    return f < 0 ? -2 : -1;
  }
  char c = r.buf[r.pos++];
  if (c == ctrl_z) {
    r.end = 1;
    r.ctrlz = true;
    return -1;
  }
  if (c == cr) {
    // Only a CR that an LF follows is a line end; look at the next byte
    // without taking it unless it is that LF.
    f = fill(r);
    if (f < 0) {
      r.end = -1;
      return -2;
    }
    if (f > 0 && r.buf[r.pos] == lf) {
      r.pos++;
      return lf;
    }
  }
  return (unsigned char)c;
}

}  // namespace

void reader_init(reader &r, const sys &s) {
  r.s = &s;
  r.pos = 0;
  r.len = 0;
  r.end = 0;
  r.ctrlz = false;
}

int reader_next(reader &r, char *line) {
  int n = 0;
  while (n < line_size - 1) {
    int c = next_char(r);
    if (c == -2)
      return -1;
    if (c == -1)
      break;
    line[n++] = (char)c;
    if (c == lf)
      break;
  }
  line[n] = 0;
  return n;
}

int16_t quote_number(const char *line, int len) {
  int i = 0;
  while (i < len && (line[i] == ' ' || line[i] == '\t'))
    i++;
  bool minus = false;
  if (i < len && (line[i] == '-' || line[i] == '+'))
    minus = line[i++] == '-';
  // Unsigned arithmetic wraps modulo 2^16 without overflow.
  uint16_t v = 0;
  for (; i < len && line[i] >= '0' && line[i] <= '9'; i++)
    v = (uint16_t)(v * 10u + (uint16_t)(line[i] - '0'));
  if (minus)
    v = (uint16_t)(0u - v);
  return (int16_t)v;
}
