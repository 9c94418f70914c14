// SPDX-License-Identifier: MIT
#include "io.h"

// The DOS calls themselves are in io-dos.S.
extern "C" {
int dos_open(void *ctx, const char *name);
int dos_read(void *ctx, char *buf, int size);
int dos_write(void *ctx, int fd, const char *buf, int size);
const char *dos_write_error(void *ctx);
}

namespace {

const sys dos_sys = {dos_open, dos_read, dos_write, dos_write_error, nullptr};

}  // namespace

const sys &io_sys() { return dos_sys; }
