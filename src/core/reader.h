// The record reader: cuts a quotation file into records the way a text-mode
// stream and a 256-character line buffer would, on every platform alike.

#ifndef KWQUOTE_READER_H
#define KWQUOTE_READER_H

#include <stdint.h>

#include "sys.h"

/// Bytes asked of the platform by one read: few system calls for a file of
/// 1200 records, and little room in the 64 KiB of a DOS program.
enum { inbuf_size = 8192 };

/// Size of a record buffer: up to 255 characters and the terminating NUL.
enum { line_size = 256 };

/// Reading state of one open file. Set up with reader_init.
struct reader {
  const sys *s;
  int pos;  // next unread byte in buf
  int len;  // bytes held in buf
  int end;  // 0 while reading; 1 at the end of the data; -1 after a failure
  bool ctrlz;  // the data ended at a Ctrl-Z, not at the end of the file
  char buf[inbuf_size];
};

/// Prepares `r` to read the file that `s` has open, from its beginning.
void reader_init(reader &r, const sys &s);

/// Reads the next record into `line` (line_size characters): the characters
/// of one line up to and including its LF, at most 255 of them, followed by
/// a NUL. A CR before an LF is dropped; any other CR is kept. A Ctrl-Z ends
/// the data. Returns the record's length (1 to 255), 0 at the end of the
/// data, or -1 when the platform reports a read failure; the end and the
/// failure stick, so every later call returns the same.
int reader_next(reader &r, char *line);

/// Reads the next record like reader_next, but leaves it where it lies when
/// it can: sets `*rec` to the record's first character, in the reader's own
/// buffer or in `line` (line_size characters), and returns its length, 0 at
/// the end of the data or -1 on a read failure. The record is not
/// NUL-terminated and stays valid until the next read.
int reader_view(reader &r, char *line, const char **rec);

/// Reads a record's quote number the way the C library's atoi does on a
/// 16-bit machine: blanks (space, tab) skipped, one optional sign, the
/// decimal digits up to the first non-digit, 0 when there are none, and the
/// value wrapped to a signed 16-bit number. Reads at most `len` characters.
int16_t quote_number(const char *line, int len);

#endif
