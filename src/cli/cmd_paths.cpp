// paths find, check, preset: the Hook tab's "Find pointer paths" dialog from a terminal, with the
// paths kept in a text file between the steps.
#include <unistd.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/pointer_paths_file.h"
#include "core/hook/pointer_preset.h"
#include "core/hook/ram_address.h"

namespace {

// Renders one path through its preset-extension form, so the list, the JSON and a preset made from
// a path all show the same text.
std::string PathText(const PointerPath& path) {
    return DescribePresetExt(PresetExtFromPath(path));
}

// A console's RAM has its own size; PC has the preset's.
std::uint32_t PathsRamSize(const Session& s, std::uint32_t system) {
    return SystemRamSize(system) ? SystemRamSize(system) : s.preset().RamSize;
}

// ADDR CONSOLE_ADDR at positional[at], and the RAM start they give; kOk or an exit status.
int ReadValueAddresses(const Session& s, const Args& args, std::size_t at, std::uint32_t system,
                       PointerPathsFile& f) {
    // Expects two positionals at `at` and `at + 1`. CmdPathsFind passes 0; CmdPathsCheck passes 1,
    // and only when it has three positionals.
    const std::string& value = args.positional[at];
    const std::string& console = args.positional[at + 1];
    std::uint64_t c = 0;
    // The process address may use all 64 bits. The console address below is held to 32 bits, so
    // for example "1FFFFFFFF" is refused.
    if (!ParseHex(value, f.ValueAddress))
        return Usage("\"" + value + "\" is no process address (hexadecimal)");
    if (!ParseHex(console, c) || c > 0xFFFFFFFFu)
        return Usage("\"" + console + "\" is no console address (hexadecimal, 32 bits)");
    // The fields of f are set before the RAM start is known. On a failure the caller returns at
    // once and never uses the half-filled f.
    f.ConsoleAddress = static_cast<std::uint32_t>(c);
    f.System = system;
    const std::uint32_t ramSize = PathsRamSize(s, system);
    // RamStartFromValue gives the process address of console offset 0 for this pair, or nothing
    // when the console address cannot fit a RAM of ramSize there. The message then names all three
    // inputs.
    const auto start = RamStartFromValue(f.ValueAddress, f.ConsoleAddress, system, ramSize);
    if (!start) {
        return Usage("console address " + HexText(c, 8) + " (" + SystemName(system) +
                     ", RAM Size 0x" + HexText(ramSize, 1) + ") cannot lie at process address " +
                     AddressText(f.ValueAddress));
    }
    // This RAM start is what the pointer scan in find aims at, and what check compares against
    // when addresses are given anew.
    f.RamStart = *start;
    return kOk;
}

// A path that is not a regular file fails before any parsing. LoadPointerPaths reports failure as
// a non-empty reason, which is printed with the path.
int LoadFile(const std::string& path, PointerPathsFile& f) {
    if (!RegularFile(path, "paths file"))
        return kFailed;
    if (const std::string why = LoadPointerPaths(path, f); !why.empty()) {
        std::fprintf(stderr, "trawler-cli: %s is no pointer paths file: %s\n", path.c_str(),
                     why.c_str());
        return kFailed;
    }
    return kOk;
}

// The paths as a list, or their JSON form with what the command adds.
void PrintPaths(const Args& args, const std::string& path, const PointerPathsFile& f,
                const std::string& jsonExtra) {
    // In JSON, ram_start is a decimal number and system is its numeric code. jsonExtra is inserted
    // right after system, so it must begin with ", ", as the callers' texts do.
    if (args.has("--json")) {
        std::printf("{\"file\": %s, \"ram_start\": %llu, \"system\": %u%s, \"paths\": [",
                    Json(path).c_str(), static_cast<unsigned long long>(f.RamStart), f.System,
                    jsonExtra.c_str());
        for (std::size_t i = 0; i < f.Paths.size(); ++i)
            std::printf("%s%s", i ? ", " : "", Json(PathText(f.Paths[i])).c_str());
        std::printf("]}\n");
        return;
    }
    // The text form numbers paths from 1, the same numbers "paths preset" takes. With 25 paths it
    // prints 1 to 20, then "... 5 more".
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < f.Paths.size() && i < kShown; ++i)
        std::printf("%4zu  %s\n", i + 1, PathText(f.Paths[i]).c_str());
    if (f.Paths.size() > kShown)
        std::printf("      ... %zu more in %s\n", f.Paths.size() - kShown, path.c_str());
}

}  // namespace

