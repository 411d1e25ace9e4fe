#include "core/results/export.h"

#include <gtest/gtest.h>

#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/platform/key_state.h"
#include "core/search/chain_files.h"
#include "core/search/value_codec.h"
#include "support/fake_chain_folder.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

ResultsList::Row Row(std::uint32_t address, std::vector<std::optional<std::uint64_t>> values) {
    return {address, address & 0xFFFFFF, std::move(values)};
}

TEST(ExportEntry, FormatsOfEveryKind) {
    struct Case {
        std::vector<std::optional<std::uint64_t>> values;
        int column;
        std::uint32_t kind, size, system;
        const char* text;
    };
    const Case cases[] = {
        {{0x63, 0x64, 0x65}, -1, IDM_EXPORT_HEX_ALL, 2, 0, "80123456 0063 0064 0065"},
        {{0x63, 0x64, 0x65}, 1, IDM_EXPORT_HEX_ALL, 2, 0, "80123456 0064"},
        // A value its step did not read.
        {{0x63, {}, 0x65}, -1, IDM_EXPORT_FLOAT_ALL, 4, 0, "80123456 0.000000 -- 0.000000"},
        {{0x63, {}}, 1, IDM_EXPORT_HEX_ALL, 2, 0, "80123456 --"},
        {{0x63, {}}, 1, IDM_EXPORT_CODES_ALL, 2, SYSTEM_N64, ""},
        {{~0ull}, 0, IDM_EXPORT_DEC_SIGNED_ALL, 8, 0, "80123456 -1"},
        {{~0ull}, 0, IDM_EXPORT_DEC_UNSIGNED_ALL, 8, 0, "80123456 18446744073709551615"},
        {{0xFF}, 0, IDM_EXPORT_DEC_SIGNED_ALL, 1, 0, "80123456 255"},
        {{0x3FC00000}, 0, IDM_EXPORT_FLOAT_ALL, 4, 0, "80123456 1.500000"},
        {{0x3FF8000000000000, 0x3FC00000},
         -1,
         IDM_EXPORT_FLOAT_ALL,
         8,
         0,
         "80123456 1.500000 0.000000"},
        {{0x3FC00000, 0x40000000}, -1, IDM_EXPORT_FLOAT_ALL, 4, 0, "80123456 1.500000 2.000000"},
        {{0x12345678}, 0, IDM_EXPORT_CODES_ALL, 4, SYSTEM_N64, "81123456 1234\n81123458 5678"},
        {{0x12}, 0, IDM_EXPORT_CODES_ALL, 1, SYSTEM_N64, "80123456 0012"},
        {{0x1234}, 0, IDM_EXPORT_CODES_ALL, 2, SYSTEM_N64, "81123456 1234"},
        {{0x12345678}, 0, IDM_EXPORT_CODES_ALL, 4, SYSTEM_PSX, "80123456 5678\n80123458 1234"},
        // 28 address bits under the type: 80123456 would lose its 8, so no line at all.
        {{0x1122334455667788}, 0, IDM_EXPORT_CODES_ALL, 8, SYSTEM_PS2, ""},
        {{0x12345678}, 0, IDM_EXPORT_CODES_ALL, 4, SYSTEM_PC, "280123456 12345678"},
        // Gameboy lines have 28 address bits too: no console address of theirs is this.
        {{0x12345678}, 0, IDM_EXPORT_CODES_ALL, 4, SYSTEM_GBA_WRAM, ""},
        {{0x12345678}, 0, IDM_EXPORT_CODES_ALL, 4, SYSTEM_NDS, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportEntry(Row(0x80123456, c.values), c.column, c.kind, c.size, c.system),
                  c.text)
            << c.text;
    }
    // A DS result's code lines: the one-digit type of its width, then the address.
    EXPECT_EQ(
        ExportEntry(Row(0x023FFFF0, {0x1122334455667788}), 0, IDM_EXPORT_CODES_ALL, 8, SYSTEM_NDS),
        "223FFFF0 55667788\n223FFFF4 11223344");
    EXPECT_EQ(ExportEntry(Row(0x02001000, {0x63}), 0, IDM_EXPORT_CODES_ALL, 1, SYSTEM_NDS),
              "02001000 00000063");
}

// A code exported from a result, pasted into the cheat tab and applied, writes the result's value
// back in the very layout it was read from.
TEST(ExportEntry, CodesActAsTheResultTheyCameFrom) {
    struct System {
        std::uint32_t system, order, prefix;
    };
    const System systems[] = {
        {SYSTEM_N64, BYTEORDER_LITTLE_BIG_SYS, 0x80000000},
        {SYSTEM_PSX, BYTEORDER_LITTLE, 0x80000000},
        {SYSTEM_PS2, BYTEORDER_LITTLE, 0},
        {SYSTEM_PC, BYTEORDER_LITTLE, 0x10000000},
        {SYSTEM_GBA_WRAM, BYTEORDER_LITTLE, 0x02000000},
        {SYSTEM_GBA_IRAM, BYTEORDER_LITTLE, 0x03000000},
    };
    const std::uint64_t value = 0x1122334455667788;
    for (const System& s : systems) {
        for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
            SCOPED_TRACE(testing::Message() << "system " << s.system << " size " << size);
            FakeHook h;
            auto& ram = h.memory.map(42, 0x10000000, 0x10000);
            h.staticRam(0x10000000, 0xFFFF);
            h.CurrPreset.GameSystem = s.system;
            h.CurrPreset.ByteOrder = s.order;
            h.CurrPreset.FullProcess = s.system == SYSTEM_PC ? 1 : 0;
            const std::uint32_t off = 0x1230;
            const std::uint64_t v = size == 8 ? value : value & ((1ull << (8 * size)) - 1);
            // PSX shows byte results under their own prefix.
            const std::uint32_t prefix =
                s.system == SYSTEM_PSX && size == 1 ? 0x30000000 : s.prefix;
            const std::string text =
                ExportEntry(Row(prefix | off, {v}), 0, IDM_EXPORT_CODES_ALL, size, s.system);

            auto db = NewCheatDB();
            db->CodeSystem = s.system;
            std::uint8_t changed = 0;
            ASSERT_EQ(ParseCode(h.dialogs, *db, changed, text, "", 0), 1)
                << text << h.dialogs.lastText();
            db->Codes[0].Enabled = 1;
            NoKeysHeld keys;
            ApplyCheats(h.ram, h.CurrPreset, *db, keys, 0);

            std::vector<std::uint8_t> expected(0x10000, 0);
            StoreValue(expected.data(), off, size, s.order, v);
            EXPECT_EQ(ram, expected) << text;
            EXPECT_EQ(LoadValue(ram.data(), off, size, s.order), v) << text;
        }
    }
}

TEST(ExportResults, WholeFileOrNone) {
    TempDir dir;
    ScriptedDialogs dialogs;
    ResultsList empty;
    EXPECT_EQ(ExportResults(dialogs, empty, -1, IDM_EXPORT_HEX_ALL, 0, dir.file("x.txt")), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.txt")));
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace

namespace {

// A chain whose dumps count up from 0, each one more than the last: the first step keeps every
// halfword, later ones keep three at offsets 2, 10 and 0x12. The first map has mapForm.
void CountingChain(ChainFiles& c, unsigned steps, MapForms mapForm) {
    std::vector<std::uint8_t> d(32);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i);
    c.step(1, d, 2, {0xFF, 0xFF}, 16, mapForm);
    for (unsigned s = 2; s <= steps; ++s) {
        for (auto& b : d)
            b += 1;
        c.step(s, d, 2, {0x22, 0x02}, 3);
    }
}

TEST(ExportResults, GoldenFilesOfAThreeStepChain) {
    ChainFiles c;
    CountingChain(c, 3, MAP_NARROW);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 3), 3u);

    const std::string all = c.dir.file("all.txt"), codes = c.dir.file("codes.txt");
    EXPECT_EQ(ExportResults(c.dialogs, list, -1, IDM_EXPORT_HEX_ALL, SYSTEM_N64, all), 3u);
    const std::string allText =
        "10000002 0504 0403 0302\n1000000A 0D0C 0C0B 0B0A\n"
        "20000002 1514 1413 1312\n";
    const auto bytes = ReadBytes(all);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), allText);

    EXPECT_EQ(ExportResults(c.dialogs, list, 2, IDM_EXPORT_CODES_ALL, SYSTEM_PC, codes), 3u);
    const auto codeBytes = ReadBytes(codes);
    EXPECT_EQ(std::string(codeBytes.begin(), codeBytes.end()),
              "110000002 00000302\n11000000A 00000B0A\n120000002 00001312\n");
    // A Nintendo 64 code line holds 24 address bits under its type: 10000002 would lose its 10.
    EXPECT_EQ(ExportResults(c.dialogs, list, 2, IDM_EXPORT_CODES_ALL, SYSTEM_N64, codes), 0u);
    EXPECT_EQ(c.dialogs.lastText(),
              "Result address 10000002 does not fit in a code line, whose addresses have 24 "
              "bits. Export the values instead. (ExportResults,3)");
    c.dialogs.shown.clear();

    // A folder where the file should go: a message, and the older file stays.
    std::filesystem::create_directory(c.dir.file("dir"));
    EXPECT_EQ(ExportResults(c.dialogs, list, 0, IDM_EXPORT_HEX_ALL, 0, c.dir.file("dir")), 0u);
    EXPECT_EQ(
        c.dialogs.lastText().rfind("Unable to write results file (ExportResults,2) -- Error ", 0),
        0u);
    EXPECT_TRUE(std::filesystem::is_directory(c.dir.file("dir")));
}

