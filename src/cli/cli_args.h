#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses: a failed command, and arguments the command did not understand.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;  // --name value (or "" for flags)
    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback = "") const {
        auto it = options.find(name);
        return it == options.end() || it->second.empty() ? fallback : it->second.back();
    }
    std::vector<std::string> all(const std::string& name) const {
        auto it = options.find(name);
        return it == options.end() ? std::vector<std::string>{} : it->second;
    }
};

// What a command accepts. An option name ending in '=' takes a value, one ending in '*' takes a
// value and may be given more than once; any other name is a flag. Positional arguments are
// counted between minArgs and maxArgs; argNames names them for the message when some are missing.
struct CommandSpec {
    std::string_view name;  // "search", "paths find"
    std::vector<std::string_view> options;
    std::size_t minArgs = 0, maxArgs = 0;
    std::string_view argNames;
};

// Reads argv against the spec: "--name value" and "--name=value", "--" ends the options, and a
// word that starts with '-' and a digit or a point is a (negative) number. Anything the spec does
// not know, an option given twice, a missing value or a wrong count of arguments is refused.
bool Parse(const std::vector<std::string>& argv, const CommandSpec& spec, Args& args,
           std::string& error);

// Prints the error with a hint to --help and returns kUsage.
int Usage(const std::string& error);

std::string Lower(std::string s);

// The entry of texts that a typed name stands for, matched ignoring case, extra spaces and the
// "<value>" placeholders, or without a closing "(...)" note when that leaves one entry; -1 for
// none.
int MatchName(std::string_view typed, const std::vector<std::string_view>& texts);

// The numbers (cli_numbers.cpp).

// Decimal digits only (no sign), within [lo, hi].
bool ParseCount(std::string_view text, std::uint64_t lo, std::uint64_t hi, std::uint64_t& out);
// Hexadecimal digits with or without 0x, up to 16 of them.
bool ParseHex(std::string_view text, std::uint64_t& out);
// Values are read by the core's ReadValueText in ValueNotation::Typed.

// Option readers: the option's value, or fallback when it is absent; false with error set when it
// is given but is not what the option takes.
bool OptCount(const Args& args, const std::string& name, std::uint64_t lo, std::uint64_t hi,
              std::uint64_t& out, std::string& error);
bool OptSize(const Args& args, std::uint32_t& size, std::string& error);
bool OptHex(const Args& args, const std::string& name, std::uint64_t& out, std::string& error);
// Seconds: a decimal number, 0 or more, with an optional fraction.
bool OptSeconds(const Args& args, const std::string& name, double& out, std::string& error);
