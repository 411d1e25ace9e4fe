@ A tiny DS program for the emulator tests: a cartridge header, ARM9 code that keeps values at
@ known main RAM addresses, and an ARM7 that only waits.
@   0x02100000  u32 frame counter, +1 at every vertical blank
@   0x02100004  u32 marker 0x57415254 ("TRAW")
@   0x02100008  u32 set once to 100; the game copies it to 0x0210000C every frame, so a value
@               written there from outside shows up in the copy
@   0x02004000  three words 0xE7FFDEFF, the DS RAM marker, 0x4000 bytes into the RAM as in games
@               whose ARM9 code begins there: a marker search alone would take it for the start
    .section .text
    .global _start
_start:
header:
    .ascii  "TRAWLERTEST "          @ 0x000 title
    .ascii  "TRWT"                  @ 0x00C game code
    .ascii  "00"                    @ 0x010 maker code
    .byte   0, 0, 0                 @ 0x012 unit, seed, capacity
    .space  9, 0                    @ 0x015 reserved
    .byte   0, 0                    @ 0x01E version, autostart
    .word   arm9 - header           @ 0x020 ARM9 ROM offset
    .word   0x02000000              @ 0x024 ARM9 entry
    .word   0x02000000              @ 0x028 ARM9 RAM address
    .word   arm9_end - arm9         @ 0x02C ARM9 size
    .word   arm7 - header           @ 0x030 ARM7 ROM offset
    .word   0x02380000              @ 0x034 ARM7 entry
    .word   0x02380000              @ 0x038 ARM7 RAM address
    .word   arm7_end - arm7         @ 0x03C ARM7 size
    .space  0x80 - 0x40, 0          @ file tables, overlays, card settings: none
    .word   0                       @ 0x080 used ROM size, filled in by build.sh
    .word   0x200                   @ 0x084 header size
    .space  0x15C - 0x88, 0         @ no logo
    .short  0                       @ 0x15C logo check
    .short  0                       @ 0x15E header check, filled in by build.sh
    .space  0x200 - 0x160, 0

    @ Only PC-relative addressing below: the code runs wherever the loader copies it.
arm9:
    ldr     r0, =0x02100000
    mov     r1, #0
    str     r1, [r0]
    ldr     r1, =0x57415254
    str     r1, [r0, #4]
    mov     r1, #100
    str     r1, [r0, #8]
    ldr     r2, =0x02004000
    ldr     r1, =0xE7FFDEFF
    str     r1, [r2]
    str     r1, [r2, #4]
    str     r1, [r2, #8]
    ldr     r3, =0x04000006         @ VCOUNT
frame:
    ldrh    r1, [r3]
    cmp     r1, #192
    bne     frame                   @ wait for the first line of vertical blank
    ldr     r1, [r0]
    add     r1, r1, #1
    str     r1, [r0]
    ldr     r1, [r0, #8]
    str     r1, [r0, #12]
blank:
    ldrh    r1, [r3]
    cmp     r1, #192
    beq     blank                   @ wait until that line has passed
    b       frame
    .pool
arm9_end:

    .balign 4
arm7:
    b       arm7
arm7_end:
