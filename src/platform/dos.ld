/* SPDX-License-Identifier: MIT */
/* A DOS .COM image: one segment, loaded at offset 100h, entry first. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Bytes kept free for the stack below SP = FFFEh. */
stack_size = 0x4000;

/* Code and data lie in one segment; the ELF file keeps them apart only to
   say which is which. */
PHDRS
{
  text PT_LOAD FLAGS(5);
  data PT_LOAD FLAGS(6);
}

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) } :text
  .rodata : { *(.rodata .rodata.*) } :text
  .data : { *(.data .data.*) } :data
  /* Static constructors are never called: there must be none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) } :data
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*)
  }
}

/* The program segment prefix, in front of the image. */
psp = 0;

ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")
ASSERT(__bss_end <= 0xfffe - stack_size, "the program leaves too little stack")
