/*
 * Writes and reads the pointer paths file. PointerPathsText emits a comment header, eight keyed
 * lines in a fixed order and one numbered line per path. ReadPointerPathsText expects those keys
 * in that same order, then path lines numbered from 1. It builds a local copy that reaches the
 * caller only once every check passes. Path locations go through the preset location text both
 * ways, with ReadLocation pulling out a module named by its full file name.
 */
#include "core/hook/pointer_paths_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "core/base/fileio.h"
#include "core/base/values.h"
#include "core/hook/pointer_preset.h"

namespace {

// Cap on a paths file's size. The load below asks for one byte more, so an oversized file shows up
// as longer than this.
constexpr std::size_t kMaxFile = 1 << 20;
// Upper bound on the announced path count, checked before any path line is read.
constexpr std::size_t kMaxPaths = 100000;

// True only when the whole text is one number in base. An empty text, a trailing character such as
// "12x", or a value that does not fit Number all fail.
template <typename Number>
bool ReadNumber(std::string_view text, Number& out, int base) {
    if (text.empty()) {
        return false;
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A path line's location. A module loaded from two places is named by its full file name, which a
// preset's location does not take: it is read apart, and the rest as a location.
std::string ReadLocation(std::string_view text, PointerPath& path) {
    // For "[/usr/lib/a/libcore.so+0x4018]+0x0", start is 1 (past the '['), close is the first ']',
    // and plus is the '+' before 0x4018. The text between start and plus holds a '/', so module
    // becomes the full file name and ParsePresetExt sees "[module+0x4018]+0x0". A plain libcore.so
    // has no '/' and is parsed as it stands.
    const std::size_t start = std::min(text.find_first_not_of(" ["), text.size());
    const std::size_t close = std::min(text.find(']', start), text.size());
    const std::size_t plus = text.substr(0, close).rfind('+');
    std::string module;
    std::string location(text);
    if (plus != std::string_view::npos && plus > start &&
        text.substr(start, plus - start).find('/') != std::string_view::npos) {
        module = std::string(text.substr(start, plus - start));
        while (!module.empty() && module.back() == ' ') {
            module.pop_back();
        }
        location = std::string(text.substr(0, start)) + "module" + std::string(text.substr(plus));
    }
    PresetExt ext;
    if (std::string why = ParsePresetExt(location, ext); !why.empty()) {
        return why;
    }
    path = PathFromPresetExt(ext);
    if (!module.empty()) {
        path.Module = std::move(module);
    }
    return {};
}

}  // namespace

std::string PointerPathsText(const PointerPathsFile& f) {
    std::ostringstream out;
    // The keys and their order must match the keys array in ReadPointerPathsText, and the version
    // after trawler-paths must be the 1 it accepts.
    out << "# Trawler pointer paths: each numbered line leads from a module to the RAM start.\n"
        << "# trawler-cli paths check FILE keeps those that last after a restart of the emulator;\n"
        << "# trawler-cli paths preset FILE NUMBER makes one the working preset's RAM start.\n"
        << "trawler-paths 1\n"
        << "found-in " << f.FoundIn << "\n"
        << "checked-in " << f.CheckedIn << "\n"
        << "value " << HexText(f.ValueAddress, 8) << "\n"
        << "console " << HexText(f.ConsoleAddress, 8) << "\n"
        << "system " << f.System << "\n"
        << "ram-start " << HexText(f.RamStart, 8) << "\n"
        << "paths " << f.Paths.size() << "\n";
    for (std::size_t i = 0; i < f.Paths.size(); ++i) {
        // Numbered from 1, as the reader requires each path number to be one more than the count
        // of paths read so far.
        out << i + 1 << ' ' << DescribePresetExt(PresetExtFromPath(f.Paths[i])) << '\n';
    }
    return out.str();
}

std::string ReadPointerPathsText(std::string_view text, PointerPathsFile& file) {
    PointerPathsFile read;
    const char* const keys[] = {"trawler-paths", "found-in", "checked-in", "value",
                                "console",       "system",   "ram-start",  "paths"};
    // key indexes the next header key expected and count is the announced number of paths. line
    // counts every physical line, comments and blanks too, so messages name the line a person
    // sees.
    std::size_t key = 0, count = 0, line = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line;
        if (!row.empty() && row.back() == '\r') {
            row.remove_suffix(1);
        }
        if (row.empty() || row.front() == '#') {
            continue;
        }
        const std::size_t space = row.find(' ');
        const std::string_view word = row.substr(0, space);
        // A line with no space has an empty rest, which every value check rejects.
        const std::string_view rest = space == std::string_view::npos ? "" : row.substr(space + 1);
        const std::string where = "line " + std::to_string(line) + ": ";
        // All eight header keys come first, in order; after them every non-comment line is read as
        // a path line.
        if (key < std::size(keys)) {
            if (word != keys[key]) {
                return where + "\"" + keys[key] + "\" expected";
            }
            bool ok = true;
            switch (key++) {
                case 0:
                    ok = rest == "1";
                    break;
                case 1:
                    // from_chars takes a leading '-' for signed types, so a negative process id is
                    // turned away here.
                    ok = ReadNumber(rest, read.FoundIn, 10) && read.FoundIn >= 0;
                    break;
                case 2:
                    ok = ReadNumber(rest, read.CheckedIn, 10) && read.CheckedIn >= 0;
                    break;
                case 3:
                    ok = ReadNumber(rest, read.ValueAddress, 16);
                    break;
                case 4:
                    ok = ReadNumber(rest, read.ConsoleAddress, 16);
                    break;
                case 5:
                    ok = ReadNumber(rest, read.System, 10);
                    break;
                case 6:
                    ok = ReadNumber(rest, read.RamStart, 16);
                    break;
                default:
                    ok = ReadNumber(rest, count, 10) && count <= kMaxPaths;
                    break;
            }
            if (!ok) {
                return where + "a bad value for \"" + std::string(word) + "\"";
            }
            continue;
        }
        std::size_t number = 0;
        PointerPath path;
        // Path numbers must run on without gaps: after paths 1 and 2, a line numbered 4 gives
        // "path 3 expected".
        if (!ReadNumber(word, number, 10) || number != read.Paths.size() + 1) {
            return where + "path " + std::to_string(read.Paths.size() + 1) + " expected";
        }
        if (const std::string why = ReadLocation(rest, path); !why.empty()) {
            return where + why;
        }
        if (read.Paths.size() == count) {
            return where + "more paths than the " + std::to_string(count) + " announced";
        }
        read.Paths.push_back(std::move(path));
    }
    // An empty text stops here, naming trawler-paths as missing.
    if (key < std::size(keys)) {
        return "\"" + std::string(keys[key]) + "\" missing";
    }
    // Catches fewer path lines than announced, such as "2 paths announced, 1 found".
    if (read.Paths.size() != count) {
        return std::to_string(count) + " paths announced, " + std::to_string(read.Paths.size()) +
               " found";
    }
    // The caller's file changes only here, after every check has passed.
    file = std::move(read);
    return {};
}

bool SavePointerPaths(UserDialogs& dialogs, const std::string& path, const PointerPathsFile& file) {
    const std::string text = PointerPathsText(file);
    return SaveFile(dialogs, text.data(), text.size(), path, 0, nullptr) == text.size();
}

std::string LoadPointerPaths(const std::string& path, PointerPathsFile& file) {
    std::string text;
    // Asks for kMaxFile + 1 bytes, so a file over the cap comes back longer than kMaxFile and is
    // caught next.
    if (const int error = ReadFileText(path, kMaxFile + 1, text); error != 0) {
        return error == kNotRegularFile ? "it is not a regular file" : "cannot open it";
    }
    if (text.size() > kMaxFile) {
        return "it is larger than any paths file";
    }
    return ReadPointerPathsText(text, file);
}
