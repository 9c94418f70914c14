// SPDX-License-Identifier: MIT
// Fuzzes the whole run: random quotation file bytes, a random tick count
// and random sizes of the platform's reads. Besides the sanitizers' checks,
// every output is held against the bounds the program promises and against
// a plain model of it.
//
// Input: 4 bytes of tick count, 1 byte of read size, then the file.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "model.h"
#include "reader.h"
#include "run.h"
#include "test_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5)
    return 0;
  int32_t ticks = (int32_t)((uint32_t)data[0] | (uint32_t)data[1] << 8 |
                            (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24);
  test_io io;
  io.chunk = data[4] % 2 ? data[4] / 2 : 0;  // odd: reads of at most 127 bytes
  io.file.assign((const char *)data + 5, size - 5);

  int status = run(test_sys(io), ticks);
  const std::string &out = io.out;

  // The in-memory platform never fails, so neither does the run.
  if (status != 0 || !io.err.empty())
    abort();
  // The framing line ends stand first and last.
  if (out.size() < 2 || out.front() != '\n' || out.back() != '\n')
    abort();
  // At most 1200 records of 255 characters are taken; with CR LF pairs and
  // one buffer read ahead, that bounds what is read of the file.
  if (io.pos > (long)max_records * line_size + inbuf_size)
    abort();
  // No more than the framing and 1200 indented records come out.
  if (out.size() > 2 + (size_t)max_records * (2 + line_size - 1))
    abort();
  // Every record printed is two spaces and bytes of the file (but for a CR
  // before its LF): the model builds the output from nothing else, and the
  // run must agree with it.
  std::vector<std::string> printed = model_scan(model_records(io.file), ticks);
  std::string want = "\n";
  for (const std::string &rec : printed) {
    std::string bare = rec.size() > 6 ? rec.substr(6) : "";
    if (!bare.empty() && bare.back() == '\n')
      bare.pop_back();
    if (io.file.find(bare) == std::string::npos)
      abort();
    want += model_shown(rec);
  }
  if (out != want + "\n" || printed.size() > (size_t)max_records)
    abort();
  return 0;
}
