/*
 * Converts between edit-box text and u64 values, and picks apart and reshapes those values. A text
 * test gates every parse, so any character outside the allowed set yields 0. Formatting, byte
 * extraction, sign extension and byte flipping all work on the zero-extended u64 form.
 */
#include "core/base/values.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsDecDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Pred>
int AllOf(std::string_view str, Pred pred) {
    return !str.empty() && std::all_of(str.begin(), str.end(), pred) ? 1 : 0;
}

}  // namespace

int isHex(std::string_view str) {
    return AllOf(str, IsHexDigit);
}

int isDec(std::string_view str) {
    return AllOf(str, IsDecDigit);
}

int isFloat(std::string_view str) {
    return AllOf(str, [](char c) { return IsDecDigit(c) || c == '.' || c == '-'; });
}

char FilterHexChar(char c) {
    return IsHexDigit(c) ? c : 0;
}

// Only tells equal from unequal: texts of different lengths return 1 at once, and no ordering is
// ever given.
int StringCompareCI(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return 1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return 1;
        }
    }
    return 0;
}

u64 HexTextValue(std::string_view text) {
    // At most 16 hex digits are read, so the value always fits. "1F" gives 31, while "0x1F" fails
    // the test and gives 0.
    text = text.substr(0, 16);
    if (!isHex(text)) {
        return 0;
    }
    u64 value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

u64 DecTextValue(std::string_view text) {
    text = text.substr(0, 30);
    if (!isDec(text)) {
        return 0;
    }
    // Digits beyond 64 bits wrap around rather than fail, as a plain "%I64d" reading did.
    u64 value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<u64>(c - '0');
    }
    return value;
}

u64 FloatTextValue(std::string_view text, u32 size) {
    // A text that passes the test but holds no number, such as "-" or ".", gives 0, as does one
    // out of range. "1.5.2" is read as 1.5. Any size but 4 is read as a double.
    text = text.substr(0, 29);
    if (!isFloat(text)) {
        return 0;
    }
    // from_chars reads a leading number and ignores the rest, as "%f" did; it does not depend
    // on the locale, which Qt sets from the environment.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (size == 4) {
        float f = 0;
        auto [ptr, ec] = std::from_chars(first, last, f);
        return ec == std::errc() ? Float2Hex(f) : 0;
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d);
    return ec == std::errc() ? Double2Hex(d) : 0;
}

std::string HexText(u64 value, u32 digits) {
    char buf[40];
    // The width is capped at 32, so the 40-byte buffer always holds the result. HexText(0x1A, 4)
    // gives "001A", and a value wider than digits prints in full.
    std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(std::min<u32>(digits, 32)),
                  static_cast<unsigned long long>(value));
    return buf;
}

std::string AddressText(u64 address) {
    return HexText(address, 8);
}

std::string DecTextU(u64 value) {
    return std::to_string(value);
}

u64 Float2Hex(float f) {
    return std::bit_cast<u32>(f);
}

u64 Double2Hex(double d) {
    return std::bit_cast<u64>(d);
}

u64 ByteFromU64(u64 v, u32 index) {
    // ByteFromU64(0x1122334455667788, 0) is 0x11, and index 7 is 0x88.
    return (v >> ((7 - index) * 8)) & 0xFF;
}

u64 ShortFromU64(u64 v, u32 index) {
    return (v >> ((3 - index) * 16)) & 0xFFFF;
}

u64 WordFromU64(u64 v, u32 index) {
    // Any index other than 0 gives the low word.
    return index == 0 ? v >> 32 : v & 0xFFFFFFFF;
}

u64 SignExtend64(u64 v, u32 size) {
    if (size != 1 && size != 2 && size != 4) {
        return v;
    }
    const u32 bits = size * 8;
    // With size 2 and v 0x8001, bit 15 is set, so the result is 0xFFFFFFFFFFFF8001. Size 8 needs
    // no extension and returns v.
    if (v & (u64{1} << (bits - 1))) {
        return v | (~u64{0} << bits);
    }
    return v;
}

u64 FlipBytes(u64 v, u32 size) {
    switch (size) {
        case 2:
            // 0x1234 becomes 0x3412.
            return (v >> 8) | ((v & 0xFF) << 8);
        case 4:
        case 8: {
            // Each 32-bit half is reversed where it stands; the halves are not exchanged.
            const u64 high = __builtin_bswap32(static_cast<u32>(v >> 32));
            const u64 low = __builtin_bswap32(static_cast<u32>(v));
            return (high << 32) | low;
        }
        default:
            return v;
    }
}

void Hex2ASCII(u64 v, u32 n, char* out) {
    for (u32 i = 0; i < n; ++i) {
        // With n 2 and v 0x4142 this writes "AB" and a NUL, so out needs n + 1 bytes.
        const auto c = static_cast<unsigned char>(v >> ((n - 1 - i) * 8));
        out[i] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
    }
    out[n] = 0;
}
