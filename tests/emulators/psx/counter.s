# A tiny PlayStation program for the emulator tests, as a PS-X EXE: a 2048-byte header, then
# code loaded at 0x80010000. Values in main RAM:
#   0x80100000  u32 frame counter, +1 at every vertical blank
#   0x80100004  u32 marker 0x54524157
#   0x80100008  u32 command: any value other than 0 loses a life (lives -1, score +250,
#               gold +100000); the game then clears it, so a test knows it was seen
#   0x80100011  u8  lives, 9 at the start
#   0x80100016  u16 score, 1000 at the start
#   0x80100018  u32 gold, 500000 at the start
# TEXT_SIZE (a multiple of 2048) is set by build.sh: the code is padded to it.
    .set    noreorder
    .set    noat
    .text
    .global _start
_start:
    .ascii  "PS-X EXE"
    .word   0, 0
    .word   start           # initial program counter
    .word   0               # initial gp
    .word   start           # where the code is loaded
    .word   TEXT_SIZE       # and how much of it
    .word   0, 0, 0, 0      # data and bss: none
    .word   0x801FFFF0      # stack
    .word   0
    .space  2048 - (. - _start), 0

start:
    mtc0    $zero, $12      # interrupts off: the game polls the vertical blank itself
    lui     $s1, 0x1F80     # I/O ports
    sw      $zero, 0x1074($s1) # interrupt mask: none
    lui     $s0, 0x8010     # the game's variables
    sw      $zero, 0x00($s0)
    lui     $t1, 0x5452
    ori     $t1, $t1, 0x4157
    sw      $t1, 0x04($s0)
    sw      $zero, 0x08($s0)
    li      $t1, 9
    sb      $t1, 0x11($s0)
    li      $t1, 1000
    sh      $t1, 0x16($s0)
    lui     $t1, 0x0007
    ori     $t1, $t1, 0xA120 # 500000
    sw      $t1, 0x18($s0)
    lui     $s2, 0x0001
    ori     $s2, $s2, 0x86A0 # 100000
    li      $s3, -2         # clears the vertical blank bit when written to the status

frame:
    lw      $t1, 0x1070($s1) # interrupt status
    nop
    andi    $t1, $t1, 1     # vertical blank?
    beqz    $t1, frame
    nop
    sw      $s3, 0x1070($s1)
    lw      $t1, 0x00($s0)
    nop
    addiu   $t1, $t1, 1
    sw      $t1, 0x00($s0)
    lw      $t1, 0x08($s0)
    nop
    beqz    $t1, frame
    nop
    lbu     $t1, 0x11($s0)
    nop
    addiu   $t1, $t1, -1
    sb      $t1, 0x11($s0)
    lhu     $t1, 0x16($s0)
    nop
    addiu   $t1, $t1, 250
    sh      $t1, 0x16($s0)
    lw      $t1, 0x18($s0)
    nop
    addu    $t1, $t1, $s2
    sw      $t1, 0x18($s0)
    b       frame
    sw      $zero, 0x08($s0) # command done

    .space  TEXT_SIZE - (. - start), 0
