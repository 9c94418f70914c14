// SPDX-License-Identifier: MIT
#include "tool.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *file_name(const char *arg) {
  return arg[0] == '-' && arg[1] == 0 ? "(standard input)" : arg;
}

void file_failed(const tool &t, const char *name, bool reading) {
  int error = errno;
  fprintf(stderr, "%s: %s: %s%s\n", t.name, name, reading ? "can't read: " : "",
          strerror(error));
}

void option_error(const tool &t, char **argv) {
  // An unknown long option leaves optopt at 0; a known option with a value
  // that it does not take leaves its own value there.
  bool known = false;
  for (const option *o = t.longs; o->name; o++)
    known = known || o->val == optopt;
  if (optopt == 0)
    fprintf(stderr, "%s: unknown option %s\n", t.name, argv[optind - 1]);
  else if (!known)
    fprintf(stderr, "%s: unknown option -%c\n", t.name, optopt);
  else
    fprintf(stderr, "%s: bad option %s\n", t.name, argv[optind - 1]);
  fputs(t.usage, stderr);
}

void print_usage(const tool &t) {
  fputs(t.usage, stdout);
  close_stdout(t);
}

void print_version(const tool &t) {
  // The version is the project's, given by the build.
  printf("%s %s\n", t.name, KWQUOTE_VERSION);
  close_stdout(t);
}

void stdout_failed(const tool &t, int error) {
  fprintf(stderr, "%s: stdout: %s\n", t.name, strerror(error));
  exit(t.stdout_status);
}

void close_stdout(const tool &t) {
  // A failed write leaves the stream's error flag, and errno its reason.
  if (fflush(stdout) != 0 || ferror(stdout))
    stdout_failed(t, errno ? errno : EIO);
  if (fclose(stdout) != 0)
    stdout_failed(t, errno);
}
