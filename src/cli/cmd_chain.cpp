// dump, undo, load: the chain's files without a comparison.
#include <cstdio>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "core/chain/search_chain.h"

// The named file reaches the chain through s.dialogs.Files, not as an argument. A stop signal sets
// the cancel flag that the dump is given.
int CmdDump(Session& s, const Args& args) {
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    chain.RestoreChain();
    s.dialogs.Files.push_back(args.positional[0]);
    if (!s.Attach())
        return kFailed;
    StopOnSignal stop;
    PassControl control;
    control.cancel = stop.stopped();
    return chain.CmdDumpOnly(control) ? kOk : kFailed;
}

int CmdUndo(Session& s, const Args& args) {
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    chain.RestoreChain();
    if (!chain.ChainProblem().empty()) {
        s.dialogs.error(chain.ChainProblem());
        return kFailed;
    }
    // Steps are counted before the undo so that the chain reread from disk can be checked for
    // exactly one step fewer.
    const unsigned before = chain.Steps();
    if (before == 0)
        return Usage("the chain has no step to undo");
    if (!chain.CmdUndoSearch())
        return kFailed;
    // The chain file is the step's only record: the step is gone only once it says so.
    SearchChain after(*s.hook, *s.ram, *s.settings);
    // A fresh SearchChain rereads the files. If its count did not drop by one, the removal never
    // reached the chain file.
    if (!after.RestoreChain() || after.Steps() != before - 1) {
        std::fprintf(stderr,
                     "trawler-cli: cannot remove step %u: the chain file in %s cannot be "
                     "written\n",
                     before, chain.Folder().c_str());
        return kFailed;
    }
    return PrintChain(chain, args);
}

// The file is checked as a regular file before anything else, then handed over through
// s.dialogs.Files as in dump.
int CmdLoad(Session& s, const Args& args) {
    if (!RegularFile(args.positional[0], "search file"))
        return kFailed;
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    chain.RestoreChain();
    s.dialogs.Files.push_back(args.positional[0]);
    return chain.CmdLoadSearch(1) ? PrintChain(chain, args) : kFailed;
}
