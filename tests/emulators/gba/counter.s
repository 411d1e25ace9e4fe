@ A tiny GBA program for the emulator tests. Values at known console addresses:
@   0x02000000  u32 frame counter, +1 at every vertical blank
@   0x02000004  u32 marker 0x57415254 ("TRAW")
@   0x02000008  u32 set once to 100; the game copies it to 0x0200000C every frame, so a value
@               written there from outside shows up in the copy
@   0x03000000  u32 marker 0x4D415249 ("IRAM") in the internal work RAM
    .arm
    .section .text
    .global _start
_start:
    b       start

    @ Cartridge header: logo area, title, game code, fixed byte 0x96, complement check.
    .space  156, 0
    .ascii  "TRAWLERTEST "
    .ascii  "TRWT"
    .ascii  "00"
    .byte   0x96, 0, 0
    .space  7, 0
    .byte   0
    .byte   0x1F            @ complement: -(sum of bytes 0xA0..0xBC) - 0x19
    .space  2, 0

start:
    ldr     r0, =0x02000000
    mov     r1, #0
    str     r1, [r0]
    ldr     r1, =0x57415254
    str     r1, [r0, #4]
    mov     r1, #100
    str     r1, [r0, #8]
    ldr     r2, =0x03000000
    ldr     r1, =0x4D415249
    str     r1, [r2]
    ldr     r3, =0x04000006 @ VCOUNT
frame:
    ldrh    r1, [r3]
    cmp     r1, #160
    bne     frame           @ wait for the first line of vertical blank
    ldr     r1, [r0]
    add     r1, r1, #1
    str     r1, [r0]
    ldr     r1, [r0, #8]
    str     r1, [r0, #12]
blank:
    ldrh    r1, [r3]
    cmp     r1, #160
    beq     blank           @ wait until that line has passed
    b       frame
    .pool
