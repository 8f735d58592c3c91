; The program a ROM image made by tileview --rom runs: it copies the group's tiles and palettes
; into video memory, shows the map from its top-left corner on screen 1 and moves the view one
; cell per press of the X pad, writing the cells that come into view into the 32 x 32-cell plane.
;
; tileview places these bytes 4 KiB below the end of the image (physical 0xFF000, segment
; 0xFF00) and fills the parameter block at their start; the footer's far jump enters at `start`.
; docs/rom-image.md says where every part of the image lives.

bits 16
cpu 186
org 0

; Parameter block, filled in by tileview (fixed offsets: outputs/romImage.cpp writes them).
tilesSegment:   dw 0        ; 0x00: 32 KiB of tiles 0-1023, 4 bits a pixel as displayMode lays them
paletteSegment: dw 0        ; 0x02: 512 bytes, 16 palettes of 16 colours
mapLow:         dw 0        ; 0x04: physical address of map entry (0, 0), low word
mapHigh:        dw 0        ; 0x06: and its top four bits
mapWidth:       dw 0        ; 0x08: cells in a map row, 1-65535
lastX:          dw 0        ; 0x0A: largest view column, width - 28 or 0
lastY:          dw 0        ; 0x0C: largest view row, height - 18 or 0
shownWidth:     dw 0        ; 0x0E: map columns on screen, min(width, 28)
shownHeight:    dw 0        ; 0x10: map rows on screen, min(height, 18)
blankEntry:     dw 0        ; 0x12: plane entry for cells beyond the map: a tile of colour 0
displayMode:    dw 0        ; 0x14: port 0x60, 0xE0 for packed tiles or 0xC0 for planar ones
backdrop:       dw 0        ; 0x16: port 0x01, colour 0 of the first palette the group holds

    times 0x20 - ($ - $$) db 0

; Internal RAM (segment 0).
planeBase   equ 0x1800      ; screen 1: 32 x 32 entries of 2 bytes
tileBase    equ 0x4000      ; tiles 0-511, then 512-1023 at 0x8000
paletteBase equ 0xFE00
viewX       equ 0x0400      ; map column at the screen's left edge
viewY       equ 0x0402      ; map row at the screen's top edge
heldKeys    equ 0x0404      ; X pad keys held at the last frame
repeatWait  equ 0x0406      ; frames until a held key moves again

firstRepeat equ 19          ; frames (75.47 a second) before a held key repeats: 1/4 s
nextRepeat  equ 4           ; frames between repeats after that

%include "console.inc"

start:
    startConsole planeBase  ; the stack grows down from below the plane
    xor ax, ax
    mov ds, ax

    mov ax, [cs:blankEntry]
    mov di, planeBase
    mov cx, 32 * 32
    rep stosw
    mov word [viewX], 0
    mov word [viewY], 0
    mov word [heldKeys], 0
    mov word [repeatWait], 0
    xor bx, bx
.firstRows:
    cmp bx, [cs:shownHeight]
    jae .shown
    call drawRow
    inc bx
    jmp .firstRows
.shown:
    mov al, planeBase >> 11
    out 0x07, al            ; screen 1 map at planeBase
    xor al, al
    out 0x10, al            ; scroll x
    out 0x11, al            ; scroll y
    mov al, [cs:backdrop]
    out 0x01, al            ; backdrop: palette * 16 + colour
    mov al, 1
    out 0x00, al            ; screen 1 on

    frameLoop moveAndScroll

; Moves the view for the keys in al and scrolls the screen to it.
moveAndScroll:
    call moveView
    mov ax, [viewX]
    shl ax, 3
    out 0x10, al
    mov ax, [viewY]
    shl ax, 3
    out 0x11, al
    ret

; al: the X pad keys held (1 = held).
readPad:
    mov al, 0x20
    out 0xB5, al
    times 8 nop             ; let the row settle
    in al, 0xB5
    and al, 0x0F
    ret

; Moves the view one cell for each key in al, staying inside the map, and writes the
; row or column coming into view into the plane, where the screen does not show it yet.
moveView:
    mov dl, al
    test dl, keyRight
    jz .notRight
    mov bx, [viewX]
    cmp bx, [cs:lastX]
    jae .notRight
    inc bx
    mov [viewX], bx
    add bx, [cs:shownWidth]
    dec bx
    call drawColumn
.notRight:
    test dl, keyLeft
    jz .notLeft
    mov bx, [viewX]
    test bx, bx
    jz .notLeft
    dec bx
    mov [viewX], bx
    call drawColumn
.notLeft:
    test dl, keyDown
    jz .notDown
    mov bx, [viewY]
    cmp bx, [cs:lastY]
    jae .notDown
    inc bx
    mov [viewY], bx
    add bx, [cs:shownHeight]
    dec bx
    call drawRow
.notDown:
    test dl, keyUp
    jz .notUp
    mov bx, [viewY]
    test bx, bx
    jz .notUp
    dec bx
    mov [viewY], bx
    call drawRow
.notUp:
    ret

; ds:si = map entry at row ax, column cx. Uses dx.
mapAddress:
    mul word [cs:mapWidth]  ; dx:ax = row * width
    add ax, cx
    adc dx, 0
    shl ax, 1
    rcl dx, 1
    add ax, [cs:mapLow]
    adc dx, [cs:mapHigh]
    mov si, ax
    and si, 15
    shr ax, 4
    shl dx, 12
    or ax, dx
    mov ds, ax
    ret

; Writes the shown columns of map row bx into the plane.
drawRow:
    push dx
    push ds
    mov ax, bx
    mov cx, [ss:viewX]
    call mapAddress
    mov dx, [ss:viewX]      ; map column
    mov di, bx
    and di, 31
    shl di, 6
    add di, planeBase
    mov cx, [cs:shownWidth]
.cell:
    lodsw
    mov bp, dx
    and bp, 31
    shl bp, 1
    mov [es:bp + di], ax
    inc dx
    loop .cell
    pop ds
    pop dx
    ret

; Writes the shown rows of map column bx into the plane.
drawColumn:
    push dx
    push ds
    mov bp, [ss:viewY]      ; map row
    mov cx, [cs:shownHeight]
.cell:
    push cx
    mov ax, bp
    mov cx, bx
    call mapAddress
    lodsw
    mov di, bp
    and di, 31
    shl di, 6
    mov cx, bx
    and cx, 31
    shl cx, 1
    add di, cx
    mov [es:di + planeBase], ax
    inc bp
    pop cx
    loop .cell
    pop ds
    pop dx
    ret

    ; 4 KiB less the 16-byte footer that follows.
%if ($ - $$) > 0x1000 - 16
%error "the program outgrew its 4 KiB slot"
%endif
