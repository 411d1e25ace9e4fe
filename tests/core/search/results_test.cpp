/*
 * Tests how search files, their address maps and the chain of steps behind them are read into a
 * results list, and how rows are paged, mapped to addresses and formatted. ChainFiles builds each
 * step's dump, search and map files in a temporary folder, and its scripted dialogs record the
 * messages shown, so a test checks both the return value and the exact text. Damaged files are
 * made by editing a good file's bytes, and each refusal is expected to leave the caller's outputs
 * and the last loaded list as they were. One test races a thread that swaps the search file while
 * a list loads.
 */
#include "core/search/results_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/chain_files.h"
#include "core/search/pass.h"
#include "core/search/search_file.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds n bytes where byte i holds i + add, wrapping at 256, so steps made with different add
// values differ at every offset and a value read back shows which step it came from.
Bytes Counting(std::size_t n, std::uint8_t add) {
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(i + add);
    return d;
}

TEST(SearchFile, RoundTripAndLength) {
    ChainFiles c;
    const Bytes bits{0x0F, 0xF0};
    // 64 bytes at value size 4 give 16 candidates, so two bytes of bits; the file is a 540-byte
    // header plus those 2 bytes, which is where 542 comes from.
    c.step(1, Bytes(64, 0), 4, bits, 8);
    EXPECT_EQ(std::filesystem::file_size(SearchFileName(c.folder, 1)), 542u);
    DumpInfo h{};
    Bytes loaded;
    // A load returns 1 on success and fills both the header and the bit array, and the header's
    // dump path must name step 1's dump file.
    EXPECT_EQ(LoadSearchFile(c.dialogs, SearchFileName(c.folder, 1), h, loaded), 1);
    EXPECT_EQ(loaded, bits);
    EXPECT_EQ(h.ResultCount, 8u);
    EXPECT_EQ(FieldText(h.DumpPath), DumpFileName(c.folder, 1));
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(SearchFile, DamagedFilesAreRefused) {
    ChainFiles c;
    // 16 candidates, all bits set, count 16: the good file that every case below damages a copy
    // of.
    c.step(1, Bytes(64, 0), 4, Bytes{0xFF, 0xFF}, 16);
    const std::string path = SearchFileName(c.folder, 1);
    const Bytes good = ReadBytes(path);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string why;
    };
    // The offsets follow the header these cases expect: filling the first 260 bytes leaves a path
    // with no end, byte 520 is the map form, 524 the byte order, 528 the value size, 536 the
    // result count, and the bits start at 540. Writing 0x7F to the last bit byte clears one bit,
    // leaving 15 set against a count of 16.
    const Case cases[] = {
        {"short", [](Bytes& f) { f.resize(300); }, "it is shorter than its header"},
        {"long", [](Bytes& f) { f.push_back(0); }, "it is 543 bytes long, not 542"},
        {"truncated bits", [](Bytes& f) { f.pop_back(); }, "it is 541 bytes long, not 542"},
        {"size 0", [](Bytes& f) { f[528] = 0; }, "value size 0 is not 1, 2, 4 or 8"},
        {"order 3", [](Bytes& f) { f[524] = 3; }, "byte order 3 is not 0, 1 or 2"},
        {"map form 3", [](Bytes& f) { f[520] = 3; }, "map form 3 is not 0, 1 or 2"},
        {"no end", [](Bytes& f) { std::memset(f.data(), 'a', 260); }, "a path has no end"},
        {"count", [](Bytes& f) { f[536] = 17; }, "it counts more results than its dump has values"},
        {"count and bits", [](Bytes& f) { f[536] = 15; }, "its bit array holds 16 results, not 15"},
        {"bits and count", [](Bytes& f) { f[541] = 0x7F; },
         "its bit array holds 15 results, not 16"},
    };
    for (const Case& k : cases) {
        Bytes file = good;
        k.damage(file);
        // Each case starts from a fresh copy of the good bytes, so one damage never carries into
        // the next.
        WriteBytes(path, file);
        DumpInfo h{};
        // Sentinels: a refused load must leave ResultCount at 1234 and the bit array as {9}.
        h.ResultCount = 1234;
        Bytes bits{9};
        // Cleared so lastText holds only this case's message.
        c.dialogs.shown.clear();
        EXPECT_EQ(LoadSearchFile(c.dialogs, path, h, bits), 0) << k.what;
        EXPECT_EQ(c.dialogs.lastText(),
                  "Search file " + path + " is damaged: " + k.why + ". (LoadSearchFile)")
            << k.what;
        EXPECT_EQ(h.ResultCount, 1234u);
        EXPECT_EQ(bits, Bytes{9});
    }
}

