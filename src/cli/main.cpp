// trawler-cli: the search chains, hooks, reads, writes, cheats and pointer paths of Trawler from
// a terminal. It reads the same Trw.cfg and works on the same dump folder as the window.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/cli_help.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/chain/step_trash.h"
#include "core/cheats/cheat_db.h"

namespace {

// Pairs a command's argument rules with the function that runs it. main finds the entry whose
// spec.name equals the command name it built from the first one or two words.
struct Command {
    CommandSpec spec;
    int (*run)(Session&, const Args&);
};

// Each two-word command ("presets make", "cheats add", ...) is its own entry, and its name holds
// exactly one space, because main joins the first two arguments with one space before the lookup.
// The one-word entries of the same first word ("presets", "cheats", "pointers") stay separate
// commands.
const Command kCommands[] = {
    {{"processes", {"--json"}, 0, 0, ""}, CmdProcesses},
    {{"hook", {"--preset=", "--add", "--pid=", "--json"}, 0, 0, ""}, CmdHook},
    {{"presets", {"--json"}, 0, 0, ""}, CmdPresets},
    {{"presets make",
      {"--exe=", "--from=", "--full-process", "--system=", "--ram-size="},
      1,
      1,
      "a NAME"},
     CmdPresetsMake},
    {{"search",
      {"--size=", "--signed", "--or-equal", "--new", "--compare-to=", "--option*",
       "--pid=", "--json"},
      1,
      3,
      "a TYPE"},
     CmdSearch},
    {{"dump", {"--pid="}, 1, 1, "a FILE"}, CmdDump},
    {{"undo", {"--json"}, 0, 0, ""}, CmdUndo},
    {{"load", {"--json"}, 1, 1, "a FILE"}, CmdLoad},
    {{"results", {"--page=", "--rows=", "--view=", "--json"}, 0, 0, ""}, CmdResults},
    {{"export", {"--format=", "--column="}, 1, 1, "a FILE"}, CmdExport},
    {{"read", {"--size=", "--pid=", "--json"}, 1, 1, "an ADDR"}, CmdRead},
    {{"write", {"--size=", "--freeze=", "--every=", "--pid="}, 2, 2, "an ADDR and a VALUE"},
     CmdWrite},
    {{"cheats", {"--list", "--enable*", "--for=", "--pid="}, 1, 1, "a DBFILE"}, CmdCheats},
    {{"cheats import", {"--system=", "--form=", "--game="}, 2, 2, "a FILE and a DBFILE"},
     CmdCheatsImport},
    {{"cheats export", {"--form=", "--ticked", "--rom="}, 2, 2, "a DBFILE and a FILE"},
     CmdCheatsExport},
    {{"cheats add", {"--system="}, 3, 2 + MAX_CODE_LINES, "a DBFILE, a NAME and CODE lines"},
     CmdCheatsAdd},
    {{"paths find",
      {"--system=", "--levels=", "--max-offset=", "--out=", "--pid=", "--json"},
      2,
      2,
      "ADDR and CONSOLE_ADDR"},
     CmdPathsFind},
    {{"paths check", {"--pid=", "--json"}, 1, 3, "a FILE"}, CmdPathsCheck},
    {{"paths preset", {"--ram-size=", "--add", "--json"}, 2, 2, "a FILE and an INDEX"},
     CmdPathsPreset},
    {{"pointers",
      {"--levels=", "--max-offset=", "--out=", "--pid=", "--json"},
      1,
      1,
      "a CONSOLE_ADDR"},
     CmdPointers},
    {{"pointers check", {"--pid=", "--json"}, 1, 1, "a CONSOLE_ADDR"}, CmdPointersCheck},
    {{"pointers code", {"--size=", "--pid="}, 2, 2, "an INDEX and a VALUE"}, CmdPointersCode},
};

}  // namespace

// With no arguments at all, the usage text goes to stderr and the status is kUsage. An explicit
// --help or -h prints the same text to stdout and succeeds.
int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty() || all[0] == "--help" || all[0] == "-h") {
        std::fputs(kUsageText, all.empty() ? stderr : stdout);
        return all.empty() ? kUsage : kOk;
    }
    std::string name = all[0];
    std::size_t first = 1;
    // "paths" has no command of its own, so its second word is always joined. For example, "paths
    // find 0x10 0x20" becomes name "paths find", and the arguments start at index 2. A second word
    // that no entry knows, as in "paths foo", falls through to "unknown command".
    if (name == "paths") {
        if (all.size() < 2 || all[1] == "--help" || all[1] == "-h") {
            return all.size() < 2 ? Usage("paths needs find, check or preset")
                                  : (PrintCommandHelp(name), kOk);
        }
        name += " " + all[1];
        first = 2;
    } else if ((name == "cheats" && all.size() >= 2 &&
                (all[1] == "import" || all[1] == "export" || all[1] == "add")) ||
               (name == "presets" && all.size() >= 2 && all[1] == "make") ||
               (name == "pointers" && all.size() >= 2 && (all[1] == "check" || all[1] == "code"))) {
        // A database file named like the word is still reached as ./import.
        name += " " + all[1];
        // "cheats", "presets" and "pointers" are also commands on their own, so their second word
        // is joined only when it is one of the listed subwords. Otherwise it stays a positional
        // argument, as in "cheats game.db".
        first = 2;
    }
    const std::vector<std::string> rest(all.begin() + static_cast<std::ptrdiff_t>(first),
                                        all.end());
    // The scan stops at "--", so a "--help" after it reaches Parse as an ordinary argument. Help
    // is printed for the first word only; "cheats add --help" shows the cheats help. When
    // PrintCommandHelp returns false, the scan goes on and Parse deals with the flag.
    for (const std::string& a : rest) {
        if (a == "--")
            break;
        if ((a == "--help" || a == "-h") && PrintCommandHelp(name.substr(0, name.find(' '))))
            return kOk;
    }
    for (const Command& c : kCommands) {
        if (c.spec.name != name)
            continue;
        Args args;
        std::string error;
        std::uint64_t pid = 0;
        // --pid is limited to 1..0x7FFFFFFF, so the cast to int below cannot overflow. A pid that
        // was not given stays 0, which Session reads as "not given".
        if (!Parse(rest, c.spec, args, error) ||
            !OptCount(args, "--pid", 1, 0x7FFFFFFF, pid, error)) {
            return Usage(error);
        }
        // The session is built only after the arguments parse. Building it loads Trw.cfg, so a
        // usage error touches no file.
        Session s;
        s.pidArg = static_cast<int>(pid);
        const int status = c.run(s, args);
        // Files the command (or one before it, or a crash) set aside are deleted by a child
        // that outlives this process, so no command waits for a large delete.
        if (const std::string folder(FieldText(s.settings->DumpFolder)); !folder.empty()) {
            // The trash is emptied after every command that ran, whatever status it returned.
            EmptyTrashInBackground(folder, TrashEmptier::Process);
        }
        // Whatever the command made of it, a failure the core reported is a failure.
        return status == kOk && s.dialogs.Shown > 0 ? kFailed : status;
    }
    // Reached only when no entry's name matched, including an unknown second word of "paths".
    return Usage("unknown command \"" + name + "\"");
}
