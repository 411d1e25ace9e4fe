// pointers, pointers check, pointers code: the game's own pointers to a value in console RAM,
// kept in the dump folder while the value moves, and a code that writes through one.
#include <cstdio>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/pointers/console_pointers_file.h"
#include "core/pointers/pointer_code.h"
#include "core/search/value_text.h"

namespace {

// Every pointers command uses this one fixed file in the dump folder. It is how find, check and
// code share their paths.
std::string PointersFile(const Session& s) {
    return std::string(FieldText(s.settings->DumpFolder)) + kConsolePointersName;
}

// The console's whole RAM as it is now; kOk or an exit status after a message.
int ReadConsoleRam(Session& s, std::vector<std::uint8_t>& bytes) {
    // A non-empty reason from ConsolePointerProblem stops before attaching.
    if (const std::string why = ConsolePointerProblem(s.preset().GameSystem); !why.empty()) {
        std::fprintf(stderr, "trawler-cli: %s\n", why.c_str());
        return kFailed;
    }
    if (!s.Attach())
        return kFailed;
    // RamSize is the highest offset, so the buffer holds RamSize + 1 bytes: 0x7FFFFF gives
    // 0x800000, 8 MiB.
    bytes.assign(std::size_t{s.preset().RamSize} + 1, 0);
    // A read returning 0 is failure. The message is printed only while StillHooked is true.
    if (s.ram->ReadRAM(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) == 0) {
        if (s.StillHooked())
            std::fprintf(stderr, "trawler-cli: cannot read the %s's RAM (%zu bytes)\n",
                         SystemName(s.preset().GameSystem).c_str(), bytes.size());
        return kFailed;
    }
    return kOk;
}

// Parses a 32-bit console address; returns kOk or the Usage status with the bad text quoted.
int ReadTarget(const std::string& text, std::uint32_t& target) {
    std::uint64_t a = 0;
    if (!ParseHex(text, a) || a > 0xFFFFFFFFu)
        return Usage("\"" + text + "\" is no console address (hexadecimal, 32 bits)");
    target = static_cast<std::uint32_t>(a);
    return kOk;
}

// In JSON, value is printed as eight hex digits and checks is the count of successful "pointers
// check" runs.
void PrintPaths(const Args& args, const std::string& file, const ConsolePointersFile& f) {
    if (args.has("--json")) {
        std::printf(
            "{\"file\": %s, \"system\": %s, \"value\": \"%08X\", \"checks\": %u, "
            "\"paths\": [",
            Json(file).c_str(), Json(SystemName(f.System)).c_str(), f.Value, f.Checks);
        for (std::size_t i = 0; i < f.Paths.size(); ++i)
            std::printf("%s%s", i ? ", " : "", Json(ConsolePathText(f.Paths[i])).c_str());
        std::printf("]}\n");
        return;
    }
    // At most 20 are listed, numbered from 1: the numbers "pointers code" takes.
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < f.Paths.size() && i < kShown; ++i)
        std::printf("%4zu  %s\n", i + 1, ConsolePathText(f.Paths[i]).c_str());
    if (f.Paths.size() > kShown)
        std::printf("      ... %zu more in %s\n", f.Paths.size() - kShown, file.c_str());
}

// Loads the shared file and refuses one found on another system than the working preset's, so
// paths are never followed in another system's RAM.
int LoadPaths(const Session& s, ConsolePointersFile& f) {
    const std::string file = PointersFile(s);
    if (!RegularFile(file, "console pointers file"))
        return kFailed;
    if (const std::string why = LoadConsolePointers(file, f); !why.empty()) {
        std::fprintf(stderr, "trawler-cli: %s is no console pointers file: %s\n", file.c_str(),
                     why.c_str());
        return kFailed;
    }
    if (f.System != s.preset().GameSystem) {
        std::fprintf(stderr,
                     "trawler-cli: the pointers in %s were found on %s, the working preset is "
                     "%s\n",
                     file.c_str(), SystemName(f.System).c_str(),
                     SystemName(s.preset().GameSystem).c_str());
        return kFailed;
    }
    return kOk;
}

}  // namespace