TEST(ResultsList, ChainNewestFirstWithMappedAddresses) {
    ChainFiles c;
    // 32 bytes at size 2: 16 candidates; results at offsets 2, 6 and 0x12.
    c.step(1, Counting(32, 0), 2, Bytes{0xFF, 0xFF}, 16, MAP_NARROW);
    c.step(2, Counting(32, 1), 2, Bytes{0x22, 0x02}, 3);
    c.step(3, Counting(32, 2), 2, Bytes{0x22, 0x02}, 3);
    ResultsList list;
    // Loading at step 3 walks back to step 1, returns the newest step's result count, and keeps
    // one value column per step, newest first.
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 3), 3u);
    EXPECT_EQ(list.StepNumbers(), (std::vector<unsigned>{3, 2, 1}));
    const auto page = list.Page(0, 20);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].Offset, 2u);
    EXPECT_EQ(page[0].Address, 0x10000002u);
    EXPECT_EQ(page[2].Offset, 0x12u);
    EXPECT_EQ(page[2].Address, 0x20000002u);
    // Step 3 holds bytes i + 2, step 1 bytes i: the value at offset 2 is 0x0504, 0x0403, 0x0302.
    EXPECT_EQ(page[0].Values, (std::vector<std::optional<std::uint64_t>>{0x0504, 0x0403, 0x0302}));
    // Paging from row 2 of 3 leaves one row, though 20 were asked for.
    EXPECT_EQ(list.Page(2, 20).size(), 1u);
    EXPECT_TRUE(c.dialogs.shown.empty());

    // After an undo the chain has two steps and no column is left over.
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 2), 3u);
    EXPECT_EQ(list.StepNumbers(), (std::vector<unsigned>{2, 1}));
    EXPECT_EQ(list.Page(0, 1)[0].Values.size(), 2u);
}

TEST(ResultsList, WideMapGivesFullAddresses) {
    ChainFiles c;
    // Step 1 writes a wide map, whose 24-byte entries carry 64-bit addresses; the load at step 2
    // reads step 1's map, as the damage below shows.
    c.step(1, Counting(32, 0), 2, Bytes{0xFF, 0xFF}, 16, MAP_WIDE);
    c.step(2, Counting(32, 1), 2, Bytes{0x22, 0x02}, 3);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 2), 3u) << c.dialogs.lastText();
    const auto page = list.Page(0, 20);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].Address, 0x7FFF00000002u);
    // Bit 5 at value size 2 is offset 10, hence the low byte 0x0A.
    EXPECT_EQ(page[1].Address, 0x7FFF0000000Au);
    EXPECT_EQ(page[2].Address, 0x1234567Au);
    EXPECT_EQ(page[0].Values, (std::vector<std::optional<std::uint64_t>>{0x0403, 0x0302}));
    EXPECT_TRUE(c.dialogs.shown.empty());

    // A damaged wide map is refused: its offsets would pass for process addresses.
    Bytes map = ReadBytes(MapFileName(c.folder, 1));
    // 40 bytes are one whole 24-byte entry and 16 bytes over.
    map.resize(40);
    WriteBytes(MapFileName(c.folder, 1), map);
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 2), 0u);
    EXPECT_EQ(c.dialogs.lastText(),
              "Map file " + MapFileName(c.folder, 1) +
                  " is damaged: its 40 bytes are not a whole number of 24-byte entries. "
                  "(LoadMapFile)");
    EXPECT_EQ(list.Page(0, 1)[0].Address, 0x7FFF00000002u);  // the last list stays
}

