// The numbers of the command line: counts, addresses, values, seconds.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/cli_args.h"
#include "core/search/value_text.h"

namespace {

// Empty text fails, so no caller accepts "" as a number. Each char is cast to unsigned char before
// the ctype test, because passing a negative char value to it is undefined.
bool AllOf(std::string_view text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

// Only plain decimal digits pass: a sign, spaces or "0x" are refused before from_chars runs, and a
// value past 2^64-1 fails through from_chars' error code. For example, "07" with lo 1 and hi 10
// gives 7, while "11" is refused and out keeps its old value.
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

// out changes only when the text reads as a hexadecimal value of up to 8 bytes; otherwise it keeps
// the caller's default.
bool ParseHex(std::string_view text, std::uint64_t& out) {
    const ValueRead read = ReadValueText(text, {ValueNotation::Hexadecimal, 8});
    if (read.ok()) {
        out = read.Value;
    }
    return read.ok();
}

// An absent option succeeds and leaves out at the caller's default. A bad one fails with a message
// that names the option and its range.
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
    // The text has been checked to be one of four single digits, so its first char minus '0' is
    // the size.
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

// Only digits with at most one point pass, so "1e3", "-1", "inf" and "." are refused before
// from_chars runs. The ptr check makes sure the whole text was read, and values above 1e9 are
// refused. For example, "2.5" gives 2.5.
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
