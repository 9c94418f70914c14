#include "reader.h"

#include <stddef.h>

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
    // Nothing behind it is data: drop what the buffer still holds.
    r.end = 1;
    r.ctrlz = true;
    r.len = r.pos;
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

// A machine word, to look at several bytes of plain text in one step.
typedef size_t word;
const int wsize = (int)sizeof(word);
const word ones = (word)-1 / 255;  // 0x0101...01

// Marks the bytes of `w` below 0x1b: control characters, and so perhaps an
// LF, a CR or a Ctrl-Z. Zero when there are none; all other bytes pass
// through a record unchanged.
word controls(word w) { return (w - ones * 0x1b) & ~w & ones * 0x80; }

word load(const char *p) {
  word w;
  __builtin_memcpy(&w, p, sizeof w);
  return w;
}

// Whether the first byte of a word in memory is its low byte.
bool little_endian() {
  const word one = 1;
  unsigned char first;
  __builtin_memcpy(&first, &one, 1);
  return first == 1;
}

// Returns the first control byte in the word at p, of which controls()
// gave `mask`. The lowest byte marked is always a real one.
const char *first_control(const char *p, word mask) {
  if (little_endian())
    return p + __builtin_ctzl(mask) / 8;
  while ((unsigned char)*p >= 0x1b)
    p++;
  return p;
}

// Returns the first byte from p up to e that is a control byte, or e. Plain
// text is looked at two words at a time.
const char *plain(const char *p, const char *e) {
  if (e - p >= 2 * wsize) {
    for (const char *last = e - 2 * wsize; p <= last; p += 2 * wsize) {
      word a = controls(load(p)), b = controls(load(p + wsize));
      if (a | b)
        return a ? first_control(p, a) : first_control(p + wsize, b);
    }
  }
  while (p < e && (unsigned char)*p >= 0x1b)
    p++;
  return p;
}

}  // namespace

void reader_init(reader &r, const sys &s) {
  r.s = &s;
  r.pos = 0;
  r.len = 0;
  r.end = 0;
  r.ctrlz = false;
}

int reader_view(reader &r, char *line, const char **rec) {
  const int most = line_size - 1;
  const char *p = r.buf + r.pos;
  const char *e = r.buf + r.len;
  if (e - p > most)
    e = p + most;
  const char *q = plain(p, e);

  // The usual record lies in the buffer as it stands, up to an LF or cut
  // at its 255th character, and is handed out where it is.
  if (q < e ? *q == lf : q - p == most) {
    if (q < e)
      q++;
    r.pos = (int)(q - r.buf);
    *rec = p;
    return (int)(q - p);
  }

  // Any other is put together in line: its plain start as it lies, the
  // rest one character at a time. That is a record that holds a CR, a
  // Ctrl-Z or another control byte, or that a read of the platform cuts in
  // two. A CR LF line end costs one step.
  *rec = line;
  int n = (int)(q - p);
  __builtin_memcpy(line, p, (size_t)n);
  r.pos = (int)(q - r.buf);
  while (n < most) {
    int c = next_char(r);
    if (c == -2)
      return -1;
    if (c == -1)
      break;
    line[n++] = (char)c;
    if (c == lf)
      break;
  }
  return n;
}

int reader_next(reader &r, char *line) {
  const char *rec;
  int n = reader_view(r, line, &rec);
  if (n > 0 && rec != line)
    __builtin_memcpy(line, rec, (size_t)n);
  line[n > 0 ? n : 0] = 0;
  return n;
}

int16_t quote_number(const char *line, int len) {
  // The number ends at the record's LF at the latest. A record without one
  // is read from a copy that has it, so the loops need no other bound.
  char copy[line_size + 1];
  if (len <= 0 || line[len - 1] != lf) {
    int k = len < 0 ? 0 : len > line_size ? line_size : len;
    __builtin_memcpy(copy, line, (size_t)k);
    copy[k] = lf;
    line = copy;
  }
  const char *p = line;
  while (*p == ' ' || *p == '\t')
    p++;
  bool minus = *p == '-';
  if (minus || *p == '+')
    p++;
  // Unsigned arithmetic wraps modulo 2^16 without overflow.
  uint16_t v = 0;
  for (unsigned d; (d = (unsigned char)*p - (unsigned)'0') <= 9; p++)
    v = (uint16_t)(v * 10u + d);
  return (int16_t)(minus ? 0u - v : v);
}
