#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "cli/output.h"
#include "cli/session.h"
#include "core/base/values.h"
#include "core/chain/search_chain.h"
#include "core/search/value_codec.h"

int CmdSearch(Session& s, const Args& args) {
    if (args.positional.empty())
        return Usage("search needs a TYPE");
    SearchChoices c;
    const std::string type = Lower(args.positional[0]);
    bool known = false;
    for (const TypeChoice& t : kSearchTypes) {
        if (Lower(std::string(t.Text)) == type) {
            c.Type = t.Type;
            known = true;
        }
    }
    if (!known)
        return Usage("unknown search type \"" + args.positional[0] + "\"");
    const std::string size = args.get("--size", "1");
    if (size != "1" && size != "2" && size != "4" && size != "8") {
        return Usage("--size must be 1, 2, 4 or 8");
    }
    c.Size = static_cast<std::uint32_t>(std::stoul(size));
    // Values as typed: the chain reads them in hexadecimal.
    std::uint64_t values[2] = {0, 0};
    for (std::size_t i = 1; i < args.positional.size() && i <= 2; ++i) {
        const std::string& text = args.positional[i];
        if (c.Type == SEARCH_KNOWN_WILDCARDS) {
            const std::string digits = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
            for (char ch : digits) {
                if (ch != '*' && !FilterHexChar(ch))
                    return Usage("\"" + text + "\" is no hexadecimal value with wildcards");
            }
            c.Value1Text = digits;
            continue;
        }
        if (!ParseValue(text, c.Size, values[i - 1])) {
            return Usage("\"" + text + "\" is no " + size + "-byte value");
        }
    }
    if (c.Type != SEARCH_KNOWN_WILDCARDS) {
        c.Value1Text = HexText(values[0], 1);
        c.Value2Text = HexText(values[1], 1);
    }
    if (args.has("--signed"))
        c.Ticked.push_back({EXS_SIGNED, "-", "-"});
    if (args.has("--or-equal"))
        c.Ticked.push_back({EXS_OR_EQUAL, "-", "-"});
    auto it = args.options.find("--option");
    for (const std::string& opt :
         it == args.options.end() ? std::vector<std::string>{} : it->second) {
        const auto eq = opt.find('=');
        const std::string name = Lower(opt.substr(0, eq));
        const ExOptionRow* row = nullptr;
        for (const ExOptionRow& r : kExOptions) {
            if (Lower(std::string(r.Text)) == name)
                row = &r;
        }
        if (!row)
            return Usage("unknown option \"" + opt.substr(0, eq) + "\"");
        std::string v1 = "0", v2 = "0";
        if (eq != std::string::npos) {
            const std::string vals = opt.substr(eq + 1);
            const auto comma = vals.find(',');
            v1 = vals.substr(0, comma);
            v2 = comma == std::string::npos ? "0" : vals.substr(comma + 1);
        }
        std::uint64_t a = 0, b = 0;
        if (!ParseValue(v1, 8, a) || !ParseValue(v2, 8, b)) {
            return Usage("bad values in option \"" + opt + "\"");
        }
        c.Ticked.push_back({row->Flag, HexText(a, 1), HexText(b, 1)});
    }
    auto settings = std::make_unique<ConfigData>(*s.settings);
    settings->InputType = 1;  // the texts above are hexadecimal
    SearchChain chain(*s.hook, *s.ram, *settings);
    chain.RestoreChain();
    if (args.has("--compare-to")) {
        const int k = std::atoi(args.get("--compare-to").c_str());
        // 0 starts over, whatever the folder holds; any other step needs a sound chain.
        if (k != 0 && !chain.ChainProblem().empty()) {
            s.dialogs.error(chain.ChainProblem());
            return kFailed;
        }
        if (k < 0 || k > static_cast<int>(chain.Steps())) {
            return Usage("the chain has no step " + args.get("--compare-to"));
        }
        chain.SelectCompareTo(k);
    } else {
        chain.CompareWithLatest();
    }
    if (!s.Attach(args))
        return kFailed;
    PassControl control;
    const bool tty = ::isatty(STDERR_FILENO);
    int mib = 0;
    if (tty) {
        control.step = [&] { std::fprintf(stderr, "\r%d MiB", ++mib); };
    }
    const int ok = chain.CmdSearch(c, control);
    if (tty)
        std::fprintf(stderr, "\r");
    return ok ? PrintChain(chain, args) : kFailed;
}

int CmdChainFile(Session& s, const Args& args, const std::string& command) {
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    chain.RestoreChain();
    if (command == "undo") {
        if (!chain.ChainProblem().empty()) {
            s.dialogs.error(chain.ChainProblem());
            return kFailed;
        }
        if (chain.Steps() == 0)
            return Usage("the chain has no step to undo");
        return chain.CmdUndoSearch() ? PrintChain(chain, args) : kFailed;
    }
    if (args.positional.empty())
        return Usage(command + " needs a FILE");
    s.dialogs.Files.push_back(args.positional[0]);
    if (command == "dump") {
        if (!s.Attach(args))
            return kFailed;
        return chain.CmdDumpOnly() ? kOk : kFailed;
    }
    return chain.CmdLoadSearch(1) ? PrintChain(chain, args) : kFailed;
}
