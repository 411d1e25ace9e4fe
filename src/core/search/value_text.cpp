/*
 * Turns the text a user types into the raw bits of a search value, or into a message listing the
 * forms the format accepts. ReadValueText picks a reader by notation: decimal, hexadecimal, float,
 * or typed, which chooses one by prefix and point. Each reader checks the characters before
 * std::from_chars and then checks that the result fits the size. ReadOptionValue reads at an
 * option's own width. ReadWildcardText builds a value and a nibble mask for wildcard searches.
 */
#include "core/search/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/search/search_params.h"

namespace {

using u64 = std::uint64_t;

// Size 8 needs its own case, since shifting a 64-bit 1 by 64 is undefined.
u64 SizeMask(std::uint32_t size) {
    return size >= 8 ? ~u64{0} : (u64{1} << (8 * size)) - 1;
}

bool IsDigit(char c, int base) {
    return (c >= '0' && c <= '9') ||
           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

std::string_view WithoutHexPrefix(std::string_view text) {
    return text.starts_with("0x") || text.starts_with("0X") ? text.substr(2) : text;
}

// Digits only, nothing beyond 64 bits.
bool ReadDigits(std::string_view digits, int base, u64& out) {
    // Empty text, or any character outside the base's digits, fails before parsing. from_chars
    // reports more than 64 bits as an error and must consume the whole text.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [base](char c) { return IsDigit(c, base); })) {
        return false;
    }
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out, base);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// A whole number, a minus sign before a negative one, which must fit the size as a signed value.
bool ReadInteger(std::string_view text, std::uint32_t size, u64& out) {
    const bool negative = text.starts_with('-');
    u64 magnitude = 0;
    if (!ReadDigits(negative ? text.substr(1) : text, 10, magnitude)) {
        return false;
    }
    const u64 mask = SizeMask(size);
    if (!negative) {
        out = magnitude;
        return (magnitude & ~mask) == 0;
    }
    // Two's complement within the size: at 1 byte, -128 gives (~128 + 1) & 0xFF = 0x80 and meets
    // the limit of 128, while -129 fails. A positive value may use the whole unsigned range, so
    // 255 fits 1 byte and 256 does not.
    out = (~magnitude + 1) & mask;
    return magnitude <= (u64{1} << (8 * size - 1));
}

bool ReadHex(std::string_view text, std::uint32_t size, u64& out) {
    const std::string_view digits = WithoutHexPrefix(text);
    // At 2 bytes, 0x1FFFF parses but fails the mask; a bare 0x leaves no digits and fails.
    return digits.size() <= 16 && ReadDigits(digits, 16, out) && (out & ~SizeMask(size)) == 0;
}

// Digits with at most one point, a minus sign before them; a float at 4 bytes, a double at 8.
bool ReadFloat(std::string_view text, std::uint32_t size, u64& out) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const auto points = std::count(digits.begin(), digits.end(), '.');
    const auto figures =
        std::count_if(digits.begin(), digits.end(), [](char c) { return IsDigit(c, 10); });
    // The form check turns away exponents, inf, nan and a plus sign before from_chars sees them.
    if ((size != 4 && size != 8) || points > 1 || figures == 0 ||
        points + figures != static_cast<std::ptrdiff_t>(digits.size())) {
        return false;
    }
    // from_chars does not depend on the locale, which Qt sets from the environment.
    const char* end = text.data() + text.size();
    if (size == 4) {
        float f = 0;
        const auto r = std::from_chars(text.data(), end, f);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(f)) {
            return false;
        }
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        // The float's bit pattern goes out in the low 32 bits: 1.5 at 4 bytes gives 0x3FC00000.
        out = bits;
        return true;
    }
    double d = 0;
    const auto r = std::from_chars(text.data(), end, d);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d)) {
        return false;
    }
    std::memcpy(&out, &d, sizeof out);
    return true;
}

std::string Range(std::uint32_t size, bool negatives) {
    const unsigned bits = 8 * size;
    // At 2 bytes with negatives: 0 to 65535, -32768 to -1.
    return "0 to " + std::to_string(SizeMask(size)) +
           (negatives ? ", -" + std::to_string(u64{1} << (bits - 1)) + " to -1" : "");
}

