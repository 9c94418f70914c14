// SPDX-License-Identifier: MIT
// The work of kwquote-build: turns quotations in the plain form that people
// keep them in (quotations separated by lines of "%", an attribution on a
// line that starts with "--") into a quotation file for the printer.

#ifndef KWQUOTE_BUILD_H
#define KWQUOTE_BUILD_H

#include <string>
#include <vector>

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

/// How the records are written.
struct build_options {
  bool crlf = false;  // end them with CR LF, else LF
  bool fill = false;  // join the lines of a paragraph and fill them again,
                      // else keep each line as a line
};

/// A quotation left out of the output, or a part of a file that was not
/// read, and why.
struct problem {
  std::string name;  // the source it comes from
  int line;          // the line of that source, from 1
  std::string what;  // a sentence without a line end
};

/// The quotation file built so far, and what was left out of it.
struct build_result {
  std::string out;                // the quotation file
  std::vector<problem> problems;  // in the order of the input
  int quotations = 0;             // quotations written
  int records = 0;                // records written
  int left_out = 0;               // quotations left out
  bool full = false;              // a quotation passed a limit of the file,
                                  // so it and every later one are left out
};

/// Reads the quotations of `src` and adds each one that fits to `res` as
/// records of the printer, numbered on from the quotations that `res`
/// holds (from 0 in a new build_result): the number field "%5d ", then a
/// line of text of at most 76 columns, then CR LF when opt.crlf is set,
/// else LF. Call it once for each source, in order.
///
/// The input: lines end in LF or CR LF, and Ctrl-Z bytes at the very end of
/// a source are ignored. A line that holds only "%" (and blanks) ends a
/// quotation, and so does the end of a source. Tabs are expanded to the next
/// multiple of 8 columns, any other CR counts as a blank, and blanks at the
/// end of a line are dropped.
///
/// Each line of a quotation is written as a line of its own, with its
/// indentation and its inner blanks; one that is wider than 76 columns is
/// wrapped at word boundaries, and its further lines keep its indentation.
/// With opt.fill, the lines of a paragraph are joined instead, and filled
/// again at word boundaries, keeping the spacing within an input line. A
/// blank line starts a new paragraph, kept apart by an empty line. A line
/// that starts with "--" starts the attribution, which is written as
/// "    -- " and its words, its further lines indented below them; lines
/// after it up to a blank line belong to it.
///
/// A quotation with a word that cannot fit in a line, with a Ctrl-Z, or of
/// more than quotation_most bytes is left out and reported; of the last, no
/// more than quotation_most bytes are kept. The output holds at most 400
/// quotations and 1200 records: the first quotation that would pass either
/// limit is reported, and it and every quotation after it are left out. A
/// source that is cut is reported at the line where it is cut, and the
/// quotation that goes on there is left out. res.left_out counts every
/// quotation left out.
void build(const source &src, const build_options &opt, build_result &res);

#endif
