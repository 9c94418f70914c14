// SPDX-License-Identifier: MIT
#include "input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

input &in_of(void *ctx) { return *static_cast<input *>(ctx); }

bool is_stdin(const char *name) { return name[0] == '-' && name[1] == 0; }

int do_open(void *ctx, const char *name) {
  input &in = in_of(ctx);
  input_close(in);
  in.fd = is_stdin(name) ? 0 : open(name, O_RDONLY);
  if (in.fd < 0)
    in.error = errno;
  return in.fd < 0 ? -1 : 0;
}

int do_read(void *ctx, char *buf, int size) {
  input &in = in_of(ctx);
  for (;;) {
    ssize_t got = read(in.fd, buf, (size_t)size);
    if (got >= 0)
      return (int)got;
    if (errno != EINTR) {
      in.error = errno;
      return -1;
    }
  }
}

int do_write(void *ctx, int fd, const char *buf, int size) {
  input &in = in_of(ctx);
  while (size > 0) {
    ssize_t put = write(fd, buf, (size_t)size);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      in.error = put < 0 ? errno : EIO;
      return -1;
    }
    buf += put;
    size -= (int)put;
  }
  return 0;
}

const char *do_why(void *ctx) { return input_why(in_of(ctx)); }

}  // namespace

sys input_sys(input &in) {
  in.fd = -1;
  in.error = 0;
  return sys{do_open, do_read, do_write, do_why, &in};
}

void input_close(input &in) {
  if (in.fd > 0)
    close(in.fd);
  in.fd = -1;
}

const char *input_why(const input &in) {
  return in.error ? strerror(in.error) : "unknown error";
}

const char *input_name(const char *arg) {
  return is_stdin(arg) ? "(standard input)" : arg;
}
