@{{BLOCK(filled)
@	filled, 16x16@4, 
@	+ palette 16 entries, uncompressed
@	+ 2 tiles not compressed
@	+ regular map (flat), not compressed, 2x2 
@}}BLOCK(filled)

	.section .rodata
	.balign	4
	.global filledTiles		@ 64 unsigned chars
	.type filledTiles, %object
filledTiles:
	.space 32
	.fill 4, 8, 0x11111111
	.size filledTiles, .-filledTiles
	.p2align 2
filledMap:	.hword 0x0000,0x0001
	.short 0x0401 /* a cell */
	.zero 2
filledPal:
	.quad 0x7FFF001F
	.fill 12, 2, 0x03E0
	.skip 0, 1
filledExtra:
	.incbin "other.bin"