TEST(ExportResults, WideAddressesKeepEveryDigitAndCodeLinesRefuseThem) {
    ChainFiles c;
    CountingChain(c, 2, MAP_WIDE);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 2), 3u);
    auto text = [](const std::string& path) {
        const auto bytes = ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };

    const std::string all = c.dir.file("all.txt");
    EXPECT_EQ(ExportResults(c.dialogs, list, -1, IDM_EXPORT_HEX_ALL, SYSTEM_PC, all), 3u);
    EXPECT_EQ(text(all), "7FFF00000002 0403 0302\n7FFF0000000A 0C0B 0B0A\n1234567A 1413 1312\n");
    EXPECT_TRUE(c.dialogs.shown.empty());

    // A code line's address field is refused whole, never cut, and an older file stays.
    const std::string codes = c.dir.file("codes.txt");
    WriteBytes(codes, {'o', 'l', 'd'});
    const std::pair<std::uint32_t, int> systems[] = {
        {SYSTEM_PC, 32},       {SYSTEM_N64, 24},      {SYSTEM_PSX, 24}, {SYSTEM_PS2, 28},
        {SYSTEM_GBA_WRAM, 28}, {SYSTEM_GBA_IRAM, 28}, {SYSTEM_NDS, 28}};
    for (const auto& [system, bits] : systems) {
        c.dialogs.shown.clear();
        EXPECT_EQ(ExportResults(c.dialogs, list, 0, IDM_EXPORT_CODES_ALL, system, codes), 0u);
        EXPECT_EQ(c.dialogs.lastText(),
                  "Result address 7FFF00000002 does not fit in a code line, whose addresses have " +
                      std::to_string(bits) + " bits. Export the values instead. (ExportResults,3)");
        EXPECT_EQ(text(codes), "old");
    }
    // Which addresses fit: nothing or the console's own prefix above the field.
    struct Fit {
        std::uint64_t address;
        std::uint32_t system, size;
        bool fits;
    };
    const Fit fits[] = {
        {0x80123456, SYSTEM_N64, 4, true},
        {0x00123456, SYSTEM_N64, 4, true},
        {0x81123456, SYSTEM_N64, 4, false},
        {0x30012345, SYSTEM_PSX, 1, true},
        {0x80012345, SYSTEM_PSX, 2, true},
        {0x30012345, SYSTEM_PSX, 2, false},
        {0x01FFFFFC, SYSTEM_PS2, 4, true},
        {0x10000000, SYSTEM_PS2, 4, false},
        {0xFFFFFFFF, SYSTEM_PC, 1, true},
        {0x100000000, SYSTEM_PC, 1, false},
        {0x7FFF00000000, SYSTEM_GBA_WRAM, 4, false},
        {0x0203FFFF, SYSTEM_GBA_WRAM, 1, true},
    };
    for (const Fit& f : fits) {
        EXPECT_EQ(CodeAddressFits(f.address, f.system, f.size), f.fits) << std::hex << f.address;
    }
}

}  // namespace

namespace {

// A GBA RAM window's last byte is a result like any other: its address keeps the console's
// prefix in the list and in export, and later steps read the dump it is in.
TEST(ExportResults, TheLastByteOfAGbaWindowKeepsItsPrefix) {
    FakeChainFolder f(0x40000);
    f.h.CurrPreset.GameSystem = SYSTEM_GBA_WRAM;
    SearchChain chain{f.h.session, f.h.ram, *f.settings};
    for (const std::uint32_t type : {SEARCH_INITIAL_DUMP, SEARCH_EQUAL, SEARCH_EQUAL}) {
        ASSERT_EQ(SearchStep(chain, type), 1) << f.h.dialogs.lastText();
    }
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(f.h.dialogs, chain.Folder(), chain.Steps()), 0x40000u);
    const auto last = list.Page(0x40000 - 1, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Address, 0x0203FFFFu);
    const std::string codes = f.dir.file("codes.txt");
    ASSERT_EQ(ExportResults(f.h.dialogs, list, 0, IDM_EXPORT_CODES_ALL, SYSTEM_GBA_WRAM, codes),
              0x40000u);
    const auto bytes = ReadBytes(codes);
    const std::string text(bytes.begin(), bytes.end());
    // A byte's code line: type 0, the address, the value.
    ASSERT_GE(text.size(), 18u);
    EXPECT_EQ(text.substr(text.size() - 18, 15), "0203FFFF 000000")
        << text.substr(text.size() - 18);
}

}  // namespace
