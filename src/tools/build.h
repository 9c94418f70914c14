// SPDX-License-Identifier: MIT
// The work of kwquote-build: turns quotations in the plain form that people
// keep them in (quotations separated by lines of "%", an attribution on a
// line that starts with "--") into a quotation file for the printer.

#ifndef KWQUOTE_BUILD_H
#define KWQUOTE_BUILD_H

#include <string>
#include <vector>

/// Widest text of a record: the printer indents it by two spaces, and the
/// printed line should fit in 78 columns.
enum { text_width = 76 };

/// Bytes of a file that are read at most: many times what the text of 400
/// quotations takes, and an endless input ends there.
enum { source_most = 4 << 20 };

/// Bytes of input that a quotation may take, its line ends and blank lines
/// counted: the whole quotation file holds less text (1200 lines of 76
/// columns), so none that fits comes near it.
enum { quotation_most = 128 << 10 };

/// One input file and its bytes.
struct source {
  std::string name;  // as messages name it
  std::string text;  // its bytes, or the first source_most of them
  bool cut = false;  // the file goes on behind text
};

/// A quotation left out of the output, and why.
struct problem {
  std::string name;  // the source it comes from
  int line;          // the line of that source, from 1
  std::string what;  // a sentence without a line end
};

/// What a build gives.
struct build_result {
  std::string out;                // the quotation file
  std::vector<problem> problems;  // in the order of the input
  int quotations = 0;             // quotations written
  int records = 0;                // records written
};

/// Reads the quotations of `in`, one source after the other, and writes each
/// one that fits as records of the printer, numbered from 0 in order: the
/// number field "%5d ", then a line of text of at most text_width columns,
/// then CR LF when `crlf` is set, else LF.
///
/// The input: lines end in LF or CR LF, and Ctrl-Z bytes at the very end of
/// a source are ignored. A line that holds only "%" (and blanks) ends a
/// quotation, and so does the end of a source. Tabs are expanded to the next
/// multiple of 8 columns, and any other CR counts as a blank. The lines of a
/// quotation are joined and filled again at word boundaries, keeping the
/// spacing within an input line; a blank line starts a new paragraph, kept
/// apart by an empty line. A line that starts with "--" starts the
/// attribution, which is written as "    -- " and its words, its further
/// lines indented below them; lines after it up to a blank line belong to it.
///
/// A quotation with a word that cannot fit in a line, with a Ctrl-Z, or of
/// more than quotation_most bytes is left out and reported; of the last, no
/// more than quotation_most bytes are kept. The output holds at most 400
/// quotations and 1200 records: the first quotation that would pass either
/// limit is reported, and it and every quotation after it are left out. A
/// source that is cut is reported at the line where it is cut, and the
/// quotation that goes on there is left out.
build_result build(const std::vector<source> &in, bool crlf);

/// The same build, given the sources one at a time, so that only one of
/// them needs to be held at once.
class build_job {
 public:
  /// Starts a build that writes CR LF line ends when `crlf` is set.
  explicit build_job(bool crlf);
  ~build_job();
  build_job(const build_job &) = delete;
  build_job &operator=(const build_job &) = delete;

  /// Reads the quotations of `src`, after those of the sources before it.
  void add(const source &src);

  /// Ends the build and returns what it gives; add is not called again.
  build_result finish();

 private:
  struct state;
  state *st;
};

#endif
