#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/fixed_text.h"
#include "core/chain/search_chain.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

// A fake emulator hooked with a RAM window over all its RAM, and settings whose dump folder is a
// temporary folder of its own: what a chain test searches in.
struct FakeChainFolder {
    static constexpr std::uint64_t kBase = 0x10000000;
    FakeHook h;
    TempDir dir;
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    std::vector<std::uint8_t>& ram;

    explicit FakeChainFolder(std::size_t ramSize)
        : ram(h.memory.map(FakeHook::kPid, kBase, ramSize)) {
        h.staticRam(static_cast<std::uint32_t>(kBase), static_cast<std::uint32_t>(ramSize - 1));
        EXPECT_TRUE(SetFieldText(settings->DumpFolder, dir.path().string() + "/"));
    }
    std::string folder() const { return dir.path().string() + "/"; }
};

// One step of 1-byte values.
inline int SearchStep(SearchChain& chain, std::uint32_t type, std::uint64_t value = 0,
                      const PassControl& control = {}) {
    SearchChoices c;
    c.Type = type;
    c.Size = 1;
    c.Value1 = value;
    return chain.CmdSearch(c, control);
}
