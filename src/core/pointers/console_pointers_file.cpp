/*
 * Writes and reads a line-based text form of console pointer paths. The text has comment lines,
 * then five header keys in a fixed order (format tag, decimal system, hex value, decimal checks,
 * path count), then one line per path numbered from 1. Reading is strict and fills the caller's
 * file only when the whole text parses. Saving and loading add file I/O and a size cap.
 */
#include "core/pointers/console_pointers_file.h"

#include <charconv>
#include <sstream>

#include "core/base/fileio.h"
#include "core/base/values.h"

namespace {

// This is the largest file LoadConsolePointers will parse, 8 MiB.
constexpr std::size_t kMaxFile = 8 << 20;
constexpr std::size_t kMaxPaths = 100000;

// The whole text must be a number in base; empty text, a sign or trailing characters fail.
bool ReadNumber(const std::string& text, std::uint32_t& out, int base) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

std::string ConsolePointersText(const ConsolePointersFile& f) {
    std::ostringstream out;
    out << "# Trawler console pointers: each numbered line leads from a pointer the game keeps to\n"
        << "# the value. trawler-cli pointers check ADDR keeps those that lead to where it is "
           "now.\n"
        << "trawler-console-pointers 1\n"
        << "system " << f.System << "\n"
        << "value " << HexText(f.Value, 8) << "\n"
        << "checks " << f.Checks << "\n"
        << "paths " << f.Paths.size() << "\n";
    for (std::size_t i = 0; i < f.Paths.size(); ++i) {
        out << i + 1 << ' ' << ConsolePathText(f.Paths[i]) << '\n';
    }
    return out.str();
}

// key counts the header keys read so far. line counts every line, comments and blanks included, so
// messages name the line as it is in the file.
std::string ReadConsolePointersText(const std::string& text, ConsolePointersFile& file) {
    ConsolePointersFile read;
    const char* const keys[] = {"trawler-console-pointers", "system", "value", "checks", "paths"};
    std::uint32_t count = 0;
    std::size_t key = 0, line = 0;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        ++line;
        // Drops the CR that a CRLF file leaves.
        if (!row.empty() && row.back() == '\r') {
            row.pop_back();
        }
        if (row.empty() || row.front() == '#') {
            continue;
        }
        const std::size_t space = row.find(' ');
        const std::string word = row.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : row.substr(space + 1);
        const std::string where = "line " + std::to_string(line) + ": ";
        // Until all five keys are read, each line that is not blank or a comment must be the next
        // key in order.
        if (key < std::size(keys)) {
            if (word != keys[key]) {
                return where + "\"" + keys[key] + "\" expected";
            }
            std::uint32_t checks = 0;
            // The format tag must be exactly 1, and the path count may not exceed kMaxPaths.
            const bool ok = key == 0   ? rest == "1"
                            : key == 1 ? ReadNumber(rest, read.System, 10)
                            : key == 2 ? ReadNumber(rest, read.Value, 16)
                            : key == 3 ? ReadNumber(rest, checks, 10)
                                       : ReadNumber(rest, count, 10) && count <= kMaxPaths;
            if (!ok) {
                return where + "a bad value for \"" + word + "\"";
            }
            read.Checks = key == 3 ? checks : read.Checks;
            ++key;
            continue;
        }
        std::uint32_t number = 0;
        ConsolePointerPath path;
        // Path lines must be numbered 1, 2, 3 and onward, with no gaps.
        if (!ReadNumber(word, number, 10) || number != read.Paths.size() + 1) {
            return where + "path " + std::to_string(read.Paths.size() + 1) + " expected";
        }
        if (const std::string why = ReadConsolePathText(rest, path); !why.empty()) {
            return where + why;
        }
        // This is checked after the path parses, so a malformed surplus line is reported as
        // malformed.
        if (read.Paths.size() == count) {
            return where + "more paths than the " + std::to_string(count) + " announced";
        }
        read.Paths.push_back(std::move(path));
    }
    // Text that ends inside the header names the first key not seen.
    if (key < std::size(keys)) {
        return "\"" + std::string(keys[key]) + "\" missing";
    }
    if (read.Paths.size() != count) {
        return std::to_string(count) + " paths announced, " + std::to_string(read.Paths.size()) +
               " found";
    }
    file = std::move(read);
    return {};
}

bool SaveConsolePointers(UserDialogs& dialogs, const std::string& path,
                         const ConsolePointersFile& file) {
    const std::string text = ConsolePointersText(file);
    // Returns true only when SaveFile's result equals the text's length.
    return SaveFile(dialogs, text.data(), text.size(), path, 0, nullptr) == text.size();
}

std::string LoadConsolePointers(const std::string& path, ConsolePointersFile& file) {
    std::string text;
    // Asking for kMaxFile + 1 bytes lets the check below tell a file at the cap from a larger one.
    if (const int error = ReadFileText(path, kMaxFile + 1, text); error != 0) {
        return error == kNotRegularFile ? "it is not a regular file" : "cannot open it";
    }
    if (text.size() > kMaxFile) {
        return "it is larger than any console pointers file";
    }
    return ReadConsolePointersText(text, file);
}