int CmdPointers(Session& s, const Args& args) {
    ConsolePointerOptions options;
    // Levels here run from 1 to 3, not 0 to 3 as in "paths find". Absent options keep the defaults
    // in ConsolePointerOptions.
    std::uint64_t levels = options.Levels, maxOffset = options.MaxOffset;
    std::string error;
    if (!OptCount(args, "--levels", 1, 3, levels, error) ||
        !OptHex(args, "--max-offset", maxOffset, error) || maxOffset > 0xFFFFFF) {
        return Usage(error.empty() ? "--max-offset takes up to FFFFFF" : error);
    }
    options.Levels = static_cast<unsigned>(levels);
    options.MaxOffset = static_cast<std::uint32_t>(maxOffset);
    // Starts with the working preset's system and no paths; ReadTarget then fills Value with the
    // target address.
    ConsolePointersFile f{s.preset().GameSystem, 0, 0, {}};
    if (const int rc = ReadTarget(args.positional[0], f.Value); rc != kOk)
        return rc;
    std::vector<std::uint8_t> bytes;
    if (const int rc = ReadConsoleRam(s, bytes); rc != kOk)
        return rc;
    // Searches a snapshot of the whole RAM. A non-empty Problem fails before anything is saved.
    ConsolePointerFind find = FindConsolePointers({f.System, bytes}, f.Value, options);
    if (!find.Problem.empty()) {
        std::fprintf(stderr, "trawler-cli: %s\n", find.Problem.c_str());
        return kFailed;
    }
    f.Paths = std::move(find.Paths);
    const std::string file = PointersFile(s);
    // The dump folder copy is written first and --out adds a second copy; either failure fails.
    // This happens before the empty test, so an empty list also replaces the file.
    if (!SaveConsolePointers(s.dialogs, file, f) ||
        (args.has("--out") && !SaveConsolePointers(s.dialogs, args.get("--out"), f))) {
        return kFailed;
    }
    if (f.Paths.empty()) {
        std::fprintf(stderr,
                     "trawler-cli: no pointer in the RAM leads to %08X within 0x%X bytes over %u "
                     "levels\n",
                     f.Value, options.MaxOffset, options.Levels);
        return kFailed;
    }
    // Truncation is only a warning; the paths found are still saved and printed.
    if (find.Truncated)
        std::fprintf(stderr, "trawler-cli: more paths than these; check after the value moves\n");
    PrintPaths(args, file, f);
    return kOk;
}

// Narrows the stored paths to those that reach the value's new address after it has moved in the
// game.
int CmdPointersCheck(Session& s, const Args& args) {
    std::uint32_t target = 0;
    if (const int rc = ReadTarget(args.positional[0], target); rc != kOk)
        return rc;
    ConsolePointersFile f;
    if (const int rc = LoadPaths(s, f); rc != kOk)
        return rc;
    std::vector<std::uint8_t> bytes;
    if (const int rc = ReadConsoleRam(s, bytes); rc != kOk)
        return rc;
    // Follows each stored path in the current RAM snapshot and keeps those that end at the target.
    const std::vector<ConsolePointerPath> kept =
        KeepConsolePaths(f.Paths, {f.System, bytes}, target);
    // With no survivor the file is not touched, so a wrong target address loses nothing.
    if (kept.empty()) {
        std::fprintf(stderr,
                     "trawler-cli: none of the %zu paths leads to %08X; the file is left as it "
                     "was\n",
                     f.Paths.size(), target);
        return kFailed;
    }
    std::fprintf(stderr, "trawler-cli: %zu of %zu paths lead to %08X\n", kept.size(),
                 f.Paths.size(), target);
    // The new target becomes the stored value and Checks grows by one. After two successful
    // checks, Checks is 2.
    f.Paths = kept;
    f.Value = target;
    ++f.Checks;
    if (!SaveConsolePointers(s.dialogs, PointersFile(s), f))
        return kFailed;
    PrintPaths(args, PointersFile(s), f);
    return kOk;
}

int CmdPointersCode(Session& s, const Args& args) {
    std::uint64_t index = 0;
    // The size defaults to 4. OptSize may accept 8, but a pointer code writes at most 32 bits, so
    // 8 is refused.
    std::uint32_t size = 4;
    std::string error;
    if (!OptSize(args, size, error) || size == 8)
        return Usage(error.empty() ? "--size takes 1, 2 or 4 for a pointer code" : error);
    // This only checks the number's form; the bound against the file's real path count comes after
    // loading.
    if (!ParseCount(args.positional[0], 1, 100000, index))
        return Usage("\"" + args.positional[0] + "\" is no path number");
    // The value is read at the chosen size before the file or RAM is touched, so a bad value fails
    // early.
    const ValueRead typed = ReadValueText(args.positional[1], {ValueNotation::Typed, size});
    if (!typed.ok())
        return Usage(typed.Problem);
    const std::uint64_t value = typed.Value;
    ConsolePointersFile f;
    if (const int rc = LoadPaths(s, f); rc != kOk)
        return rc;
    if (index > f.Paths.size())
        return Usage("there are " + std::to_string(f.Paths.size()) + " paths, not " +
                     std::to_string(index));
    std::vector<std::uint8_t> bytes;
    if (const int rc = ReadConsoleRam(s, bytes); rc != kOk)
        return rc;
    // Users number paths from 1, so index 1 is Paths[0]. The current RAM is passed as well, so the
    // code is built against the RAM as it is now.
    const PointerCode code = MakePointerCode({f.System, bytes}, f.Paths[index - 1],
                                             static_cast<std::uint32_t>(value), size);
    if (!code.Why.empty()) {
        std::fprintf(stderr, "trawler-cli: %s: %s\n", ConsolePathText(f.Paths[index - 1]).c_str(),
                     code.Why.c_str());
        return kFailed;
    }
    // Splits the code at each "\r\n" and prints each piece with a plain newline: "A\r\nB\r\n"
    // prints A and B.
    for (std::size_t at = 0, end; (end = code.Text.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        std::printf("%s\n", code.Text.substr(at, end - at).c_str());
    return kOk;
}
