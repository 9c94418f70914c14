// SPDX-License-Identifier: MIT
// The shipped collection, read through the program's own run: every tick
// prints a quotation, and every record of the file reaches the screen.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"
#include "test_sys.h"

namespace {

std::string slurp(const char *path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);)
    v.push_back(l);
  return v;
}

TEST(Collection, EveryTickPrintsAQuotation) {
  const std::string file = slurp(KWQUOTE_COLLECTION);
  ASSERT_FALSE(file.empty());
  ASSERT_EQ('\n', file.back());
  const std::vector<std::string> records = lines_of(file);
  EXPECT_LE(records.size(), (size_t)max_records);

  // The layout: "%5d " and a text of printable ASCII.
  for (size_t i = 0; i < records.size(); i++) {
    const std::string &r = records[i];
    ASSERT_GT(r.size(), 6u) << "line " << i + 1;
    char field[8];
    snprintf(field, sizeof field, "%5d ", atoi(r.c_str()));
    EXPECT_EQ(field, r.substr(0, 6)) << "line " << i + 1;
    for (unsigned char c : r)
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "line " << i + 1 << ": byte " << (int)c;
  }

  size_t printed = 0;
  std::set<std::string> seen;
  for (int n = 0; n < quote_count; n++) {
    test_io io;
    io.file = file;
    ASSERT_EQ(0, run(test_sys(io), n));
    const std::string &out = io.out;
    ASSERT_GE(out.size(), 2u);
    ASSERT_EQ("\n", out.substr(0, 1));
    ASSERT_EQ("\n\n", out.substr(out.size() - 2)) << n;
    const std::vector<std::string> lines = lines_of(out.substr(1, out.size() - 2));
    // Text and attribution, three lines at most.
    ASSERT_GE(lines.size(), 2u) << "quote " << n;
    EXPECT_LE(lines.size(), 3u) << "quote " << n;
    for (const std::string &l : lines)
      EXPECT_LE(l.size(), 78u) << "quote " << n << ": " << l;
    EXPECT_EQ("      -- ", lines.back().substr(0, 9)) << "quote " << n;
    std::string text;
    for (size_t i = 0; i + 1 < lines.size(); i++)
      text += lines[i];
    EXPECT_TRUE(seen.insert(text).second) << "quote " << n << " twice: " << text;
    printed += lines.size();
  }
  // Every record was printed for exactly one tick: none lies behind a
  // greater number or beyond the last record read.
  EXPECT_EQ(records.size(), printed);
}

}  // namespace
