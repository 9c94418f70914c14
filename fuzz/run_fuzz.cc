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

#include "reader.h"
#include "run.h"
#include "test_sys.h"

namespace {

// The quote number of a record, read the simplest way.
int16_t number_of(const std::string &rec) {
  size_t k = 0;
  while (k < rec.size() && (rec[k] == ' ' || rec[k] == '\t'))
    k++;
  bool minus = k < rec.size() && rec[k] == '-';
  if (k < rec.size() && (rec[k] == '-' || rec[k] == '+'))
    k++;
  long v = 0;
  for (; k < rec.size() && rec[k] >= '0' && rec[k] <= '9'; k++)
    v = (v * 10 + (rec[k] - '0')) % 65536;
  if (minus)
    v = (65536 - v) % 65536;
  return (int16_t)(v >= 32768 ? v - 65536 : v);
}

// What the program prints, worked out byte by byte: the text-mode stream,
// cut into records, scanned. `pieces` gets each record printed.
std::string model(const std::string &file, int32_t ticks, int *pieces) {
  std::string text;
  for (size_t i = 0; i < file.size() && file[i] != 0x1a; i++)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
      text += file[i];

  int16_t n = (int16_t)(ticks % quotes);
  std::string out = "\n";
  *pieces = 0;
  size_t pos = 0;
  for (int i = 0; i < max_records && pos < text.size(); i++) {
    size_t lf = text.find('\n', pos);
    size_t len = (lf == std::string::npos ? text.size() : lf + 1) - pos;
    if (len > line_size - 1)
      len = line_size - 1;
    std::string rec = text.substr(pos, len);
    pos += len;
    int16_t q = number_of(rec);
    if (q > n)
      break;
    if (q < n)
      continue;
    ++*pieces;
    if (rec.size() >= 6) {
      std::string text = rec.substr(6);
      // The text stands in the file as it is, but for a CR before its LF.
      std::string bare = text;
      if (!bare.empty() && bare.back() == '\n')
        bare.pop_back();
      if (file.find(bare) == std::string::npos)
        abort();
      out += "  " + text;
    }
    else if (rec.back() == '\n')
      out += "\n";
  }
  return out + "\n";
}

}  // namespace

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
  // Every record printed is two spaces and bytes of the file: the model
  // builds the output from nothing else, and the run must agree with it.
  int pieces;
  if (out != model(io.file, ticks, &pieces) || pieces > max_records)
    abort();
  return 0;
}