TEST(ResultsList, DamagedMapsOfEitherFormAreRefused) {
    struct Case {
        const char* what;
        std::uint8_t form;
        std::function<void(Bytes&)> damage;
        std::string why;
    };
    // 20 narrow bytes are one 12-byte entry and 8 over; the counting bytes make two well-sized
    // entries whose second does not start where the first ends; an empty map is refused in either
    // form rather than read as no mapping.
    const Case cases[] = {
        {"truncated", MAP_NARROW, [](Bytes& m) { m.resize(20); },
         "its 20 bytes are not a whole number of 12-byte entries"},
        {"empty", MAP_NARROW, [](Bytes& m) { m.clear(); },
         "its 0 bytes are not a whole number of 12-byte entries"},
        {"random", MAP_NARROW, [](Bytes& m) { m = Counting(24, 7); },
         "entry 1 does not start where the one before it ends"},
        {"empty wide", MAP_WIDE, [](Bytes& m) { m.clear(); },
         "its 0 bytes are not a whole number of 24-byte entries"},
    };
    for (const Case& k : cases) {
        ChainFiles c;
        c.step(1, Counting(32, 0), 2, Bytes{0xFF, 0xFF}, 16, k.form);
        ResultsList list;
        // A first good load, so the refused reload below can be checked against it.
        ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 16u) << k.what;
        Bytes map = ReadBytes(MapFileName(c.folder, 1));
        k.damage(map);
        WriteBytes(MapFileName(c.folder, 1), map);
        EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 0u) << k.what;
        EXPECT_EQ(c.dialogs.lastText(), "Map file " + MapFileName(c.folder, 1) +
                                            " is damaged: " + k.why + ". (LoadMapFile)")
            << k.what;
        // Row 0 is offset 0, so its address is the base that step 1's map gives in each form.
        EXPECT_EQ(list.Page(0, 1)[0].Address, k.form == MAP_WIDE ? 0x7FFF00000000u : 0x10000000u)
            << k.what;  // the last list stays
    }
}

TEST(ResultsList, FailuresKeepTheLastList) {
    ChainFiles c;
    c.step(1, Counting(32, 0), 2, Bytes{0xFF, 0xFF}, 16);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 16u);
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 0), 0u);
    // With step 1's dump gone the load fails at the dump and reports the open error's errno, here
    // ENOENT.
    std::filesystem::remove(DumpFileName(c.folder, 1));
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 0u);
    EXPECT_EQ(c.dialogs.lastText(),
              "Unable to open dump file (ShowResPage,1) -- Error " + std::to_string(ENOENT));
    // MaxResNum still reports the 16 of the last list that loaded.
    EXPECT_EQ(list.MaxResNum(), 16u);
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 2), 0u);  // no search2.bin
    EXPECT_EQ(list.MaxResNum(), 16u);
    // Row 15 is the last of 16, so a five-row page from it has one row.
    EXPECT_EQ(list.Page(15, 5).size(), 1u);  // its dump stays readable while it is shown
}

// A search file replaced while the list loads (another run, a user's copy) is read whole from one
// open file or refused: its header and its bits never come from two files.
TEST(ResultsList, ASearchFileReplacedWhileItLoadsIsReadWholeOrRefused) {
    ChainFiles c;
    // 64 one-byte candidates, all set, so a whole load returns 64.
    c.step(1, Counting(64, 0), 1, Bytes(8, 0xFF), 64);
    const std::string path = SearchFileName(c.folder, 1);
    const Bytes whole = ReadBytes(path);
    // Only the first 10 bytes, too few for the header, so a load that sees them must be refused.
    const Bytes shorter(whole.begin(), whole.begin() + 10);
    std::atomic<bool> done{false};
    // Writes each version to a side file and renames it over the path, alternating short and
    // whole, so the path names one complete file at a time.
    std::thread swapper([&] {
        for (unsigned i = 0; !done; ++i) {
            const std::string next = c.dir.file("next.bin");
            WriteBytes(next, i % 2 == 0 ? shorter : whole);
            std::filesystem::rename(next, path);
        }
    });
    unsigned loaded = 0, refused = 0;
    // At least 500 loads and at most 3000, stopping early once both outcomes have been seen; the
    // test fails only on a count other than 64 or 0, and how often each came up is just printed.
    for (int i = 0; i < 3000 && (loaded == 0 || refused == 0 || i < 500); ++i) {
        ResultsList list;
        const std::uint32_t count = list.LoadResultsList(c.dialogs, c.folder, 1);
        EXPECT_TRUE(count == 64 || count == 0) << count;
        (count == 64 ? loaded : refused) += 1;
        // Cleared so refusal messages do not pile up across thousands of loads.
        c.dialogs.shown.clear();
    }
    done = true;
    swapper.join();
    std::printf("%u loads read the whole file, %u were refused\n", loaded, refused);
}

