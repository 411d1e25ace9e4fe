#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Values travel as u64, zero-extended from 1, 2, 4 or 8 bytes; a float or double travels as its
// IEEE-754 bit pattern. Byte, halfword and word indices count from the most significant end.

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Text tests: the empty text never passes.
int isHex(std::string_view str);
int isDec(std::string_view str);    // digits only, no sign
int isFloat(std::string_view str);  // digits, points and minus signs in any order
char FilterHexChar(char c);         // c when it is a hexadecimal digit, else 0
int StringCompareCI(std::string_view a, std::string_view b);  // 0 when equal ignoring case

// Readings of an edit box's text, each looking at no more characters than the box would give.
u64 HexTextValue(std::string_view text);              // first 16 characters, 0 unless all hex
u64 DecTextValue(std::string_view text);              // first 30 characters, 0 unless all digits
u64 FloatTextValue(std::string_view text, u32 size);  // first 29 characters; size 4 is a float
std::string HexText(u64 value, u32 digits);           // upper case, zero-padded to digits
// An address as every page and file shows it: 8 digits while it fits in 32 bits, as the 32-bit
// program showed them, and as many as it needs above 4 GiB.
std::string AddressText(u64 address);
// The longest address a hex box takes.
constexpr int ADDRESS_DIGITS = 16;
std::string DecTextU(u64 value);

u64 Float2Hex(float f);
u64 Double2Hex(double d);
u64 ByteFromU64(u64 v, u32 index);
u64 ShortFromU64(u64 v, u32 index);
u64 WordFromU64(u64 v, u32 index);
u64 SignExtend64(u64 v, u32 size);
u64 FlipBytes(u64 v, u32 size);
// Writes the n (1..8) least significant bytes of v, most significant first, as characters,
// non-printable ones as '.', and a terminating NUL at out[n].
void Hex2ASCII(u64 v, u32 n, char* out);