// Scans the hooked process for module-based pointer paths that reach the RAM start derived from
// ADDR and CONSOLE_ADDR. It saves them with the addresses and pid, for "paths check" after a
// restart.
int CmdPathsFind(Session& s, const Args& args) {
    // --system overrides the preset's system only for this scan and the saved file; the preset
    // itself is untouched.
    std::uint32_t system = s.preset().GameSystem;
    if (args.has("--system") && !FindSystem(args.get("--system"), system))
        return Usage("--system takes " + SystemNames() + ", not \"" + args.get("--system") + "\"");
    PointerScanOptions options;
    // levels starts at the option's default, so an absent --levels keeps it. OptCount limits a
    // given value to 0 to 3, and OptHex writes --max-offset straight into options.
    std::uint64_t levels = static_cast<std::uint64_t>(options.MaxLevels);
    std::string error;
    if (!OptCount(args, "--levels", 0, 3, levels, error) ||
        !OptHex(args, "--max-offset", options.MaxOffset, error)) {
        return Usage(error);
    }
    options.MaxLevels = static_cast<int>(levels);
    PointerPathsFile f;
    // The addresses are checked before attaching, so bad input fails without touching the process.
    if (const int rc = ReadValueAddresses(s, args, 0, system, f); rc != kOk)
        return rc;
    // The default file name is appended directly to the dump folder text.
    const std::string out =
        args.get("--out", std::string(FieldText(s.settings->DumpFolder)) + "pointer-paths.txt");
    if (!s.Attach())
        return kFailed;
    PointerScanControl control;
    // Progress goes to stderr only when it is a terminal, so redirected output gets no
    // carriage-return lines.
    if (::isatty(STDERR_FILENO)) {
        control.progress = [](PointerScanStage stage, std::uint64_t done, std::uint64_t total) {
            const char* what = stage == PointerScanStage::Reading    ? "reading"
                               : stage == PointerScanStage::Indexing ? "indexing"
                                                                     : "searching";
            // The percentage guards against a total of 0. For example, done 3 of total 12 prints
            // 25%.
            std::fprintf(stderr, "\r%s %llu%%   ", what,
                         static_cast<unsigned long long>(total ? done * 100 / total : 0));
        };
    }
    const int pid = s.hook->pid();
    const PointerScanResult r = FindPointerPaths(s.memory, pid, f.RamStart, options, control);
    // Blanks the progress line only if it was drawn, so the messages below start on a clean line.
    if (control.progress)
        std::fprintf(stderr, "\r                    \r");
    const std::string start = AddressText(f.RamStart);
    // Only Done goes on. Each failure returns kFailed, and the catch-all message about the memory
    // map is printed only while StillHooked is true.
    switch (r.Status) {
        case PointerScanStatus::Done:
            break;
        case PointerScanStatus::TargetUnmapped:
            std::fprintf(
                stderr,
                "trawler-cli: nothing is mapped at %s in process %d: check the process address\n",
                start.c_str(), pid);
            return kFailed;
        case PointerScanStatus::NoAccess:
            std::fprintf(stderr, "trawler-cli: reading the memory of process %d was refused\n",
                         pid);
            return kFailed;
        default:
            if (s.StillHooked())
                std::fprintf(stderr, "trawler-cli: the memory map of process %d cannot be read\n",
                             pid);
            return kFailed;
    }
    // An empty result fails before saving, so a file already at `out` is left as it was.
    if (r.Paths.empty()) {
        std::fprintf(
            stderr,
            "trawler-cli: no path of up to %d pointers with offsets up to 0x%s leads to %s. "
            "Check the addresses, or try another value.\n",
            options.MaxLevels, HexText(options.MaxOffset, 1).c_str(), start.c_str());
        return kFailed;
    }
    // FoundIn lets "paths check" notice that it runs in the same process the paths came from.
    f.FoundIn = pid;
    f.Paths = r.Paths;
    // The file is saved before anything is printed; a failed save returns with no listing.
    if (!SavePointerPaths(s.dialogs, out, f))
        return kFailed;
    if (!args.has("--json")) {
        // BytesRead >> 20 gives whole MiB: 0x3000000 bytes prints 48. The text is printed before
        // the list that PrintPaths adds below.
        std::printf(
            "%zu paths lead to the RAM start %s (%s: console address %s at process address "
            "%s; %llu MiB read%s)\nkept in %s. Restart the emulator, then: trawler-cli paths check "
            "%s\n",
            f.Paths.size(), start.c_str(), SystemName(system).c_str(),
            HexText(f.ConsoleAddress, 8).c_str(), AddressText(f.ValueAddress).c_str(),
            static_cast<unsigned long long>(r.BytesRead >> 20),
            r.Truncated ? ", only the shortest kept" : "", out.c_str(), out.c_str());
    }
    // Only the JSON form carries the truncated flag; the text form already said it in the summary.
    PrintPaths(args, out, f, std::string(", \"truncated\": ") + (r.Truncated ? "true" : "false"));
    return kOk;
}

