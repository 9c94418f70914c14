// SPDX-License-Identifier: MIT
// kwrun: runs a DOS program the way the tests need it, which the DOS shell
// cannot: with a fixed timer tick count, and with its standard output and
// standard error in files.
//
//   KWRUN [-r] [-w BYTES | -e BYTES] TICKS PROGRAM [ARGUMENTS]
//
// TICKS (decimal) is stored as the BIOS's count at 0040:006C and held there
// by masking the timer's interrupt (IRQ0) at the 8259 while the program
// runs. PROGRAM is the program's full name, with its extension; ARGUMENTS
// become its command tail. Its standard output goes to OUT.TXT, its
// standard error to ERR.TXT and its exit status, in decimal, to ST.TXT, all
// in the current directory.
//
// The options break the program's output or input, for its error paths:
//   -r        OUT.TXT is open for reading only, so every write to standard
//             output fails with an error.
//   -w BYTES  standard output takes BYTES bytes, then its writes come back
//             short, as on a full disk.
//   -e BYTES  reads of the files that the program opens give BYTES bytes,
//             then fail.
// For -w and -e, INT 21h is hooked while the program runs (fault.S).
//
// kwrun's own exit status is 0 when the program ran, 1 otherwise; ST.TXT
// then names what went wrong.

#include <stdint.h>

#include "int21.h"

// The program segment prefix, at offset 0 of the segment (see dos.ld).
extern char psp[];

// The INT 21h hook (fault.S): the DOS function it breaks (0 for none) and
// how many bytes it lets through first.
extern "C" {
extern uint8_t fault_call;
extern uint16_t fault_room;
void fault_arm();
void fault_disarm();
}

namespace {

// EXEC's parameter block.
struct __attribute__((packed)) exec_block {
  uint16_t env;  // 0: the child gets a copy of our environment
  uint16_t tail, tail_seg;
  uint16_t fcb1, fcb1_seg;
  uint16_t fcb2, fcb2_seg;
};

uint16_t saved_sp;  // our stack pointer while the child runs
char name[80];      // PROGRAM, NUL-terminated
char tail[128];     // the child's command tail: count, text, CR
exec_block block;

int create(const char *file) { return int21(0x3c00, 0, 0, file); }
void close(int h) { int21(0x3e00, (uint16_t)h, 0, 0); }
int dup(int h) { return int21(0x4500, (uint16_t)h, 0, 0); }
void dup_to(int h, int to) { int21(0x4600, (uint16_t)h, (uint16_t)to, 0); }

void write_str(int h, const char *s) {
  int n = 0;
  while (s[n])
    n++;
  int21(0x4000, (uint16_t)h, (uint16_t)n, s);
}

// Writes `what`, then v in decimal, to ST.TXT.
void report(const char *what, unsigned v) {
  char d[12];
  char *p = d + sizeof d;
  *--p = 0;
  do
    *--p = (char)('0' + v % 10);
  while (v /= 10);
  int h = create("ST.TXT");
  if (h < 0)
    return;
  write_str(h, what);
  write_str(h, p);
  close(h);
}

// Returns the first character at or after p that is not a blank.
const char *skip(const char *p, const char *end) {
  while (p < end && *p == ' ')
    p++;
  return p;
}

// Copies the word at p (up to a blank, at most 79 characters) to `to`, with
// a NUL. Returns where the word ends.
const char *word(const char *p, const char *end, char *to) {
  int n = 0;
  while (p < end && *p != ' ' && n < 79)
    to[n++] = *p++;
  to[n] = 0;
  return p;
}

// Reads the decimal number at p into v. Returns where it ends, or null
// when there are no digits.
const char *number(const char *p, const char *end, uint32_t &v) {
  const char *start = p;
  for (v = 0; p < end && *p >= '0' && *p <= '9'; p++)
    v = v * 10 + (uint32_t)(*p - '0');
  return p > start ? p : nullptr;
}

// Runs the child with 4B00h. DOS 2 keeps no register but CS:IP across
// EXEC, so the stack and data segments and the stack pointer are put back
// here. Returns 0, or -1 - the DOS error code.
int exec() {
  uint16_t seg;
  asm("movw %%cs, %0" : "=r"(seg));
  block.tail = (uint16_t)(uintptr_t)tail;
  block.fcb1 = 0x5c;
  block.fcb2 = 0x6c;
  block.tail_seg = block.fcb1_seg = block.fcb2_seg = seg;
  uint16_t ax = 0x4b00;
  const void *bx = &block, *dx = name;
  bool failed;
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %%sp, %%cs:%[sp]\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bp\n\t"
      "movw %%bp, %%ss\n\t"
      "movzwl %%cs:%[sp], %%esp\n\t"
      "movw %%bp, %%ds\n\t"
      "movw %%bp, %%es\n\t"
      "popl %%ebp"
      : "+a"(ax), "=@ccc"(failed), "+b"(bx), "+d"(dx), [sp] "+m"(saved_sp)
      :
      : "ecx", "esi", "edi", "memory");
  return failed ? -1 - ax : 0;
}

