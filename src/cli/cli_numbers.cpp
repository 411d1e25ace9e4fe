// The numbers of the command line: counts, addresses, values, seconds.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cli/cli_args.h"

namespace {

bool AllOf(std::string_view text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

bool ParseCount(std::string_view text, std::uint64_t lo, std::uint64_t hi, std::uint64_t& out) {
    std::uint64_t v = 0;
    if (!AllOf(text, ::isdigit) ||
        std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc() || v < lo ||
        v > hi) {
        return false;
    }
    out = v;
    return true;
}

bool ParseHex(std::string_view text, std::uint64_t& out) {
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        text.remove_prefix(2);
    }
    if (!AllOf(text, ::isxdigit) || text.size() > 16) {
        return false;
    }
    std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return true;
}

bool ParseValue(std::string_view text, std::uint32_t size, std::uint64_t& value) {
    const std::uint64_t mask = size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        std::uint64_t v = 0;
        if (!ParseHex(text, v) || (v & ~mask) != 0) {
            return false;
        }
        value = v;
        return true;
    }
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.find('.') != std::string_view::npos) {
        // A float or a double: digits around exactly one point.
        const std::size_t point = digits.find('.');
        if ((size != 4 && size != 8) || digits.size() < 2 ||
            digits.find('.', point + 1) != std::string_view::npos ||
            !std::all_of(digits.begin(), digits.end(), [](char c) {
                return c == '.' || std::isdigit(static_cast<unsigned char>(c));
            })) {
            return false;
        }
        const char* end = text.data() + text.size();
        if (size == 4) {
            float f = 0;
            const auto r = std::from_chars(text.data(), end, f);
            if (r.ec != std::errc() || r.ptr != end || !std::isfinite(f)) {
                return false;
            }
            std::uint32_t bits = 0;
            static_assert(sizeof bits == sizeof f);
            std::memcpy(&bits, &f, 4);
            value = bits;
            return true;
        }
        double d = 0;
        const auto r = std::from_chars(text.data(), end, d);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d)) {
            return false;
        }
        std::memcpy(&value, &d, 8);
        return true;
    }
    std::uint64_t magnitude = 0;
    if (!ParseCount(digits, 0, ~std::uint64_t{0}, magnitude)) {
        return false;
    }
    if (!negative) {
        if ((magnitude & ~mask) != 0) {
            return false;
        }
        value = magnitude;
        return true;
    }
    // A negative number must fit the size as a signed value.
    if (magnitude > (std::uint64_t{1} << (8 * size - 1))) {
        return false;
    }
    value = (~magnitude + 1) & mask;
    return true;
}

std::string BadValue(std::string_view text, std::uint32_t size) {
    const unsigned bits = 8 * size;
    std::string range = size == 8
                            ? "0 to 18446744073709551615, -9223372036854775808 to -1"
                            : "0 to " + std::to_string((std::uint64_t{1} << bits) - 1) + ", -" +
                                  std::to_string(std::uint64_t{1} << (bits - 1)) + " to -1";
    return "\"" + std::string(text) + "\" is no " + std::to_string(size) + "-byte value (" + range +
           ", or 0x and up to " + std::to_string(2 * size) + " hexadecimal digits" +
           (size >= 4 ? ", or a number with a point)" : ")");
}

bool OptCount(const Args& args, const std::string& name, std::uint64_t lo, std::uint64_t hi,
              std::uint64_t& out, std::string& error) {
    if (!args.has(name)) {
        return true;
    }
    if (!ParseCount(args.get(name), lo, hi, out)) {
        error = name + " takes a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not \"" + args.get(name) + "\"";
        return false;
    }
    return true;
}

bool OptSize(const Args& args, std::uint32_t& size, std::string& error) {
    if (!args.has("--size")) {
        return true;
    }
    const std::string v = args.get("--size");
    if (v != "1" && v != "2" && v != "4" && v != "8") {
        error = "--size takes 1, 2, 4 or 8, not \"" + v + "\"";
        return false;
    }
    size = static_cast<std::uint32_t>(v[0] - '0');
    return true;
}

bool OptHex(const Args& args, const std::string& name, std::uint64_t& out, std::string& error) {
    if (args.has(name) && !ParseHex(args.get(name), out)) {
        error = name + " takes a hexadecimal number, not \"" + args.get(name) + "\"";
        return false;
    }
    return true;
}

bool OptSeconds(const Args& args, const std::string& name, double& out, std::string& error) {
    if (!args.has(name)) {
        return true;
    }
    const std::string v = args.get(name);
    double d = 0;
    const bool digits = !v.empty() && v != "." && std::count(v.begin(), v.end(), '.') <= 1 &&
                        std::all_of(v.begin(), v.end(), [](char c) {
                            return c == '.' || std::isdigit(static_cast<unsigned char>(c));
                        });
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (!digits || r.ec != std::errc() || r.ptr != v.data() + v.size() || d > 1e9) {
        error = name + " takes seconds (a number 0 or more), not \"" + v + "\"";
        return false;
    }
    out = d;
    return true;
}
