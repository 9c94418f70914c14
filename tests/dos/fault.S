// SPDX-License-Identifier: MIT
// kwrun's handler of INT 21h, in place while the program under test runs,
// to give it the failures that DOSBox never gives: a full disk behind
// standard output and a read of a file that fails part-way. Every other
// call goes on to DOS unchanged.
//
// fault_call is the DOS function to break: 40h, writes to handle 1, or
// 3Fh, reads of the files that the program opened itself (handles from 5
// up; 0 to 4 are the standard ones). Those calls pass until fault_room
// bytes have gone through; a call that would go past it is cut to what is
// left, and once nothing is left, a write reports 0 bytes written and a
// read fails with the carry flag set and error 1Eh (read fault).
//
// The handler runs on the program's stack with the program's DS and ES;
// its own variables are reached through CS, which is kwrun's one segment.
// The functions follow the compiler's convention (see io-dos.S).

	.code16

	.data
	.globl	fault_call, fault_room
fault_call:	.byte	0	// the function to break, or 0 for none
	.balign	2
fault_room:	.word	0	// bytes that still go through
dos:		.long	0	// DOS's own handler: offset, then segment

	.text

hook:
	cmpb	%cs:fault_call, %ah
	jne	chain
	cmp	$0x40, %ah
	jne	1f
	cmp	$1, %bx			// a write: to handle 1 only
	jne	chain
	jmp	limit
1:	cmp	$5, %bx			// a read: of a file, not a standard handle
	jae	limit
chain:	ljmp	*%cs:dos

limit:	sti				// INT turned interrupts off
	push	%cx
	cmp	%cs:fault_room, %cx
	jbe	2f
	mov	%cs:fault_room, %cx
2:	jcxz	spent
	pushf				// DOS returns with IRET
	lcall	*%cs:dos
	jc	3f
	sub	%ax, %cs:fault_room	// never below 0, so CF stays clear
3:	pop	%cx
	lret	$2			// with CF as it is now, not the caller's
spent:	pop	%cx
	cmp	$0x3f, %ah
	je	4f
	xor	%ax, %ax		// nothing written, no error: CF clear
	lret	$2
4:	mov	$0x1e, %ax
	stc
	lret	$2

// void fault_arm(void)
// Keeps DOS's handler of INT 21h and puts the hook in its place.
	.globl	fault_arm
fault_arm:
	push	%bx
	push	%es
	mov	$0x3521, %ax		// ES:BX = the handler
	int	$0x21
	mov	%bx, dos
	mov	%es, dos+2
	pop	%es
	mov	$0x2521, %ax		// DS:DX = the new one
	mov	$hook, %dx
	int	$0x21
	pop	%bx
	retl

// void fault_disarm(void)
// Gives INT 21h back to DOS's handler.
	.globl	fault_disarm
fault_disarm:
	push	%ds
	lds	dos, %dx
	mov	$0x2521, %ax
	int	$0x21
	pop	%ds
	retl

	.section .note.GNU-stack, "", @progbits
