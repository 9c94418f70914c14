#include "io.h"

#include "int21-dos.h"

// The DOS 2.0 handle calls: open 3Dh, read 3Fh, write 40h, close 3Eh.

namespace {

struct dos {
  int handle;  // the open file, or -1
  int error;   // DOS error code of the last failed write, 0 for a short write
};

dos state = {-1, 0};

int do_open(void *ctx, const char *name) {
  dos *d = static_cast<dos *>(ctx);
  if (d->handle >= 0)
    int21(0x3e00, (uint16_t)d->handle, 0, 0);
  // 3Dh, AL = 0: open for reading only.
  d->handle = int21(0x3d00, 0, 0, name);
  return d->handle < 0 ? -1 : 0;
}

int do_read(void *ctx, char *buf, int size) {
  dos *d = static_cast<dos *>(ctx);
  int got = int21(0x3f00, (uint16_t)d->handle, (uint16_t)size, buf);
  return got < 0 ? -1 : got;
}

// Writes size bytes (size > 0) as they stand. DOS writes fewer when the
// disk is full, and that is a failure too. A write of no bytes would cut
// the file short at its position, so there is none.
int put(dos *d, int fd, const char *buf, int size) {
  int put = int21(0x4000, (uint16_t)fd, (uint16_t)size, buf);
  if (put == size)
    return 0;
  d->error = put < 0 ? -1 - put : 0;
  return -1;
}

// Text mode, as the DOS C runtime has it: every LF goes out as CR LF. The
// text between line ends goes out as it stands, each line end as CR LF.
int do_write(void *ctx, int fd, const char *buf, int size) {
  dos *d = static_cast<dos *>(ctx);
  const char *end = buf + size;
  while (buf < end) {
    const char *p = buf;
    while (p < end && *p != '\n')
      p++;
    if (p > buf && put(d, fd, buf, (int)(p - buf)) < 0)
      return -1;
    if (p < end && put(d, fd, "\r\n", 2) < 0)
      return -1;
    buf = p + 1;
  }
  return 0;
}

const char *do_why(void *ctx) {
  int e = static_cast<dos *>(ctx)->error;
  return e == 0 ? "disk full" : e == 5 ? "access denied" : "write error";
}

const sys dos_sys = {do_open, do_read, do_write, do_why, &state};

}  // namespace

const sys &io_sys() { return dos_sys; }
