// SPDX-License-Identifier: MIT
// kwquote-build: writes a "kwquotes" file on standard output from
// quotations kept in plain text, one after another, separated by "%" lines.

#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "build.h"
#include "input.h"

namespace {

const char prog[] = "kwquote-build";

// Exit statuses.
const int status_ok = 0;
const int status_failed = 1;  // a quotation left out, or a file unusable
const int status_usage = 2;

const char usage[] =
    "usage: kwquote-build [-hq] [--crlf] [FILE...]\n"
    "Writes a \"kwquotes\" file on standard output from quotations in FILEs\n"
    "(standard input when none is named, or for -), separated by lines of\n"
    "\"%\", each with an attribution line starting with \"--\" if it has one.\n"
    "  -h, --help   print this help and exit\n"
    "  -q, --quiet  print no summary, only the problems\n"
    "      --crlf   end lines with CR LF, for DOS\n"
    "Exit status: 0 every quotation written, 1 a quotation left out or a\n"
    "file that cannot be read or written, 2 bad usage.\n";

[[noreturn]] void stdout_failed(int error) {
  fprintf(stderr, "%s: stdout: %s\n", prog, strerror(error));
  exit(status_failed);
}

// Reads the file `arg` into src, up to source_most bytes; one more byte
// tells that it goes on. Returns false, with a message on standard error,
// when it cannot be read.
bool slurp(const char *arg, source &src) {
  input in;
  sys s = input_sys(in);
  src.name = input_name(arg);
  bool ok = s.open(s.ctx, arg) == 0;
  char buf[65536];
  int got = 0;
  while (ok && src.text.size() <= source_most) {
    size_t room = source_most + 1 - src.text.size();
    got = s.read(s.ctx, buf, room < sizeof buf ? (int)room : (int)sizeof buf);
    if (got <= 0)
      break;
    src.text.append(buf, (size_t)got);
  }
  if (ok && src.text.size() > source_most) {
    src.text.resize(source_most);
    src.cut = true;
  }
  if (!ok || got < 0) {
    fprintf(stderr, "%s: %s: %s%s\n", prog, src.name.c_str(),
            ok ? "can't read: " : "", input_why(in));
    ok = false;
  }
  input_close(in);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  enum { opt_crlf = 256 };
  static const option longs[] = {
      {"help", no_argument, nullptr, 'h'},
      {"quiet", no_argument, nullptr, 'q'},
      {"crlf", no_argument, nullptr, opt_crlf},
      {nullptr, 0, nullptr, 0},
  };
  bool quiet = false, crlf = false;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, "hq", longs, nullptr)) != -1;) {
    if (c == 'h') {
      if (fputs(usage, stdout) < 0 || fflush(stdout) != 0)
        stdout_failed(errno);
      return status_ok;
    }
    if (c == 'q') {
      quiet = true;
    } else if (c == opt_crlf) {
      crlf = true;
    } else {
      // Unknown long options leave optopt at 0; a known one with a value
      // it does not take leaves its letter.
      if (optopt == 0)
        fprintf(stderr, "%s: unknown option %s\n", prog, argv[optind - 1]);
      else if (optopt != 'h' && optopt != 'q' && optopt != opt_crlf)
        fprintf(stderr, "%s: unknown option -%c\n", prog, optopt);
      else
        fprintf(stderr, "%s: bad option %s\n", prog, argv[optind - 1]);
      fputs(usage, stderr);
      return status_usage;
    }
  }

  // One file at a time, so that only one is held.
  int status = status_ok;
  build_job job(crlf);
  std::vector<const char *> args(argv + optind, argv + argc);
  if (args.empty())
    args.push_back("-");
  for (const char *arg : args) {
    source src;
    if (slurp(arg, src))
      job.add(src);
    else
      status = status_failed;
  }

  build_result res = job.finish();
  for (const problem &p : res.problems)
    fprintf(stderr, "%s:%d: error: %s\n", p.name.c_str(), p.line, p.what.c_str());
  if (!res.problems.empty())
    status = status_failed;
  if (!quiet)
    fprintf(stderr, "%s: %d quotation%s in %d record%s\n", prog, res.quotations,
            res.quotations == 1 ? "" : "s", res.records,
            res.records == 1 ? "" : "s");

  if (fwrite(res.out.data(), 1, res.out.size(), stdout) != res.out.size() ||
      fflush(stdout) != 0)
    stdout_failed(errno);
  if (fclose(stdout) != 0)
    stdout_failed(errno);
  return status;
}
