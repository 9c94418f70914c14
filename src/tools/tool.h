// SPDX-License-Identifier: MIT
// What the mains of kwquote-check and kwquote-build share: the name that
// their messages give a file, their messages about options, and the check
// of standard output.

#ifndef KWQUOTE_TOOL_H
#define KWQUOTE_TOOL_H

#include <getopt.h>

/// getopt_long's value for --version, which every tool takes. A tool's own
/// long options without a letter take the values after it.
enum { opt_version = 256 };

/// What the messages of a tool say of it.
struct tool {
  const char *name;      // the program's name, at the head of its messages
  const char *usage;     // its usage text, each line ending in LF
  const option *longs;   // its options, as getopt_long takes them
  int stdout_status;     // its exit status when standard output fails
};

/// The name that messages give the file argument `arg`: "(standard input)"
/// for "-", else `arg` itself.
const char *file_name(const char *arg);

/// Reports on standard error that the file `name` (as messages name it)
/// could not be opened, or read when `reading`, for the reason that the
/// platform's failed call left in errno.
void file_failed(const tool &t, const char *name, bool reading);

/// Reports the option that getopt_long (run with opterr at 0) has just
/// refused by returning '?': unknown, or given a value that it does not
/// take. The usage follows, all on standard error.
void option_error(const tool &t, char **argv);

/// Prints the usage on standard output and closes it, as close_stdout does.
void print_usage(const tool &t);

/// Prints the tool's name and version, as in "kwquote-check 1.0.0", on
/// standard output and closes it, as close_stdout does.
void print_version(const tool &t);

/// Reports on standard error that standard output cannot be written, for
/// the reason `error` (an errno value), and exits with t.stdout_status.
[[noreturn]] void stdout_failed(const tool &t, int error);

/// Writes out what standard output holds and closes it; calls
/// stdout_failed when that fails or when a write to it has failed before.
void close_stdout(const tool &t);

#endif
