/*
 * Text helpers the cheat file readers share: trimming blanks, splitting text into lines without
 * their ends, prefix tests, whole-string decimal parsing, and scans for the first meaningful line
 * or for any line that passes a test. Trim, Lines and FirstLine return string_views into the
 * caller's text, so those results are valid only while that text lives.
 */
#include "core/cheats/files/file_text.h"

#include <charconv>

#include "core/base/values.h"

std::string_view Trim(std::string_view s) {
    // Only space, tab, CR and LF count as blank here. Other characters, such as a form feed, are
    // kept.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A final newline adds no empty last line: "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps its
// empty middle line. Empty text gives no lines at all.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr clamps to the size of s, so a prefix longer than s compares unequal instead of
    // throwing.
    return s.substr(0, prefix.size()) == prefix;
}

// index counts from 0 and messages count from 1.
std::string LineNo(std::size_t index) {
    return "line " + std::to_string(index + 1);
}

std::string LinesText(const std::vector<std::string>& lines, std::string_view indent) {
    std::string text;
    for (const std::string& line : lines) {
        text += std::string(indent) + line + "\n";
    }
    return text;
}

// This fails on empty input, on any non-decimal character, and on a value too large for unsigned
// long, which from_chars reports as result_out_of_range. The end check insists that every
// character of s was consumed.
bool ParseDecimal(std::string_view s, unsigned long& out) {
    if (s.empty() || !isDec(s)) {
        return false;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A "//" line is passed over only when the trimmed line begins with it. Text that is all blanks
// and comments gives an empty view.
std::string_view FirstLine(std::string_view text) {
    for (std::string_view line : Lines(text)) {
        line = Trim(line);
        if (!line.empty() && !StartsWith(line, "//")) {
            return line;
        }
    }
    return {};
}

// test never receives a blank line, so it may read line.front() without checking for empty.
bool AnyLine(std::string_view text, const std::function<bool(std::string_view)>& test) {
    for (std::string_view line : Lines(text)) {
        line = Trim(line);
        if (!line.empty() && test(line)) {
            return true;
        }
    }
    return false;
}
