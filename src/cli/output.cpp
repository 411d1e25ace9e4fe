#include "cli/output.h"

#include <cstdio>

#include "cli/cli_dialogs.h"
#include "core/chain/search_chain.h"
#include "core/search/search_file.h"
#include "core/settings/config.h"

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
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

namespace {

struct SystemEntry {
    std::uint32_t System;
    const char* Short;
    const char* Name;
};
constexpr SystemEntry kSystems[] = {
    {SYSTEM_PC, "pc", "PC"},
    {SYSTEM_N64, "n64", "Nintendo 64"},
    {SYSTEM_PSX, "psx", "Playstation"},
    {SYSTEM_PS2, "ps2", "Playstation 2"},
    {SYSTEM_GBA_WRAM, "gba-wram", "Gameboy Advance (WRAM)"},
    {SYSTEM_GBA_IRAM, "gba-iram", "Gameboy Advance (IRAM)"},
    {SYSTEM_NDS, "nds", "Gameboy DS"},
};

}  // namespace

std::string SystemName(std::uint32_t system) {
    for (const SystemEntry& e : kSystems) {
        if (e.System == system)
            return e.Name;
    }
    return "system " + std::to_string(system);
}

bool FindSystem(const std::string& typed, std::uint32_t& system) {
    for (const SystemEntry& e : kSystems) {
        if (Lower(typed) == e.Short || Lower(typed) == Lower(e.Name)) {
            system = e.System;
            return true;
        }
    }
    return false;
}

std::string SystemNames() {
    std::string names;
    for (const SystemEntry& e : kSystems) {
        names += std::string(names.empty() ? "" : ", ") + e.Short;
    }
    return names;
}