TEST(ResultsList, CountBeyondTheBitsIsRefused) {
    ChainFiles c;
    // Bits 0x01 and 0x80 set just two of the 64 results while the header counts 5.
    c.step(1, Counting(64, 0), 1, Bytes{0x01, 0, 0, 0, 0, 0, 0, 0x80}, 5);
    ResultsList list;
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 0u);
    EXPECT_EQ(c.dialogs.lastText(), "Search file " + SearchFileName(c.folder, 1) +
                                        " is damaged: its bit array holds 2 results, not 5. "
                                        "(LoadSearchFile)");
    // No list had loaded before, and the refusal leaves none.
    EXPECT_FALSE(list.loaded());
}

TEST(SearchFile, EarlierVersionsShorterBitArraysAreRead) {
    // 100 bytes at size 8: 12 candidates, 2 bytes of bits now, 1 byte before.
    ChainFiles c;
    // Bits 0x81, 0x08 set bits 0, 7 and 11, which at size 8 are offsets 0, 56 and 88.
    c.step(1, Counting(100, 0), 8, Bytes{0x81, 0x08}, 3);
    ResultsList list;
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 3u);
    EXPECT_EQ(list.Page(0, 10).back().Offset, 88u);

    DumpInfo h{};
    // Reads the header alone so it can be saved again with a changed count.
    ASSERT_EQ(LoadSearchHeader(c.dialogs, SearchFileName(c.folder, 1), h), 1);
    h.ResultCount = 2;
    // Saves the file with a one-byte bit array, the earlier length; its bits 0 and 7 keep offsets
    // 0 and 56, so the last row moves from 88 to 56.
    ASSERT_GT(SaveSearchFile(c.dialogs, SearchFileName(c.folder, 1), h, Bytes{0x81}), 0u);
    Bytes bits;
    EXPECT_EQ(LoadSearchFile(c.dialogs, SearchFileName(c.folder, 1), h, bits), 1);
    EXPECT_EQ(bits, Bytes{0x81});
    EXPECT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 2u);
    EXPECT_EQ(list.Page(0, 10).back().Offset, 56u);
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(ResultsPaging, FirstRowArithmetic) {
    // ResPageFirst takes a first row, the row count and the page's rows: a first row at or past
    // the end moves back to the last full page, clamped at 0, a row inside the list stays, as 95
    // of 100 shows, and an empty list has no first row.
    EXPECT_EQ(ResPageFirst(0, 5, 20), 0);
    EXPECT_EQ(ResPageFirst(5, 5, 20), 0);  // the last page starts before 0: the top
    EXPECT_EQ(ResPageFirst(-3, 100, 20), 0);
    EXPECT_EQ(ResPageFirst(100, 100, 20), 80);
    EXPECT_EQ(ResPageFirst(95, 100, 20), 95);
    EXPECT_EQ(ResPageFirst(0, 0, 20), std::nullopt);
}

