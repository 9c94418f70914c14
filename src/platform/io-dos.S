// SPDX-License-Identifier: MIT
// The DOS 2.0 handle calls behind io-dos.cc: open 3Dh, read 3Fh, write
// 40h, close 3Eh. Written in 16-bit code, which is less than half the size
// of what the compiler makes of the same in 32-bit code with prefixes.
//
// The functions follow the compiler's convention (-mregparm=3): arguments
// in EAX, EDX and ECX, then on the stack above the 4-byte return address;
// the result in EAX; EBX, ESI, EDI and EBP kept; a 32-bit return. Only the
// low halves of the kept registers change here, so pushing those is enough.
// DS holds the program's one segment, so a pointer's low half is its offset.

	.code16

	.data
handle:	.word	-1	// the open file, or -1
error:	.word	0	// DOS error code of the last failed write, 0 for a short one

	.section .rodata.io, "a"
crlf:	.ascii	"\r\n"
full:	.asciz	"disk full"
other:	.asciz	"write error"

	.text

// int dos_open(void *ctx, const char *name)
// Opens name for reading only and makes it the file that dos_read reads;
// the file opened before, if any, is closed. Returns 0, or -1.
	.globl	dos_open
dos_open:
	push	%bx
	mov	handle, %bx
	test	%bx, %bx
	js	1f
	mov	$0x3e, %ah
	int	$0x21
1:	mov	$0x3d00, %ax		// DS:DX = name
	int	$0x21
	jnc	2f
	or	$-1, %ax
2:	mov	%ax, handle
	sar	$15, %ax		// handles are small: -1 or 0
	movswl	%ax, %eax
	pop	%bx
	retl

// int dos_read(void *ctx, char *buf, int size)
// Returns the number of bytes read into buf, 0 at the end, or -1.
	.globl	dos_read
dos_read:
	push	%bx
	mov	handle, %bx
	mov	$0x3f, %ah		// DS:DX = buf, CX = size
	int	$0x21
	movzwl	%ax, %eax
	jnc	1f
	or	$-1, %eax
1:	pop	%bx
	retl

// int dos_write(void *ctx, int fd, const char *buf, int size)
// Writes buf to handle fd in text mode, as the DOS C runtime does: each LF
// goes out as CR LF. The text between line ends goes out as it stands, so
// there is never a write of no bytes, which would cut the file short at its
// position. DOS writes fewer bytes than asked when the disk is full, and
// that is a failure too. Returns 0, or -1.
	.globl	dos_write
dos_write:
	push	%bx
	push	%si
	push	%di
	mov	%dx, %bx		// the handle
	mov	%cx, %si		// the next byte
	addr32 mov 10(%esp), %di	// size, above 3 pushes and the return address
	add	%si, %di		// the end
next:	cmp	%di, %si
	jae	done
	mov	%si, %dx
	cmpb	$10, (%si)
	je	eol
1:	inc	%si			// a run of text up to the next LF
	cmp	%di, %si
	jae	2f
	cmpb	$10, (%si)
	jne	1b
2:	mov	%si, %cx
	sub	%dx, %cx
	jmp	put
eol:	inc	%si
	mov	$crlf, %dx
	mov	$2, %cx
put:	mov	$0x40, %ah		// BX = handle, CX = count, DS:DX = bytes
	int	$0x21
	jc	fail
	cmp	%cx, %ax
	je	next
	xor	%ax, %ax		// fewer written: the disk is full
fail:	mov	%ax, error
	or	$-1, %eax
	jmp	3f
done:	xor	%eax, %eax
3:	pop	%di
	pop	%si
	pop	%bx
	retl

// const char *dos_write_error(void *ctx)
// Names the reason for the last failed write: a short one means a full
// disk; DOS's error codes say too little to be worth more words.
	.globl	dos_write_error
dos_write_error:
	mov	$full, %eax
	cmpw	$0, error
	je	1f
	mov	$other, %eax
1:	retl

	.section .note.GNU-stack, "", @progbits
