#include "cli/cli_args.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Lower case, "<value>" placeholders out, one space between words.
std::string Normalize(std::string_view text) {
    std::string s = Lower(std::string(text));
    for (std::size_t at; (at = s.find("<value>")) != std::string::npos;) {
        s.erase(at, 7);
    }
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// The name without a closing "(...)" note.
std::string WithoutNote(const std::string& name) {
    if (name.empty() || name.back() != ')') {
        return name;
    }
    const std::size_t open = name.rfind(" (");
    return open == std::string::npos ? name : name.substr(0, open);
}

std::string OptionName(std::string_view spec) {
    while (!spec.empty() && (spec.back() == '=' || spec.back() == '*')) {
        spec.remove_suffix(1);
    }
    return std::string(spec);
}

}  // namespace

bool Parse(const std::vector<std::string>& argv, const CommandSpec& spec, Args& args,
           std::string& error) {
    const std::string command(spec.name);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        const bool number = a.size() > 1 && a[0] == '-' &&
                            (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
        if (optionsEnded || a.size() < 2 || a[0] != '-' || number) {
            args.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, eq);
        const auto known = std::find_if(spec.options.begin(), spec.options.end(),
                                        [&](std::string_view o) { return OptionName(o) == name; });
        if (known == spec.options.end()) {
            error = "unknown option \"" + name + "\" for " + command + " (";
            for (std::size_t k = 0; k < spec.options.size(); ++k) {
                error += (k ? ", " : "") + OptionName(spec.options[k]);
            }
            error += spec.options.empty() ? "it takes none)" : ")";
            return false;
        }
        const bool takesValue = known->back() == '=' || known->back() == '*';
        std::string value;
        if (!takesValue && eq != std::string::npos) {
            error = name + " takes no value";
            return false;
        }
        if (takesValue && eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (takesValue && i + 1 < argv.size()) {
            value = argv[++i];
        } else if (takesValue) {
            error = "option " + name + " needs a value";
            return false;
        }
        if (args.has(name) && known->back() != '*') {
            error = name + " is given twice";
            return false;
        }
        args.options[name].push_back(value);
    }
    if (args.positional.size() < spec.minArgs) {
        error = command + " needs " + std::string(spec.argNames);
        return false;
    }
    if (args.positional.size() > spec.maxArgs) {
        error = command + ": unexpected argument \"" + args.positional[spec.maxArgs] + "\"";
        return false;
    }
    return true;
}

int Usage(const std::string& error) {
    std::fprintf(stderr, "trawler-cli: %s\nTry 'trawler-cli --help'.\n", error.c_str());
    return kUsage;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int MatchName(std::string_view typed, const std::vector<std::string_view>& texts) {
    const std::string want = Normalize(typed);
    int shortMatch = -1, shortCount = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = Normalize(texts[i]);
        if (name == want) {
            return static_cast<int>(i);
        }
        if (WithoutNote(name) == want) {
            shortMatch = static_cast<int>(i);
            ++shortCount;
        }
    }
    return shortCount == 1 ? shortMatch : -1;
}
