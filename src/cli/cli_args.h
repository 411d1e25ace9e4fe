#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Exit statuses: a failed command, and arguments the command did not understand.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

extern const char* const kUsageText;

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;  // --name value (or "" for flags)
    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback = "") const {
        auto it = options.find(name);
        return it == options.end() || it->second.empty() ? fallback : it->second.back();
    }
};

bool Parse(int argc, char** argv, int from, Args& args, std::string& error);

// Prints the error with a hint to --help and returns kUsage.
int Usage(const std::string& error);

std::string Lower(std::string s);

// A number as typed: 0x-prefixed hexadecimal, with a point a float/double, else decimal.
// Fails for text that is none of these or does not fit the size.
bool ParseValue(const std::string& text, std::uint32_t size, std::uint64_t& value);
