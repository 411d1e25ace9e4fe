#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers the cheat file forms share: lines, blanks, numbers.

std::string_view Trim(std::string_view s);
// The file's lines without their ends (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view text);
bool StartsWith(std::string_view s, std::string_view prefix);
// "line 3" for the line at index 2.
std::string LineNo(std::size_t index);
// The lines one a line, each after indent.
std::string LinesText(const std::vector<std::string>& lines, std::string_view indent = {});
// Decimal digits only, the whole of s, into out.
bool ParseDecimal(std::string_view s, unsigned long& out);

// The first line that says something (trimmed, not blank, not a "//" comment), or empty.
std::string_view FirstLine(std::string_view text);
// Whether a trimmed line that is not blank passes test.
bool AnyLine(std::string_view text, const std::function<bool(std::string_view)>& test);
