# A tiny Nintendo 64 program for the emulator tests: a ROM header, then boot code that the
# console copies to the RSP's data memory and runs there (0xA4000040). Values in RDRAM:
#   0x80100000  u32 frame counter, +1 at every vertical blank
#   0x80100004  u32 marker 0x54524157 ("TRAW" in the console's byte order)
#   0x80100008  u32 command: any value other than 0 loses a life (lives -1, score +250,
#               gold +100000); the game then clears it, so a test knows it was seen
#   0x80100011  u8  lives, 9 at the start
#   0x80100016  u16 score, 1000 at the start
#   0x80100018  u32 gold, 500000 at the start
    .set    noreorder
    .set    noat
    .text
    .global _start
_start:
    .word   0x80371240      # PI timing of the cartridge bus; also tells the emulator the order
    .word   0x0000000F      # clock rate
    .word   0x80000400      # entry point (unused: the boot code below never leaves)
    .word   0x0000144B      # release
    .word   0, 0            # check sums, not checked by the emulator
    .word   0, 0
    .ascii  "TRAWLER TEST        "
    .byte   0, 0, 0, 0, 0, 0, 0
    .ascii  "N"             # media: cartridge
    .ascii  "TW"            # game id
    .ascii  "E"             # region
    .byte   0               # version

boot:
    lui     $t0, 0xA440     # video interface
    li      $t1, 525
    sw      $t1, 0x18($t0)  # lines per field; a vertical blank interrupt needs them
    li      $t1, 2
    sw      $t1, 0x0C($t0)  # raise it at line 2
    lui     $s1, 0xA430     # MIPS interface: pending interrupts
    lui     $s0, 0xA010     # the game's variables, uncached
    sw      $zero, 0x00($s0)
    li      $t1, 0x54524157
    sw      $t1, 0x04($s0)
    sw      $zero, 0x08($s0)
    li      $t1, 9
    sb      $t1, 0x11($s0)
    li      $t1, 1000
    sh      $t1, 0x16($s0)
    li      $t1, 500000
    sw      $t1, 0x18($s0)
    li      $s2, 100000

frame:
    lw      $t1, 0x08($s1)
    andi    $t1, $t1, 0x08  # vertical blank pending?
    beqz    $t1, frame
    nop
    sw      $zero, 0x10($t0) # acknowledge it
    lw      $t1, 0x00($s0)
    addiu   $t1, $t1, 1
    sw      $t1, 0x00($s0)
    lw      $t1, 0x08($s0)
    beqz    $t1, frame
    nop
    lbu     $t1, 0x11($s0)
    addiu   $t1, $t1, -1
    sb      $t1, 0x11($s0)
    lhu     $t1, 0x16($s0)
    addiu   $t1, $t1, 250
    sh      $t1, 0x16($s0)
    lw      $t1, 0x18($s0)
    addu    $t1, $t1, $s2
    sw      $t1, 0x18($s0)
    b       frame
    sw      $zero, 0x08($s0) # command done
