// A plain model of the printer for the fuzz targets, written the simplest
// way, byte by byte, to hold the core against.

#ifndef KWQUOTE_FUZZ_MODEL_H
#define KWQUOTE_FUZZ_MODEL_H

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "reader.h"
#include "run.h"

/// The quote number of a record, as atoi reads it on a 16-bit machine.
inline int16_t model_number(const std::string &rec) {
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

/// Every record of the file: the text-mode stream (CR LF read as LF, the
/// data ended by a Ctrl-Z) cut after each LF and every 255 characters.
inline std::vector<std::string> model_records(const std::string &file) {
  std::string text;
  for (size_t i = 0; i < file.size() && file[i] != 0x1a; i++)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
      text += file[i];
  std::vector<std::string> records;
  for (size_t pos = 0; pos < text.size();) {
    size_t lf = text.find('\n', pos);
    size_t len = (lf == std::string::npos ? text.size() : lf + 1) - pos;
    if (len > line_size - 1)
      len = line_size - 1;
    records.push_back(text.substr(pos, len));
    pos += len;
  }
  return records;
}

/// What the printer writes at `ticks`. `printed` gets the number of records
/// printed. Aborts when a printed text does not stand in the file.
inline std::string model_output(const std::string &file, int32_t ticks,
                                int *printed) {
  std::vector<std::string> records = model_records(file);
  int16_t n = (int16_t)(ticks % quotes);
  std::string out = "\n";
  *printed = 0;
  for (size_t i = 0; i < records.size() && i < (size_t)max_records; i++) {
    const std::string &rec = records[i];
    int16_t q = model_number(rec);
    if (q > n)
      break;
    if (q < n)
      continue;
    ++*printed;
    if (rec.size() >= 6) {
      std::string text = rec.substr(6);
      // The text stands in the file as it is, but for a CR before its LF.
      std::string bare = text;
      if (!bare.empty() && bare.back() == '\n')
        bare.pop_back();
      if (file.find(bare) == std::string::npos)
        abort();
      out += "  " + text;
    } else if (rec.back() == '\n') {
      out += "\n";
    }
  }
  return out + "\n";
}

#endif
