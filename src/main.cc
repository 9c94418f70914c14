// SPDX-License-Identifier: MIT
// kwquote: prints the quotation that the time of day chooses from the file
// "kwquotes" in the current directory. It takes no arguments.

#include "core/run.h"
#include "platform/clock.h"
#include "platform/io.h"

int main() { return run(io_sys(), clock_ticks()); }
