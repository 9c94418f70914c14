// SPDX-License-Identifier: MIT
// Files for the tools, through the core's sys: a named file or standard
// input, with the reason of a failure kept for the message.

#ifndef KWQUOTE_INPUT_H
#define KWQUOTE_INPUT_H

#include "sys.h"

/// The state behind an input sys.
struct input {
  int fd;     // the open file, or -1
  int error;  // errno of the last failed open, read or write
};

/// Returns a sys on `in`: open takes a path, or "-" for standard input, and
/// closes the file opened before; read reads the open file; write writes
/// to standard output or standard error.
sys input_sys(input &in);

/// Closes the file that `in` has open, unless it is standard input.
void input_close(input &in);

/// Names the reason of the last failure on `in` in a few words.
const char *input_why(const input &in);

/// The name that messages give the file `arg`: "(standard input)" for "-".
const char *input_name(const char *arg);

#endif
