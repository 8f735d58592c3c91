@{{BLOCK(brin)

@=======================================================================
@
@	brin, 16x16@4, 
@	+ palette 16 entries, not compressed
@	+ 2 tiles not compressed
@	+ regular map (flat), not compressed, 2x2 
@	Total size: 32 + 64 + 8 = 104
@
@=======================================================================

	.section .rodata
	.align	2
	.global brinTiles		@ 64 unsigned chars
	.hidden brinTiles
brinTiles:
	.word 0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000
	.word 0x11111111,0x11111111,0x11111111,0x11111111,0x11111111,0x11111111,0x11111111,0x22222222

	.section .rodata
	.align	2
	.global brinMap		@ 8 unsigned chars
	.hidden brinMap
brinMap:
	.hword 0x0000,0x0001,0x0401,0x0000

	.section .rodata
	.align	2
	.global brinPal		@ 32 unsigned chars
	.hidden brinPal
brinPal:
	.hword 0x0000,0x001F,0x03E0,0x7C00,0x0000,0x0000,0x0000,0x0000
	.hword 0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000

@}}BLOCK(brin)