TEST(ResultsPaging, AddressesAndFormats) {
    // Narrow entries are three 32-bit words, offset, address and length: offsets 0 to 0x1000 map
    // from 0x10000000, and 0x1000 to 0x1800 from 0x20000000.
    const std::uint32_t map[] = {0x0, 0x10000000, 0x1000, 0x1000, 0x20000000, 0x800};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(map);
    EXPECT_EQ(TranslateAddressMap(bytes, sizeof map, 0x1004), 0x20000004u);
    // 0x1800 is the first byte past the second entry, so the offset comes back unchanged.
    EXPECT_EQ(TranslateAddressMap(bytes, sizeof map, 0x1800), 0x1800u);
    EXPECT_EQ(TranslateAddressMap(bytes, 20, 0x1004), 0x1004u);  // a partial entry is no entry
    EXPECT_EQ(TranslateAddressMap(nullptr, 0, 7), 7u);
    // The 12-byte form adds in 32 bits, as it always did; the wide form in 64.
    const std::uint32_t edge[] = {0x0, 0xFFFFF000, 0x2000};
    // 0xFFFFF000 + 0x1004 wraps past 32 bits to 0x4.
    EXPECT_EQ(TranslateAddressMap(reinterpret_cast<const std::uint8_t*>(edge), sizeof edge, 0x1004),
              0x4u);
    struct Wide {
        std::uint32_t offset;
        std::uint64_t expected;
    };
    // Wide entries are three 64-bit words in the same order; the first entry's addresses cross the
    // 4 GiB line.
    const std::uint64_t wide[] = {0x0,    0xFFFFF000,     0x2000,  // across 4 GiB
                                  0x2000, 0x7FFF12340000, 0x1000};
    const Wide cases[] = {
        {0x0, 0xFFFFF000},        {0x1004, 0x100000004}, {0x2000, 0x7FFF12340000},
        {0x2FFF, 0x7FFF12340FFF}, {0x3000, 0x3000},  // outside every entry: the offset
    };
    const auto* wideBytes = reinterpret_cast<const std::uint8_t*>(wide);
    for (const Wide& w : cases) {
        EXPECT_EQ(TranslateAddressMap(wideBytes, sizeof wide, w.offset, MAP_WIDE), w.expected)
            << std::hex << w.offset;
    }
    // 47 bytes hold one whole 24-byte entry, which ends at 0x2000, so 0x2004 stays unmapped.
    EXPECT_EQ(TranslateAddressMap(wideBytes, 47, 0x2004, MAP_WIDE), 0x2004u);  // torn entry

    // Hexadecimal is padded to two digits per byte; the float form reads 4 bytes as a float and 8
    // as a double, printed with six decimals.
    EXPECT_EQ(FormatResValue(IDM_VIEW_HEX, 2, 0x1F), "001F");
    EXPECT_EQ(FormatResValue(IDM_VIEW_HEX, 4, 0xABC), "00000ABC");
    EXPECT_EQ(FormatResValue(IDM_VIEW_DEC_SIGNED, 1, 0xFF), "255");
    EXPECT_EQ(FormatResValue(IDM_VIEW_DEC_SIGNED, 8, ~std::uint64_t{0}), "-1");
    EXPECT_EQ(FormatResValue(IDM_VIEW_DEC_UNSIGNED, 8, ~std::uint64_t{0}), "18446744073709551615");
    EXPECT_EQ(FormatResValue(IDM_VIEW_FLOAT, 4, 0x3F800000), "1.000000");
    EXPECT_EQ(FormatResValue(IDM_VIEW_FLOAT, 8, 0x3FF8000000000000), "1.500000");
    // A command id that matches no format gives empty text.
    EXPECT_EQ(FormatResValue(600, 4, 1), "");
    // The export commands format as the view commands do.
    EXPECT_EQ(FormatResValue(IDM_EXPORT_HEX_ALL, 4, 0xABC), "00000ABC");
    EXPECT_EQ(FormatResValue(IDM_EXPORT_DEC_SIGNED_ALL, 2, ~std::uint64_t{0}), "-1");
    EXPECT_EQ(FormatResValue(IDM_EXPORT_FLOAT_ALL, 8, 0x3FF8000000000000), "1.500000");
    EXPECT_EQ(FormatResValue(512, 8, 1), "");
}

}  // namespace
