// SPDX-License-Identifier: MIT
#include "check.h"

#include <stdarg.h>
#include <stdio.h>

#include "reader.h"
#include "run.h"

namespace {

// Columns of a printed line: the text, indented by two spaces, should fit.
const int columns = 78;
const int indent = 2;

// The terminal's tab stops, for the width of a printed tab.
const int tab_stop = 8;

// Bytes of one message.
enum { text_size = 256 };

// Bytes behind a Ctrl-Z that are counted at most: enough to tell a stray
// byte from a whole file behind it, and an endless file ends the count.
const long long tail_most = 65536;

// Passes the file's bytes from the platform to the reader and notes where
// the first Ctrl-Z lies: the reader takes the data to end there and does not
// say what followed.
struct tap {
  const sys *s;
  long long seen;     // bytes read from the file so far
  int32_t lines;      // LFs before the first Ctrl-Z
  int32_t column;     // bytes since the last of them
  bool ctrlz;         // a Ctrl-Z has been seen
  int32_t z_line;     // its line and column, from 1
  int32_t z_column;
  long long z_offset; // its offset in the file
};

tap &tap_of(void *ctx) { return *static_cast<tap *>(ctx); }

int tap_open(void *ctx, const char *name) {
  const sys &s = *tap_of(ctx).s;
  return s.open(s.ctx, name);
}

int tap_read(void *ctx, char *buf, int size) {
  tap &t = tap_of(ctx);
  int got = t.s->read(t.s->ctx, buf, size);
  for (int i = 0; i < got && !t.ctrlz; i++) {
    if (buf[i] == ctrl_z) {
      t.ctrlz = true;
      t.z_line = t.lines + 1;
      t.z_column = t.column + 1;
      t.z_offset = t.seen + i;
    } else if (buf[i] == lf) {
      t.lines++;
      t.column = 0;
    } else {
      t.column++;
    }
  }
  if (got > 0)
    t.seen += got;
  return got;
}

int tap_write(void *ctx, int fd, const char *buf, int size) {
  const sys &s = *tap_of(ctx).s;
  return s.write(s.ctx, fd, buf, size);
}

const char *tap_why(void *ctx) {
  const sys &s = *tap_of(ctx).s;
  return s.write_error(s.ctx);
}

// Writes up to n bytes of p into buf (size bytes) between double quotes,
// with C escapes for anything that is not printable ASCII.
void quoted(char *buf, int size, const char *p, int n) {
  int k = 0;
  auto put = [&](const char *s) {
    while (*s && k < size - 1)
      buf[k++] = *s++;
  };
  put("\"");
  for (int i = 0; i < n; i++) {
    unsigned char c = (unsigned char)p[i];
    char one[8];
    if (c == '\n')
      put("\\n");
    else if (c == '\t')
      put("\\t");
    else if (c == '\r')
      put("\\r");
    else if (c == '"' || c == '\\') {
      one[0] = '\\';
      one[1] = (char)c;
      one[2] = 0;
      put(one);
    } else if (c < 0x20 || c >= 0x7f) {
      snprintf(one, sizeof one, "\\x%02x", c);
      put(one);
    } else {
      one[0] = (char)c;
      one[1] = 0;
      put(one);
    }
  }
  put("\"");
  buf[k] = 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

struct checker {
  const report *rep;
  summary *sum;

  // The line in hand: the record or records read from it so far.
  int32_t next_line;  // the line that the next record starts or goes on with
  bool cont;          // the next record goes on with a cut line
  int32_t l_no;       // the line's number
  int32_t l_len;      // its characters so far, its LF included
  int32_t l_pieces;   // records cut from it
  int32_t l_width;    // printed width of its first record
  int32_t l_tab, l_cr, l_high, l_ctrl;  // column of the first of each, or 0
  unsigned char l_high_byte, l_ctrl_byte;
  int32_t last_line;  // the last line of the file
  bool over;          // the file holds a record behind the 1200th

  // What the printer's scan makes of the records so far.
  bool any;           // a record has been read
  int32_t maxq;       // the greatest quote number yet
  int32_t maxq_line;  // the line of the first record that carries it
  bool carried[quote_count];    // a record carries the number
  bool printed[quote_count];    // the printer prints a record for the number
  int32_t after[quote_count];   // line of the first record with a greater number

  void say(int32_t line, severity sev, const char *fmt, ...)
      __attribute__((format(printf, 4, 5)));
  void record(const char *line, int len);
  bool number_error(const char *line, int len, int16_t q, int32_t no);
  void record_findings(const char *line, int len, int16_t q, int32_t no);
  void start_line();
  void scan_bytes(const char *line, int len);
  void end_line(bool known = true);
  void beyond(const char *line, int len, int32_t no);
  void missing();
};

void checker::say(int32_t line, severity sev, const char *fmt, ...) {
  char text[text_size];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (sev == sev_error)
    sum->errors++;
  else
    sum->warnings++;
  finding f = {line, sev, text};
  rep->put(rep->ctx, f);
}

void checker::start_line() {
  l_no = next_line;
  l_len = 0;
  l_pieces = 0;
  l_width = 0;
  l_tab = l_cr = l_high = l_ctrl = 0;
  l_high_byte = l_ctrl_byte = 0;
}

// Notes the first tab, lone CR, non-ASCII byte and other control character
// of the line, and the printed width of a record's text.
void checker::scan_bytes(const char *line, int len) {
  int n = len > 0 && line[len - 1] == lf ? len - 1 : len;
  for (int j = 0; j < n; j++) {
    unsigned char c = (unsigned char)line[j];
    int32_t col = l_len + j + 1;
    if (c == '\t') {
      if (!l_tab)
        l_tab = col;
    } else if (c == (unsigned char)cr) {
      if (!l_cr)
        l_cr = col;
    } else if (c >= 0x80) {
      if (!l_high) {
        l_high = col;
        l_high_byte = c;
      }
    } else if (c < 0x20 || c == 0x7f) {
      if (!l_ctrl) {
        l_ctrl = col;
        l_ctrl_byte = c;
      }
    }
  }
  if (l_pieces == 0) {
    int32_t col = indent, widest = indent;
    for (int j = number_field; j < n; j++) {
      if (line[j] == '\t')
        col = (col / tab_stop + 1) * tab_stop;
      else if (line[j] == cr)
        col = 0;
      else
        col++;
      if (col > widest)
        widest = col;
    }
    l_width = n > number_field ? widest : 0;
  }
}

// Reports the findings about the line in hand. `known` is false when the
// reading stopped inside the line, so that its length is known only so far.
void checker::end_line(bool known) {
  int32_t no = l_no;
  if (l_pieces > 1 && !known)
    say(no, sev_error,
        "line of at least %d characters, more than %d counting its line "
        "end: it is read as %d records or more, cut after every %dth "
        "character",
        l_len, record_most, l_pieces, record_most);
  else if (l_pieces > 1)
    say(no, sev_error,
        "line of %d characters, more than %d counting its line end: it is "
        "read as %d records, cut after every %dth character",
        l_len, record_most, l_pieces, record_most);
  else if (l_width > columns)
    say(no, sev_warning, "printed line is %d columns wide, more than %d",
        l_width, columns);
  if (l_tab)
    say(no, sev_warning,
        "tab in column %d: how wide it prints depends on the terminal", l_tab);
  if (l_cr)
    say(no, sev_warning,
        "CR in column %d with no LF after it: the terminal goes back to the "
        "start of the line there",
        l_cr);
  if (l_high)
    say(no, sev_warning,
        "non-ASCII byte 0x%02x in column %d: it shows differently on a DOS "
        "code page and on a UTF-8 terminal",
        l_high_byte, l_high);
  if (l_ctrl)
    say(no, sev_warning, "control character 0x%02x in column %d",
        l_ctrl_byte, l_ctrl);
  last_line = no;
}

// Reports a number field that the reader does not read as a number of 0 to
// 399 standing in the field. Returns whether it did.
bool checker::number_error(const char *line, int len, int16_t q, int32_t no) {
  int i = 0;
  while (i < len && is_blank(line[i]))
    i++;
  bool minus = false;
  if (i < len && (line[i] == '-' || line[i] == '+'))
    minus = line[i++] == '-';
  int first = i;
  int32_t value = 0;  // as written, before the 16-bit wrap
  for (; i < len && is_digit(line[i]); i++)
    if (value < 10000000)
      value = value * 10 + (line[i] - '0');
  int end = i;

  if (first == end) {
    if (len == 1 && line[0] == lf) {
      say(no, sev_error, "empty line: read as a line of quote 0");
    } else {
      char shown[64];
      quoted(shown, sizeof shown, line, len < number_field ? len : number_field);
      say(no, sev_error, "no number in the number field %s: read as quote 0",
          shown);
    }
  } else if (first >= number_field) {
    say(no, sev_error,
        "the number starts after the number field: read from the text as "
        "quote %d",
        q);
  } else if (end > number_field) {
    say(no, sev_error, "the number runs on into the text: read as quote %d", q);
  } else if ((minus ? -value : value) != q) {
    say(no, sev_error, "%s%d does not fit in 16 bits: read as quote %d",
        minus ? "-" : "", value, q);
  } else if (q < 0 || q >= quote_count) {
    say(no, sev_error, "quote number %d is outside 0 to %d: never printed", q,
        quote_count - 1);
  } else {
    return false;
  }
  return true;
}

// The findings about the first record of a line: at most one, the worst.
void checker::record_findings(const char *line, int len, int16_t q, int32_t no) {
  if (number_error(line, len, q, no))
    return;
  if (any && q < maxq) {
    say(no, sev_error, "quote %d stands behind quote %d (line %d): never printed",
        q, maxq, maxq_line);
    return;
  }
  if (len <= number_field) {
    if (len == number_field && line[len - 1] == lf)
      say(no, sev_warning,
          "record of %d characters: no text, and its line end falls in the "
          "number field, so the next line prints on the same line",
          len);
    else
      say(no, sev_warning, "record of %d character%s: no text", len,
          len == 1 ? "" : "s");
    return;
  }
  // What stands after the number in the field is never printed.
  int i = 0;
  while (is_blank(line[i]))
    i++;
  if (line[i] == '-' || line[i] == '+')
    i++;
  while (is_digit(line[i]))
    i++;
  while (i < number_field && is_blank(line[i]))
    i++;
  if (i < number_field) {
    char shown[64];
    quoted(shown, sizeof shown, line + i, number_field - i);
    say(no, sev_warning,
        "%s after the number is part of the number field and never prints",
        shown);
  }
}

// The 1201st record, which the printer never reads: the one finding about
// it, and the end of the line in hand when the record goes on with it. The
// check reads nothing after it.
void checker::beyond(const char *line, int len, int32_t no) {
  over = true;
  say(no, sev_error,
      "record %d and every record after it are never read: the printer "
      "reads %d records at most",
      max_records + 1, max_records);
  if (!cont)
    return;
  l_len += len;
  l_pieces++;
  cont = false;
  end_line(line[len - 1] == lf || len < record_most);
}

void checker::record(const char *line, int len) {
  int32_t index = sum->records++;
  if (!cont)
    start_line();
  int32_t no = l_no;
  if (index == max_records) {
    beyond(line, len, no);
    return;
  }
  bool first = l_pieces == 0;
  int16_t q = quote_number(line, len);

  if (first)
    record_findings(line, len, q, no);

  // The scan for number q reaches this record when no greater number
  // stands before it.
  if (q >= 0 && q < quote_count) {
    carried[q] = true;
    if (!any || q >= maxq)
      printed[q] = true;
  }
  if (!any || q > maxq) {
    int32_t lo = any && maxq > 0 ? maxq : 0;
    for (int32_t n = lo; n < q && n < quote_count; n++)
      after[n] = no;
    maxq = q;
    maxq_line = no;
    any = true;
  }

  scan_bytes(line, len);
  l_len += len;
  l_pieces++;

  // A record that is neither cut at 255 characters nor ends in an LF is
  // the last one.
  bool has_lf = line[len - 1] == lf;
  if (has_lf || len < record_most) {
    end_line();
    next_line = no + (has_lf ? 1 : 0);
    cont = false;
  } else {
    cont = true;
  }
}

// Quote numbers that no record carries, a run of them in one finding, at the
// line where they would stand. In a file of more than 1200 records only the
// records that the printer reads count.
void checker::missing() {
  const char *which = over ? " of the first 1200" : "";
  for (int32_t n = 0; n < quote_count;) {
    if (carried[n]) {
      n++;
      continue;
    }
    int32_t m = n;
    while (m + 1 < quote_count && !carried[m + 1] && after[m + 1] == after[n])
      m++;
    int32_t line = after[n] ? after[n] : last_line ? last_line : 1;
    if (m == n)
      say(line, sev_warning,
          "no record%s carries quote number %d: when it is chosen, only the "
          "two empty lines print",
          which, n);
    else
      say(line, sev_warning,
          "no record%s carries quote numbers %d to %d: when one of them is "
          "chosen, only the two empty lines print",
          which, n, m);
    n = m + 1;
  }
}

}  // namespace

int check(const sys &s, const char *name, const report &r, summary &sum) {
  sum.quotations = sum.records = sum.errors = sum.warnings = 0;
  if (s.open(s.ctx, name) < 0)
    return check_cant_open;

  tap t = {&s, 0, 0, 0, false, 0, 0, 0};
  sys ts = {tap_open, tap_read, tap_write, tap_why, &t};
  reader rd;
  reader_init(rd, ts);

  checker c = checker();
  c.rep = &r;
  c.sum = &sum;
  c.next_line = 1;

  // The printer reads 1200 records at most: the 1201st, if there is one,
  // is read only to know that it is there.
  char line[line_size];
  while (sum.records <= max_records) {
    int len = reader_next(rd, line);
    if (len < 0)
      return check_cant_read;
    if (len == 0)
      break;
    c.record(line, len);
  }
  if (c.cont)
    c.end_line();

  // What stands behind a Ctrl-Z that ends the data is counted, up to
  // tail_most bytes.
  if (rd.state == reader_at_ctrl_z && !c.over) {
    char buf[inbuf_size];
    long long rest;
    while ((rest = t.seen - t.z_offset - 1) <= tail_most) {
      long long want = tail_most + 1 - rest;
      int got = tap_read(&t, buf, want < inbuf_size ? (int)want : inbuf_size);
      if (got < 0)
        return check_cant_read;
      if (got == 0)
        break;
    }
    if (rest > tail_most)
      c.say(t.z_line, sev_error,
            "Ctrl-Z in column %d ends the data: more than %lld bytes behind "
            "it are never read",
            t.z_column, tail_most);
    else if (rest > 0)
      c.say(t.z_line, sev_error,
            "Ctrl-Z in column %d ends the data: the %lld byte%s behind it "
            "%s never read",
            t.z_column, rest, rest == 1 ? "" : "s", rest == 1 ? "is" : "are");
  }

  c.missing();
  for (int n = 0; n < quote_count; n++)
    sum.quotations += c.printed[n];
  return check_done;
}