// Stores the tick count and stops the timer's interrupt from changing it.
// Returns the interrupt mask as it was.
uint8_t hold_ticks(uint32_t ticks) {
  uint8_t mask;
  asm volatile(
      "cli\n\t"
      "inb $0x21, %%al\n\t"
      "movb %%al, %0\n\t"
      "orb $1, %%al\n\t"
      "outb %%al, $0x21\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %1, %%fs:0x6c\n\t"
      "sti"
      : "=m"(mask)
      : "r"(ticks)
      : "eax", "memory");
  return mask;
}

void release_ticks(uint8_t mask) {
  asm volatile("cli\n\toutb %0, $0x21\n\tsti" : : "a"(mask) : "memory");
}

}  // namespace

int main() {
  const char *p = psp + 0x81;
  const char *end = p + (unsigned char)psp[0x80];
  const char *usage = "usage: KWRUN [-r] [-w BYTES | -e BYTES] TICKS PROGRAM [ARGUMENTS]";
  bool read_only = false;
  for (p = skip(p, end); end - p >= 2 && p[0] == '-'; p = skip(p, end)) {
    char flag = p[1];
    p = skip(p + 2, end);
    if (flag == 'r') {
      read_only = true;
      continue;
    }
    // -w or -e, one of them, with a count that INT 21h's 16-bit counts hold.
    uint32_t room;
    const char *after = number(p, end, room);
    if ((flag != 'w' && flag != 'e') || fault_call || !after || room > 0xffff) {
      report(usage, 0);
      return 1;
    }
    fault_call = flag == 'w' ? 0x40 : 0x3f;
    fault_room = (uint16_t)room;
    p = after;
  }
  uint32_t ticks;
  p = number(p, end, ticks);
  if (p)
    p = word(skip(p, end), end, name);
  if (!p || !name[0]) {
    report(usage, 0);
    return 1;
  }
  // The rest, from the blank before the first argument, is the child's tail.
  unsigned n = 0;
  while (p < end)
    tail[1 + n++] = *p++;
  tail[0] = (char)n;
  tail[1 + n] = '\r';

  // A .COM program holds all free memory; EXEC needs some of it back. This
  // program keeps its one 64 KiB segment.
  int r = int21(0x4a00, 0x1000, 0, 0);
  if (r < 0) {
    report("cannot shrink memory: error ", (unsigned)(-1 - r));
    return 1;
  }

  int out = create("OUT.TXT");
  if (out >= 0 && read_only) {
    close(out);
    out = int21(0x3d00, 0, 0, "OUT.TXT");
  }
  int err = create("ERR.TXT");
  if (out < 0 || err < 0) {
    report("cannot create the output files", 0);
    return 1;
  }
  int old_out = dup(1), old_err = dup(2);
  dup_to(out, 1);
  dup_to(err, 2);
  close(out);
  close(err);

  if (fault_call)
    fault_arm();
  uint8_t mask = hold_ticks(ticks);
  r = exec();
  release_ticks(mask);
  if (fault_call)
    fault_disarm();

  dup_to(old_out, 1);
  dup_to(old_err, 2);
  close(old_out);
  close(old_err);

  if (r < 0) {
    report("EXEC failed: error ", (unsigned)(-1 - r));
    return 1;
  }
  // 4Dh: AL is the child's exit status, AH how it ended (0: normally).
  unsigned code = (unsigned)int21(0x4d00, 0, 0, 0);
  if (code >> 8) {
    report("ended abnormally: ", code >> 8);
    return 1;
  }
  report("", code & 0xff);
  return 0;
}