// What a value of the format looks like, for the message about text that is none.
std::string Forms(const ValueFormat& f) {
    const std::string digits = std::to_string(2 * f.Size) + " hexadecimal digits";
    switch (f.Notation) {
        case ValueNotation::Decimal:
            return Range(f.Size, f.Signed);
        case ValueNotation::Hexadecimal:
            return "up to " + digits;
        case ValueNotation::Float:
            if (f.Size != 4 && f.Size != 8) {
                return "a float takes 4 bytes, a double 8";
            }
            return std::string(f.Size == 4 ? "a float" : "a double") +
                   ": digits with at most one point, a minus sign before them";
        case ValueNotation::Typed:
            break;
    }
    // Typed notation accepts all three forms; the point form is offered only at 4 or 8 bytes, the
    // only sizes ReadFloat takes.
    return Range(f.Size, true) + ", or 0x and up to " + digits +
           (f.Size >= 4 ? ", or a number with a point" : "");
}

}  // namespace

ValueRead ReadValueText(std::string_view text, const ValueFormat& format) {
    ValueRead read;
    bool ok = false;
    switch (format.Notation) {
        case ValueNotation::Decimal:
            // Decimal refuses the minus sign up front with its own message, whereas Typed reads
            // negatives whatever format.Signed says.
            if (text.starts_with('-') && !format.Signed) {
                read.Problem = "A negative number needs the \"Signed\" option. (CMD_CS_SEARCH)";
                return read;
            }
            ok = ReadInteger(text, format.Size, read.Value);
            break;
        case ValueNotation::Hexadecimal:
            ok = ReadHex(text, format.Size, read.Value);
            break;
        case ValueNotation::Float:
            ok = ReadFloat(text, format.Size, read.Value);
            break;
        case ValueNotation::Typed:
            // The prefix is checked before the point, so 0x1.5 goes to ReadHex and fails; text
            // without either, such as -5, is read as an integer.
            if (text.starts_with("0x") || text.starts_with("0X")) {
                ok = ReadHex(text, format.Size, read.Value);
            } else if (text.find('.') != text.npos) {
                ok = ReadFloat(text, format.Size, read.Value);
            } else {
                ok = ReadInteger(text, format.Size, read.Value);
            }
            break;
    }
    if (!ok) {
        // A failed reader may already have written to Value, so it is reset to 0 alongside the
        // message.
        read.Value = 0;
        read.Problem = "\"" + std::string(text) + "\" is no " + std::to_string(format.Size) +
                       "-byte value (" + Forms(format) + ")";
    }
    return read;
}

ValueRead ReadOptionValue(std::string_view text, std::uint32_t flag, const ValueFormat& format) {
    ValueFormat at = format;
    // A consecutive option reads at 8 bytes even in a 1-byte search, so a count of 300 fits there.
    at.Size = ExValueSize(flag, format.Size);
    ValueRead read = ReadValueText(text, at);
    if (!read.ok()) {
        const ExOptionRow* row = FindExOption(flag);
        // A flag with no row gets an empty option name in the message.
        read.Problem += " for option \"" + std::string(row ? row->Text : "") + "\"";
    }
    return read;
}

WildcardRead ReadWildcardText(std::string_view text, std::uint32_t size) {
    WildcardRead read;
    const std::string_view digits = WithoutHexPrefix(text);
    // At most two characters per byte after an optional 0x, each a hexadecimal digit or *.
    const bool ok = !digits.empty() && digits.size() <= 2 * size &&
                    std::all_of(digits.begin(), digits.end(),
                                [](char c) { return c == '*' || IsDigit(c, 16); });
    if (!ok) {
        read.Problem = "\"" + std::string(text) + "\" is no " + std::to_string(size) +
                       "-byte hexadecimal value with wildcards (up to " + std::to_string(2 * size) +
                       " digits or *)";
        return read;
    }
    for (char c : digits) {
        u64 digit = 0;
        (void)ReadDigits(std::string_view(&c, 1), 16, digit);  // 0 for '*'
        read.Value = (read.Value << 4) | digit;
        read.Mask = (read.Mask << 4) | (c == '*' ? 0 : 0xF);
    }
    return read;
}
