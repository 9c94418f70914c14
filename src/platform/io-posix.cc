// SPDX-License-Identifier: MIT
#include "io.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

struct posix {
  int fd;         // the open file, or -1
  bool is_stdin;  // fd is standard input, which stays open
  int error;      // errno of the last failed write, 0 for a short write
};

posix state = {-1, false, 0};

int do_open(void *ctx, const char *name) {
  posix *p = static_cast<posix *>(ctx);
  if (p->fd >= 0 && !p->is_stdin)
    close(p->fd);
  p->is_stdin = name[0] == '-' && name[1] == 0;
  p->fd = p->is_stdin ? STDIN_FILENO : open(name, O_RDONLY);
  return p->fd < 0 ? -1 : 0;
}

int do_read(void *ctx, char *buf, int size) {
  posix *p = static_cast<posix *>(ctx);
  for (;;) {
    ssize_t got = read(p->fd, buf, (size_t)size);
    if (got >= 0)
      return (int)got;
    if (errno != EINTR)
      return -1;
  }
}

int do_write(void *ctx, int fd, const char *buf, int size) {
  posix *p = static_cast<posix *>(ctx);
  while (size > 0) {
    ssize_t put = write(fd, buf, (size_t)size);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      p->error = put < 0 ? errno : 0;
      return -1;
    }
    buf += put;
    size -= (int)put;
  }
  return 0;
}

const char *do_write_error(void *ctx) {
  posix *p = static_cast<posix *>(ctx);
  return p->error ? strerror(p->error) : "short write";
}

const sys posix_sys = {do_open, do_read, do_write, do_write_error, &state};

}  // namespace

const sys &io_sys() { return posix_sys; }
