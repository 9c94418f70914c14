// SPDX-License-Identifier: MIT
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

/// The records that the printer prints at `ticks`, in order, from the
/// records of a file.
inline std::vector<std::string> model_scan(const std::vector<std::string> &records,
                                           int32_t ticks) {
  int16_t n = (int16_t)(ticks % quote_count);
  std::vector<std::string> printed;
  for (size_t i = 0; i < records.size() && i < (size_t)max_records; i++) {
    int16_t q = model_number(records[i]);
    if (q > n)
      break;
    if (q == n)
      printed.push_back(records[i]);
  }
  return printed;
}

/// How a printed record shows: two spaces and its text, or its line end
/// alone when it is too short to have a text.
inline std::string model_shown(const std::string &rec) {
  if (rec.size() >= 6)
    return "  " + rec.substr(6);
  return rec.back() == '\n' ? "\n" : "";
}

#endif