// Keeps only the stored paths that still lead to a common RAM start in the current process. It
// rewrites the file with the survivors and that start.
int CmdPathsCheck(Session& s, const Args& args) {
    // Two positionals would be FILE ADDR without the console address. The accepted forms are one
    // positional or three.
    if (args.positional.size() == 2)
        return Usage(
            "paths check takes FILE, or FILE ADDR CONSOLE_ADDR for a RAM start known anew");
    const std::string& path = args.positional[0];
    PointerPathsFile f;
    if (const int rc = LoadFile(path, f); rc != kOk)
        return rc;
    // A RAM start given anew for this run is checked exactly; else the paths vote.
    std::optional<std::uint64_t> expected;
    // given is a copy read with the file's system. Only its RamStart is used, so the stored
    // ValueAddress and ConsoleAddress in f stay as found.
    PointerPathsFile given = f;
    if (args.positional.size() == 3) {
        if (const int rc = ReadValueAddresses(s, args, 1, f.System, given); rc != kOk)
            return rc;
        // With expected set, CheckPathsAfterRestart is given that exact start; without it, nothing
        // is expected.
        expected = given.RamStart;
    }
    if (!s.Attach())
        return kFailed;
    const int pid = s.hook->pid();
    // CheckedIn of 0 means the file was never checked, so the note shows only on a first check in
    // the finding process. It is a warning only.
    if (pid == f.FoundIn && f.CheckedIn == 0) {
        std::fprintf(stderr,
                     "trawler-cli: note: process %d is the one the paths were found in; "
                     "the check means something after a restart of the emulator\n",
                     pid);
    }
    // The RAM size comes from the file's system, not the working preset's, except for PC.
    const std::uint32_t ramSize = PathsRamSize(s, f.System);
    const RestartCheck check = CheckPathsAfterRestart(s.memory, pid, f.Paths, expected, ramSize);
    // Kept holds indices into f.Paths. When it is empty, the file is not rewritten.
    if (check.Kept.empty()) {
        std::fprintf(stderr,
                     "trawler-cli: no path leads anywhere common in process %d where 0x%s bytes "
                     "of RAM are mapped; %s was kept. Is this the restarted emulator?\n",
                     pid, HexText(std::uint64_t{ramSize} + 1, 1).c_str(), path.c_str());
        return kFailed;
    }
    const std::size_t before = f.Paths.size();
    std::vector<PointerPath> kept;
    // The survivors keep the order in which check.Kept lists them.
    for (const std::size_t i : check.Kept)
        kept.push_back(f.Paths[i]);
    f.Paths = std::move(kept);
    // CheckedIn stops the same-process note from showing again. RamStart becomes the address the
    // kept paths reach in this process.
    f.CheckedIn = pid;
    f.RamStart = check.Target;
    if (!SavePointerPaths(s.dialogs, path, f))
        return kFailed;
    if (!args.has("--json")) {
        std::printf("%zu of %zu paths lead to %s in process %d\n", f.Paths.size(), before,
                    AddressText(check.Target).c_str(), pid);
    }
    // "checked" is the path count before filtering, so it can be compared with the length of
    // "paths".
    PrintPaths(
        args, path, f,
        ", \"process\": " + std::to_string(pid) + ", \"checked\": " + std::to_string(before));
    return kOk;
}

