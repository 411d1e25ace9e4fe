/*
 * Formats what the terminal commands print. Json escapes text into a JSON string, PrintChain
 * writes the step and result count of a search chain, and the remaining functions turn --system
 * names, system ids and byte-order values into one another through the kSystems table.
 */
#include "cli/output.h"

#include <cstdio>

#include "cli/cli_dialogs.h"
#include "core/chain/search_chain.h"
#include "core/search/search_file.h"

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        // The unsigned cast keeps bytes of 0x80 and above from being read as negative and escaped
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

int PrintChain(const SearchChain& chain, const Args& args) {
    // A step that leaves the counter as it was ("I Forgot") has its count in its file.
    std::uint64_t count = chain.ResultCounter().value_or(0);
    DumpInfo header{};
    CliDialogs quiet;
    quiet.Silent = true;
    // The search file's header is read only when the counter holds no value and at least one step
    // exists. The silent dialogs keep a missing or bad file from printing; if the read fails, the
    // count stays 0.
    if (!chain.ResultCounter() && chain.Steps() > 0 &&
        LoadSearchHeader(quiet, SearchFileName(chain.Folder(), chain.Steps()), header)) {
        count = header.ResultCount;
    }
    if (args.has("--json")) {
        std::printf("{\"step\": %u, \"results\": %llu}\n", chain.Steps(),
                    static_cast<unsigned long long>(count));
    } else {
        std::printf("step %u: %llu results\n", chain.Steps(),
                    static_cast<unsigned long long>(count));
    }
    return kOk;
}

// Either the short name or the lowered full name matches. The first entry in table order that
// matches wins.
bool FindSystem(const std::string& typed, std::uint32_t& system) {
    for (const SystemInfo& e : kSystems) {
        if (Lower(typed) == e.Short || Lower(typed) == Lower(std::string(e.Name))) {
            system = e.Id;
            return true;
        }
    }
    return false;
}

std::string SystemShortName(std::uint32_t system) {
    const SystemInfo* info = FindSystemInfo(system);
    return info != nullptr ? std::string(info->Short) : "system " + std::to_string(system);
}

std::string ByteOrderName(std::uint32_t order) {
    switch (order) {
        case BYTEORDER_LITTLE:
            return "little-endian";
        case BYTEORDER_LITTLE_BIG_SYS:
            return "little-endian words of a big-endian console";
        case BYTEORDER_BIG:
            return "big-endian";
        default:
            return "byte order " + std::to_string(order);
    }
}

std::string SystemNames() {
    std::string names;
    for (const SystemInfo& e : kSystems) {
        // Comma-separated, in table order, with no separator before the first name.
        names += std::string(names.empty() ? "" : ", ") + std::string(e.Short);
    }
    return names;
}
