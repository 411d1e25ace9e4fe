/*
 * Turns the command line into search choices and runs one step of the saved search chain against
 * the hooked process. ReadChoices matches the search type, reads its values at the chosen size,
 * and passes each --option to ReadOption, which refuses duplicates and conflicting options.
 * CmdSearch then decides from the restored chain whether to go on from the latest step, compare
 * with a chosen step, or start over. It checks the working preset's hook type, attaches, and runs
 * the pass with signal cancellation and terminal progress. It then reports a replaced chain and
 * prints the chain.
 */
#include <unistd.h>

#include <cstdio>

#include "cli/cli_help.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "core/chain/search_chain.h"
#include "core/search/value_text.h"

namespace {

// One --option NAME[=V1[,V2]] as a ticked row; false with error set.
bool ReadOption(const std::string& opt, std::uint32_t size, SearchChoices& c, std::string& error) {
    // Without '=', substr(0, npos) takes the whole text as the name and no values are read.
    const auto eq = opt.find('=');
    std::vector<std::string_view> names;
    for (const ExOptionRow& r : kExOptions) {
        names.push_back(r.Text);
    }
    // Matches the name against the option texts of kExOptions; a negative index means no match.
    const int index = MatchName(opt.substr(0, eq), names);
    if (index < 0) {
        error =
            "unknown option \"" + opt.substr(0, eq) + "\" (trawler-cli search --help lists them)";
        return false;
    }
    const ExOptionRow& row = kExOptions[static_cast<std::size_t>(index)];
    const std::string name(row.Text);
    std::vector<std::string> texts;
    if (eq != std::string::npos) {
        const std::string vals = opt.substr(eq + 1);
        // Only the first comma splits: "NAME=5,9" gives the texts 5 and 9.
        const auto comma = vals.find(',');
        texts.push_back(vals.substr(0, comma));
        if (comma != std::string::npos) {
            texts.push_back(vals.substr(comma + 1));
        }
    }
    // The count must match exactly. "=5" for a two-value option fails.
    const auto wanted = static_cast<std::size_t>(ExValueCount(row.Flag));
    if (texts.size() != wanted) {
        error = "option \"" + name + "\" takes " +
                (wanted == 0   ? "no value"
                 : wanted == 1 ? "one value (=V)"
                               : "two values (=LOW,HIGH)");
        return false;
    }
    // Duplicates are refused first. The new flag is then combined with all ticked flags so
    // CheckTickedOptions can judge the whole set.
    std::uint32_t ticked = row.Flag;
    for (const auto& t : c.Ticked) {
        if (t.Flag == row.Flag) {
            error = "option \"" + name + "\" is given twice";
            return false;
        }
        ticked |= t.Flag;
    }
    error = CheckTickedOptions(ticked);
    if (!error.empty()) {
        return false;
    }
    // Address options are read as plain hexadecimal; the others are read as typed values at the
    // search size.
    SearchChoices::ExRow read{row.Flag};
    std::uint64_t* into[] = {&read.Value1, &read.Value2};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (row.Addresses) {
            if (!ParseHex(texts[i], *into[i])) {
                error = "\"" + texts[i] + "\" is no hexadecimal address (option \"" + name + "\")";
                return false;
            }
            continue;
        }
        const ValueRead v = ReadOptionValue(texts[i], row.Flag, {ValueNotation::Typed, size});
        if (!v.ok()) {
            error = v.Problem;
            return false;
        }
        *into[i] = v.Value;
    }
    c.Ticked.push_back(read);
    return true;
}

