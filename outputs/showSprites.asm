; The program a ROM image made by tileview --rom --sprite runs: it copies the sheet's tiles and
; palettes into video memory and shows one frame of the sheet as sprites over the backdrop, or
; over the background whose tiles, palettes and 32 x 32 cells the image holds beside them; the
; X pad moves the sprite a pixel a press (every frame when held), A shows the next frame and B
; the one before, each entry copied from the frame table with the sprite's position added.
;
; tileview places these bytes 4 KiB below the end of the image (segment 0xFF00) and fills the
; parameter block at their start; docs/rom-image.md says where every part of the image lives.

bits 16
cpu 186
org 0

; Parameter block, filled in by tileview (fixed offsets: outputs/spriteRom.cpp writes them).
tilesSegment:   dw 0        ; 0x00: 32 KiB of tiles 0-1023, the sheet's from its tile base
paletteSegment: dw 0        ; 0x02: 512 bytes, 16 palettes, the sheet's from its palette base
tableSegment:   dw 0        ; 0x04: the frame table, as tileconv --sprite writes it
runsSegment:    dw 0        ; 0x06: frame by frame: the sheet's tiles, each frame's run of them
frameCount:     dw 0        ; 0x08: frames in the table, 1-65535
runs:           dw 0        ; 0x0A: 1 when each frame's run is copied to the slot before it shows
slotAddress:    dw 0        ; 0x0C: RAM address of the tile base, 0x4000 + 32 x base
displayMode:    dw 0        ; 0x0E: port 0x60, 0xE0 for packed tiles or 0xC0 for planar ones
backdrop:       dw 0        ; 0x10: port 0x01, colour 0 of the sheet's first palette
startX:         dw 0        ; 0x12: the sprite's first place on the screen, in pixels
startY:         dw 0        ; 0x14
planeSegment:   dw 0        ; 0x16: 2 KiB, screen 1's 32 x 32 cells
screens:        dw 0        ; 0x18: port 0x00, 4 for sprites alone or 5 with screen 1

    times 0x20 - ($ - $$) db 0

; Internal RAM (segment 0).
spriteTable equ 0x0E00      ; port 0x04 = 0x07: (0x07 & 0x3F) << 9
tileBase    equ 0x4000
paletteBase equ 0xFE00
planeBase   equ 0x1800      ; screen 1: 32 x 32 entries of 2 bytes
shownFrame  equ 0x0400      ; the frame shown
spriteX     equ 0x0402      ; the sprite's top-left corner, modulo 256 as the console reads it
spriteY     equ 0x0403
heldKeys    equ 0x0404      ; keys held at the last frame
repeatWait  equ 0x0406      ; frames until a held key moves again

firstRepeat equ 19          ; frames (75.47 a second) before a held key repeats: 1/4 s
nextRepeat  equ 1           ; then every frame

; Keys as readPad gives them: the X pad held horizontally (port 0xB5, row 0x20, keyUp to
; keyLeft), then A and B (row 0x40, bits 2 and 3) moved up to bits 4 and 5.
%include "console.inc"
keyA        equ 16
keyB        equ 32

start:
    startConsole spriteTable ; the stack grows down from below the sprite table
    mov ds, [cs:planeSegment]
    xor si, si
    mov di, planeBase
    mov cx, 32 * 32
    rep movsw
    xor ax, ax
    mov ds, ax
    mov al, planeBase >> 11
    out 0x07, al            ; screen 1 map at planeBase
    xor al, al
    out 0x10, al            ; scroll x
    out 0x11, al            ; scroll y

    mov word [shownFrame], 0
    mov al, [cs:startX]
    mov [spriteX], al
    mov al, [cs:startY]
    mov [spriteY], al
    mov word [heldKeys], 0
    mov word [repeatWait], 0
    call showFrame
    mov al, spriteTable >> 9
    out 0x04, al            ; the sprite table
    xor al, al
    out 0x05, al            ; from its first entry
    mov al, [cs:backdrop]
    out 0x01, al            ; backdrop: palette * 16 + colour
    mov al, [cs:screens]
    out 0x00, al            ; sprites on, and screen 1 when the image holds a background

    frameLoop moveAndShow

; Moves the sprite or steps the frame for the keys in al, and shows it so.
moveAndShow:
    call moveSprite
    call showFrame
    ret

; al: the keys held (1 = held).
readPad:
    mov al, 0x40
    out 0xB5, al
    times 8 nop             ; let the row settle
    in al, 0xB5
    and al, 0x0C
    shl al, 2
    mov ah, al
    mov al, 0x20
    out 0xB5, al
    times 8 nop
    in al, 0xB5
    and al, 0x0F
    or al, ah
    ret

; Moves the sprite a pixel for each X pad key in al; A and B step the frame, round the sheet.
moveSprite:
    test al, keyRight
    jz .notRight
    inc byte [spriteX]
.notRight:
    test al, keyLeft
    jz .notLeft
    dec byte [spriteX]
.notLeft:
    test al, keyDown
    jz .notDown
    inc byte [spriteY]
.notDown:
    test al, keyUp
    jz .notUp
    dec byte [spriteY]
.notUp:
    test al, keyA
    jz .notA
    mov bx, [shownFrame]
    inc bx
    cmp bx, [cs:frameCount]
    jb .nextKept
    xor bx, bx
.nextKept:
    mov [shownFrame], bx
.notA:
    test al, keyB
    jz .notB
    mov bx, [shownFrame]
    test bx, bx
    jnz .previous
    mov bx, [cs:frameCount]
.previous:
    dec bx
    mov [shownFrame], bx
.notB:
    ret

; Writes the shown frame's entries into the sprite table at the sprite's place, after copying
; its run of tiles to the slot when each frame has its own.
showFrame:
    push ds
    mov ds, [cs:tableSegment]
    mov bx, [ss:shownFrame]
    shl bx, 1
    mov si, [bx + 8]        ; the frame's record
    cmp word [cs:runs], 0
    je .entries
    mov ax, [si]            ; its first tile: 32 bytes, two paragraphs, each
    mov cx, [si + 2]        ; its tiles
    push si
    push ds
    shl ax, 1
    add ax, [cs:runsSegment]
    mov ds, ax
    xor si, si
    mov di, [cs:slotAddress]
    shl cx, 4               ; 16 words a tile
    rep movsw
    pop ds
    pop si
.entries:
    mov cl, [si + 4]        ; its pieces
    xor ch, ch
    mov al, cl
    out 0x06, al            ; the entries shown
    mov dl, [ss:spriteX]
    mov dh, [ss:spriteY]
    add si, 6
    mov di, spriteTable
    jcxz .done
.piece:
    lodsw                   ; the word, as it is
    stosw
    lodsb                   ; Y, plus the sprite's
    add al, dh
    stosb
    lodsb                   ; X, plus the sprite's
    add al, dl
    stosb
    loop .piece
.done:
    pop ds
    ret

    ; 4 KiB less the 16-byte footer that follows.
%if ($ - $$) > 0x1000 - 16
%error "the program outgrew its 4 KiB slot"
%endif
