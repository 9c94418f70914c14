// SPDX-License-Identifier: MIT
// Start-up code of a DOS .COM program. DOS loads the file at offset 100h
// of one segment and sets CS, DS, ES and SS to it, with SP near the top.
// The C++ code is 32-bit code run in real mode and addresses everything
// through 32-bit registers in that one segment.

	.code16
	.section .text.start, "ax", @progbits
	.globl _start
_start:
	cld
	// The code reaches the stack through ESP: its high half must be 0.
	movzwl	%sp, %esp
	// DOS does not clear the memory past the file's image.
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	// C++ functions return with a 32-bit ret.
	calll	main
	// Ends the program with main's result as the exit status.
	movb	$0x4c, %ah
	int	$0x21

	// The program needs no executable stack.
	.section .note.GNU-stack, "", @progbits
