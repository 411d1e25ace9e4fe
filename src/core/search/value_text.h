#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The one reading of a value's text, for the Search page's boxes and the command line alike.

// How the text is written: the Search page's "Input Type" (numbered as the settings keep it), or
// the command line's own notation.
enum class ValueNotation : std::uint32_t {
    Decimal = 0,      // digits; a minus sign only with Signed
    Hexadecimal = 1,  // hexadecimal digits, 0x optional
    Float = 2,        // digits with at most one point and a minus sign: a float or a double
    Typed = 3,        // decimal with a minus sign, 0x hexadecimal, or with a point a float/double
};

struct ValueFormat {
    ValueNotation Notation = ValueNotation::Typed;
    std::uint32_t Size = 1;  // bytes: 1, 2, 4 or 8; a float takes 4, a double 8
    bool Signed = false;     // the "Signed" option is ticked
};

// A value zero-extended from Size bytes: a negative number as its two's complement, a float as
// its bit pattern. Nothing is wrapped, cut or rounded: text that is no value of the format, or
// does not fit its size, leaves Problem saying why.
struct ValueRead {
    std::uint64_t Value = 0;
    std::string Problem;
    bool ok() const { return Problem.empty(); }
};
[[nodiscard]] ValueRead ReadValueText(std::string_view text, const ValueFormat& format);

// The value of an option's cell or argument, read at the option's width; its Problem names the
// option.
[[nodiscard]] ValueRead ReadOptionValue(std::string_view text, std::uint32_t flag,
                                        const ValueFormat& format);

// "Known Value w/ Wildcards": hexadecimal digits (0x optional) and '*', each '*' standing for any
// digit. Value has 0 where a '*' stands; Mask has those digits' bits clear and all others set.
struct WildcardRead {
    std::uint64_t Value = 0;
    std::uint64_t Mask = ~std::uint64_t{0};
    std::string Problem;
    bool ok() const { return Problem.empty(); }
};
[[nodiscard]] WildcardRead ReadWildcardText(std::string_view text, std::uint32_t size);