// Turns one numbered path from the file into the working preset's RAM start, and optionally stores
// it in a preset slot.
int CmdPathsPreset(Session& s, const Args& args) {
    const std::string& path = args.positional[0];
    std::uint64_t ramSize = 0;
    std::string error;
    // OptHex leaves ramSize at 0 when --ram-size is absent. The range test below applies only to a
    // given value.
    if (!OptHex(args, "--ram-size", ramSize, error))
        return Usage(error);
    const std::string sizeRange =
        "--ram-size takes the highest offset in hexadecimal (7FFFFF for 8 MiB), 1 to FFFFFFFF";
    if (args.has("--ram-size") && (ramSize == 0 || ramSize > 0xFFFFFFFFu))
        return Usage(sizeRange);
    PointerPathsFile f;
    if (const int rc = LoadFile(path, f); rc != kOk)
        return rc;
    // The file's system has a RAM of its own size; PC keeps the preset's.
    if (!args.has("--ram-size"))
        ramSize = SystemRamSize(f.System) ? SystemRamSize(f.System) : s.preset().RamSize;
    // This is reached when the size comes from a PC file's system and the working preset's RamSize
    // is 0.
    if (ramSize == 0)
        return Usage("the preset needs a RAM Size: " + sizeRange);
    std::uint64_t index = 0;
    // The range is 1 to the path count, matching the list numbering. A file with no paths accepts
    // no number.
    if (!ParseCount(args.positional[1], 1, f.Paths.size(), index)) {
        return Usage(path + " has paths 1 to " + std::to_string(f.Paths.size()) + ", not \"" +
                     args.positional[1] + "\"");
    }
    const PointerPath& chosen = f.Paths[index - 1];
    // The refusal comes before the working preset changes, so nothing is altered or saved.
    if (chosen.Module.find('/') != std::string::npos) {
        std::fprintf(stderr,
                     "trawler-cli: path %llu of %s starts in %s, one of several modules of that "
                     "file name; a preset names its module by file name alone and could not tell "
                     "them apart\n",
                     static_cast<unsigned long long>(index), path.c_str(), chosen.Module.c_str());
        return kFailed;
    }
    Preset& p = s.settings->CurrPreset;
    // MakePathPreset rewrites the working preset and its extension in place. p refers to the
    // settings, so the output below reads the new values.
    MakePathPreset(p, s.ext->CurrPreset, chosen, f.System, static_cast<std::uint32_t>(ramSize));
    int slot = -1;
    bool replaced = false;
    // slot stays -1 without --add. A negative slot from StoreWorkingPreset fails before anything
    // is saved.
    if (args.has("--add") && (slot = StoreWorkingPreset(s, replaced)) < 0)
        return kFailed;
    // Saved even without --add, so the changed working preset persists.
    if (!s.Save())
        return kFailed;
    // Describes the extension MakePathPreset just wrote, the same text PathText gives for a path.
    const std::string where = DescribePresetExt(s.ext->CurrPreset);
    if (args.has("--json")) {
        const std::string stored = slot >= 0 ? ", \"stored_slot\": " + std::to_string(slot) : "";
        std::printf("{\"preset\": %s, \"ram_start\": %s, \"ram_size\": %u, \"system\": %u%s}\n",
                    Json(s.presetName()).c_str(), Json(where).c_str(), p.RamSize, p.GameSystem,
                    stored.c_str());
        return kOk;
    }
    std::printf("the working preset \"%s\" now starts its RAM at %s (RAM Size 0x%s, %s)\n",
                s.presetName().c_str(), where.c_str(), HexText(p.RamSize, 1).c_str(),
                SystemName(p.GameSystem).c_str());
    if (slot >= 0) {
        std::printf("kept as stored preset \"%s\" (slot %d%s)\n", s.presetName().c_str(), slot,
                    replaced ? ", replacing the one of that name" : "");
    }
    return kOk;
}
