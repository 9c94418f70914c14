// SPDX-License-Identifier: MIT
#include "build.h"

#include <stdio.h>

#include <algorithm>
#include <utility>

#include "run.h"

namespace {

const int tab_stop = 8;

// The attribution's mark and the indent of its further lines.
const std::string attribution = "    -- ";
const std::string attribution_more(attribution.size(), ' ');

struct word {
  std::string text;
  int spacing;  // blanks before it on the output line, when it follows a word
  int line;     // input line it comes from
};

struct paragraph {
  bool attribution;
  bool gap;  // a blank line stood before it
  std::vector<word> words;
};

struct quotation {
  std::string name;
  int line = 0;  // its first line; 0 while none has been read
  std::vector<paragraph> paras;
  bool open = false;  // the last paragraph takes further lines
  bool gap = false;   // a blank line came after the last paragraph
  std::vector<problem> problems;
  size_t bytes = 0;   // input bytes of its lines so far, line ends counted
  bool too_long = false;  // more than quotation_most: its lines are not kept
};

std::string count(long n, const char *what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

struct builder {
  bool crlf;
  build_result res;
  quotation q;

  // After a limit is reached, the quotation that reached it is problems[at],
  // and `later` quotations came after it.
  bool stopped = false;
  size_t at = 0;
  int later = 0;
  std::string why;
  bool cut_after = false;  // a source was cut after that, so later is short

  void file(const source &src);
  void line(const std::string &name, int no, std::string text);
  void leave_long();
  void cut(const std::string &name, int no);
  void end_quotation();
  bool lay_out(std::vector<std::string> &recs);
  void stop(const std::string &what);
  void finish();
};

// Spaces for tabs, a blank for a CR.
std::string expand(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out.append(tab_stop - out.size() % tab_stop, ' ');
    else
      out += c == '\r' ? ' ' : c;
  }
  return out;
}

// Whether a line ends a quotation: "%" and nothing after it but blanks.
bool separator(const std::string &text) {
  return !text.empty() && text[0] == '%' &&
         text.find_first_not_of(" \t\r", 1) == std::string::npos;
}

void builder::file(const source &src) {
  const std::string &text = src.text;
  // Ctrl-Z bytes at the very end of a file are no part of it; in a file
  // that goes on, they are not at its end.
  size_t size = text.size();
  while (!src.cut && size > 0 && text[size - 1] == ctrl_z)
    size--;
  size_t pos = 0;
  int no = 1;
  for (; pos < size; no++) {
    size_t lf = text.find('\n', pos);
    // The piece of a line that a cut leaves is not read.
    if (lf == std::string::npos && src.cut)
      break;
    size_t end = lf == std::string::npos ? size : lf;
    std::string l = text.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r')
      l.pop_back();
    line(src.name, no, l);
    pos = end + 1;
  }
  if (src.cut)
    cut(src.name, no);
  else
    end_quotation();
}

// Drops what q holds once it has passed quotation_most bytes; it stays a
// quotation, with that one problem, up to its end.
void builder::leave_long() {
  q.too_long = true;
  std::vector<paragraph>().swap(q.paras);
  q.open = false;
  q.problems = {{q.name, q.line,
                 "quotation of more than " + count(quotation_most, "byte") +
                     ", the most that one may take (a quotation file holds "
                     "1200 lines of 76 columns); it is left out"}};
}

// The source ends at line `no` because it was cut there.
void builder::cut(const std::string &name, int no) {
  std::string what = "file goes on past " + count(source_most, "byte") +
                     ", the most that is read of one: it is left out from "
                     "here on";
  if (q.line != 0)
    what += ", and so is the quotation from line " + std::to_string(q.line);
  res.problems.push_back({name, no, what});
  if (stopped)
    cut_after = true;
  q = quotation();
}

void builder::line(const std::string &name, int no, std::string text) {
  if (separator(text)) {
    end_quotation();
    return;
  }
  if (q.too_long)
    return;
  bool blank = text.find_first_not_of(" \t\r") == std::string::npos;
  if (q.line == 0 && !blank) {
    q.name = name;
    q.line = no;
  }
  if (q.line != 0) {
    q.bytes += text.size() + 1;
    if (q.bytes > quotation_most) {
      leave_long();
      return;
    }
  }

  size_t z = text.find(ctrl_z);
  text = expand(text);
  if (blank) {
    // A blank line ends the paragraph.
    if (!q.paras.empty())
      q.gap = true;
    q.open = false;
    return;
  }
  text.resize(text.find_last_not_of(' ') + 1);
  if (z != std::string::npos)
    q.problems.push_back({name, no,
                          "Ctrl-Z in column " + std::to_string(z + 1) +
                              " would end the quotation file there; the "
                              "quotation is left out"});

  size_t p = text.find_first_not_of(' ');
  bool attrib = text.compare(p, 2, "--") == 0;
  if (attrib || !q.open) {
    q.paras.push_back(paragraph{attrib, q.gap, {}});
    q.open = true;
    q.gap = false;
    if (attrib)
      p += 2;
  }
  paragraph &para = q.paras.back();
  bool first = true;
  while (p < text.size()) {
    size_t w = text.find_first_not_of(' ', p);
    if (w == std::string::npos)
      break;
    size_t e = text.find(' ', w);
    if (e == std::string::npos)
      e = text.size();
    // Lines are joined with one blank; blanks within a line are kept.
    int spacing = first ? (para.words.empty() ? 0 : 1) : (int)(w - p);
    para.words.push_back({text.substr(w, e - w), spacing, no});
    first = false;
    p = e;
  }
}

// Fills the paragraphs of q into the texts of records. Returns false, with
// the reasons in q.problems, when a word does not fit.
bool builder::lay_out(std::vector<std::string> &recs) {
  bool fits = true;
  for (size_t k = 0; k < q.paras.size(); k++) {
    const paragraph &para = q.paras[k];
    if (para.gap && !para.attribution && k > 0 && !q.paras[k - 1].attribution)
      recs.push_back("");
    const std::string &lead = para.attribution ? attribution : std::string();
    const std::string &more = para.attribution ? attribution_more : std::string();
    const size_t room = text_width - lead.size();
    std::string cur;
    int lines = 0;
    for (const word &w : para.words) {
      if (w.text.size() > room) {
        q.problems.push_back(
            {q.name, w.line,
             "word of " + count((long)w.text.size(), "character") +
                 " does not fit in a line of " + std::to_string(room) +
                 " columns; the quotation is left out"});
        fits = false;
      } else if (cur.empty()) {
        cur = w.text;
      } else if (cur.size() + w.spacing + w.text.size() <= room) {
        cur += std::string(w.spacing, ' ') + w.text;
      } else {
        recs.push_back((lines++ ? more : lead) + cur);
        cur = w.text;
      }
    }
    if (!cur.empty())
      recs.push_back((lines++ ? more : lead) + cur);
    else if (para.attribution && lines == 0)
      recs.push_back(lead.substr(0, lead.size() - 1));
  }
  return fits;
}

void builder::stop(const std::string &what) {
  stopped = true;
  at = res.problems.size();
  res.problems.push_back({q.name, q.line, ""});
  why = what;
}

void builder::end_quotation() {
  if (q.line == 0) {
    q = quotation();
    return;
  }
  if (stopped) {
    later++;
    q = quotation();
    return;
  }
  std::vector<std::string> recs;
  bool fits = lay_out(recs) && q.problems.empty();
  if (!fits) {
    std::stable_sort(q.problems.begin(), q.problems.end(),
                     [](const problem &a, const problem &b) { return a.line < b.line; });
    for (problem &p : q.problems)
      res.problems.push_back(p);
  } else if (res.quotations == quote_count) {
    stop("quotation does not fit: a quotation file holds " +
         std::to_string((int)quote_count) + " quotations at most");
  } else if (res.records + (int)recs.size() > max_records) {
    stop("quotation of " + count((long)recs.size(), "record") +
         " does not fit: " + std::to_string(max_records - res.records) +
         " of the " + std::to_string((int)max_records) + " records " +
         (max_records - res.records == 1 ? "is" : "are") + " left");
  } else {
    char field[16];
    snprintf(field, sizeof field, "%5d ", res.quotations);
    for (const std::string &r : recs) {
      res.out += field;
      res.out += r;
      res.out += crlf ? "\r\n" : "\n";
    }
    res.quotations++;
    res.records += (int)recs.size();
  }
  q = quotation();
}

void builder::finish() {
  if (!stopped)
    return;
  res.problems[at].what =
      why + (later ? "; it and " + std::string(cut_after ? "at least " : "the ") +
                         count(later, "quotation") + " after it are left out"
                   : "; it is left out");
}

}  // namespace

struct build_job::state : builder {};

build_job::build_job(bool crlf) : st(new state) { st->crlf = crlf; }

build_job::~build_job() { delete st; }

void build_job::add(const source &src) { st->file(src); }

build_result build_job::finish() {
  st->finish();
  return std::move(st->res);
}

build_result build(const std::vector<source> &in, bool crlf) {
  build_job job(crlf);
  for (const source &src : in)
    job.add(src);
  return job.finish();
}
