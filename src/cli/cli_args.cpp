#include "cli/cli_args.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/base/values.h"

const char* const kUsageText =
    "usage: trawler-cli COMMAND [ARGS] [--pid N] [--json]\n"
    "\n"
    "  processes                         list running programs\n"
    "  hook --preset NAME|FILE           make a stored preset or a preset file the working one,\n"
    "                                    find its process and its RAM\n"
    "  search TYPE [VALUE [VALUE2]] --size 1|2|4|8 [--signed] [--or-equal]\n"
    "         [--compare-to N] [--option NAME[=V1[,V2]]]...\n"
    "                                    dump and run the next step of the chain\n"
    "  dump FILE                         dump the RAM to FILE (Dump Only)\n"
    "  undo                              drop the last step of the chain\n"
    "  load FILE                         continue a chain from a search file\n"
    "  results [--page N] [--rows R] [--view hex|dec|sdec|float]\n"
    "  export --format hex|dec|float|codes [--column K] FILE\n"
    "  read ADDR [--size N]              read at a console address\n"
    "  write ADDR VALUE [--size N] [--freeze SECONDS]\n"
    "  cheats DBFILE [--list] [--enable NAME]... [--for SECONDS]\n"
    "\n"
    "TYPE and NAME are the window's own texts, matched without case (\"known value\",\n"
    "\"not equal to\", \"ignore results that are 0\"). VALUE is decimal, 0x-prefixed hexadecimal,\n"
    "or a number with a point for a float/double. Trw.cfg and the dump folder are the window's.\n";

namespace {

const std::vector<std::string> kFlags = {"--signed", "--or-equal", "--json", "--list", "--help"};

}  // namespace

bool Parse(int argc, char** argv, int from, Args& args, std::string& error) {
    for (int i = from; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || a == "--") {
            args.positional.push_back(a);
            continue;
        }
        if (std::find(kFlags.begin(), kFlags.end(), a) != kFlags.end()) {
            args.options[a].push_back("");
        } else if (i + 1 < argc) {
            args.options[a].push_back(argv[++i]);
        } else {
            error = "option " + a + " needs a value";
            return false;
        }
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

// A number as typed: 0x-prefixed hexadecimal, with a point a float/double, else decimal.
// Fails for text that is none of these or does not fit the size.
bool ParseValue(const std::string& text, std::uint32_t size, std::uint64_t& value) {
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        const std::string digits = text.substr(2);
        if (!isHex(digits) || digits.size() > 16)
            return false;
        value = HexTextValue(digits);
    } else if (text.find('.') != std::string::npos) {
        if (!isFloat(text))
            return false;
        value = FloatTextValue(text, size);
        return true;
    } else {
        const bool negative = !text.empty() && text[0] == '-';
        const std::string digits = negative ? text.substr(1) : text;
        if (!isDec(digits) || digits.size() > 20)
            return false;
        value = DecTextValue(digits);
        if (negative)
            value = ~value + 1;
        if (negative) {
            // A negative number must fit the size as a signed value.
            const std::uint64_t sign = size == 8 ? 0 : ~((std::uint64_t{1} << (8 * size - 1)) - 1);
            if (size < 8 && (value & sign) != sign)
                return false;
            if (size < 8)
                value &= (std::uint64_t{1} << (8 * size)) - 1;
            return true;
        }
    }
    return size == 8 || value >> (8 * size) == 0;
}