// The choices the arguments make; false with error set.
bool ReadChoices(const Args& args, SearchChoices& c, std::string& error) {
    std::vector<std::string_view> names;
    for (const TypeChoice& t : kSearchTypes) {
        names.push_back(t.Text);
    }
    // The first positional names the search type; all later positionals are its values.
    const int index = MatchName(args.positional[0], names);
    if (index < 0) {
        error = "unknown search type \"" + args.positional[0] +
                "\" (trawler-cli search --help lists them)";
        return false;
    }
    const TypeChoice& type = kSearchTypes[static_cast<std::size_t>(index)];
    c.Type = type.Type;
    // The size is read before the values, because ReadValueText and ReadWildcardText depend on it.
    if (!OptSize(args, c.Size, error)) {
        return false;
    }
    // For a type taking one value given two, the message is "takes one value" and names the second
    // as one too many.
    const std::size_t given = args.positional.size() - 1;
    const auto wanted = static_cast<std::size_t>(type.Values);
    if (given != wanted) {
        error = "\"" + std::string(type.Text) + "\" " +
                (wanted == 0   ? "takes no value"
                 : given == 0  ? std::string("needs ") + (wanted == 1 ? "a VALUE" : "two VALUES")
                 : wanted == 1 ? "takes one value"
                               : "takes two values") +
                (given > wanted ? ": \"" + args.positional[wanted + 1] + "\" is one too many" : "");
        return false;
    }
    std::uint64_t* into[] = {&c.Value1, &c.Value2};
    for (std::size_t i = 0; i < given; ++i) {
        const std::string& text = args.positional[i + 1];
        // A wildcard value fills both fields: the value into Value1 and its mask into Value2.
        if (c.Type == SEARCH_KNOWN_WILDCARDS) {
            const WildcardRead w = ReadWildcardText(text, c.Size);
            if (!w.ok()) {
                error = w.Problem;
                return false;
            }
            c.Value1 = w.Value;
            c.Value2 = w.Mask;
            continue;
        }
        const ValueRead v = ReadValueText(text, {ValueNotation::Typed, c.Size});
        if (!v.ok()) {
            error = v.Problem;
            return false;
        }
        *into[i] = v.Value;
    }
    // These are ticked before the --option texts, so an --option naming the same flag fails as
    // given twice.
    if (args.has("--signed"))
        c.Ticked.push_back({EXS_SIGNED});
    if (args.has("--or-equal"))
        c.Ticked.push_back({EXS_OR_EQUAL});
    for (const std::string& opt : args.all("--option")) {
        if (!ReadOption(opt, c.Size, c, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CmdSearch(Session& s, const Args& args) {
    SearchChoices c;
    std::string error;
    std::uint64_t compareTo = 0;
    // --compare-to takes 0 to 100. Whether that step exists is checked after the chain is
    // restored.
    if (!ReadChoices(args, c, error) || !OptCount(args, "--compare-to", 0, 100, compareTo, error)) {
        return Usage(error);
    }
    if (args.has("--new") && args.has("--compare-to")) {
        return Usage("--new and --compare-to exclude each other (--new is --compare-to 0)");
    }
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    // The result of RestoreChain is not tested here. Its step count and problem are taken before
    // the search, to report a replaced chain afterwards.
    chain.RestoreChain();
    const unsigned oldSteps = chain.Steps();
    const std::string damage = chain.ChainProblem();
    // --new means the same as --compare-to 0.
    const bool startOver = args.has("--new") || (args.has("--compare-to") && compareTo == 0);
    // Going on from a chosen step needs a sound chain; starting over needs nothing of it.
    if (args.has("--compare-to") && compareTo != 0 && !chain.ChainProblem().empty()) {
        s.dialogs.error(chain.ChainProblem());
        return kFailed;
    }
    // A chain with 3 steps refuses --compare-to 4.
    if (args.has("--compare-to") && compareTo > oldSteps) {
        return Usage("the chain has no step " + args.get("--compare-to"));
    }
    // An initial dump on a chain with steps needs an explicit start-over, so steps are never
    // dropped by accident.
    if (c.Type == SEARCH_INITIAL_DUMP && oldSteps > 0 && !startOver) {
        return Usage("the chain has " + std::to_string(oldSteps) +
                     " steps and \"Initial Dump\" would start a new one: add --new to start over");
    }
    // Step 0 starts over; with no choice given, the search compares with the latest step.
    if (startOver || args.has("--compare-to")) {
        chain.SelectCompareTo(static_cast<int>(compareTo));
    } else {
        chain.CompareWithLatest();
    }
    const Preset& p = s.preset();
    // The hook type is checked after the chain checks but before attaching.
    if (p.HookType != HOOK_PROCESS) {
        std::fprintf(stderr,
                     "trawler-cli: the working preset \"%s\" has Hook Type %s; trawler-cli "
                     "searches a running process: hook a preset of Hook Type \"Process\"\n",
                     s.presetName().c_str(),
                     p.HookType == HOOK_FILE ? "\"File\" (it searches dump files)"
                     : p.HookType == 0       ? "none"
                                             : std::to_string(p.HookType).c_str());
        return kFailed;
    }
    if (!s.Attach())
        return kFailed;
    StopOnSignal stop;
    PassControl control;
    // A signal sets the cancel flag the pass watches.
    control.cancel = stop.stopped();
    const bool tty = ::isatty(STDERR_FILENO);
    int mib = 0;
    if (tty) {
        // Each step callback adds one to the MiB shown on the terminal line.
        control.step = [&] { std::fprintf(stderr, "\r%d MiB", ++mib); };
    }
    const int ok = chain.CmdSearch(c, control);
    if (tty)
        std::fprintf(stderr, "\r");
    if (!ok)
        return kFailed;
    // One step after the search means a new chain. The message says whether it replaced a damaged
    // chain or old steps.
    if (!damage.empty() && chain.Steps() == 1) {
        std::fprintf(stderr, "trawler-cli: a new chain replaces the damaged one: %s\n",
                     damage.c_str());
    } else if (oldSteps > 0 && chain.Steps() == 1) {
        std::fprintf(stderr, "trawler-cli: a new chain replaces the %u step%s of the old one\n",
                     oldSteps, oldSteps == 1 ? "" : "s");
    }
    // The exit status is whatever PrintChain returns.
    return PrintChain(chain, args);
}
