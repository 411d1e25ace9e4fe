// trawler-cli: the search chains, hooks, reads, writes and cheats of Trawler from a terminal.
// It reads the same Trw.cfg and works on the same dump folder as the window.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/session.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsageText, argc < 2 ? stderr : stdout);
        return argc < 2 ? kUsage : kOk;
    }
    const std::string command = argv[1];
    Args args;
    std::string error;
    if (!Parse(argc, argv, 2, args, error))
        return Usage(error);
    if (args.has("--help")) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    Session s;
    if (command == "processes")
        return CmdProcesses(s);
    if (command == "hook")
        return CmdHook(s, args);
    if (command == "search")
        return CmdSearch(s, args);
    if (command == "dump" || command == "undo" || command == "load")
        return CmdChainFile(s, args, command);
    if (command == "results")
        return CmdResults(s, args);
    if (command == "export")
        return CmdExport(s, args);
    if (command == "read")
        return CmdRead(s, args);
    if (command == "write")
        return CmdWrite(s, args);
    if (command == "cheats")
        return CmdCheats(s, args);
    return Usage("unknown command \"" + command + "\"");
}
