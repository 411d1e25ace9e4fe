// A page of results reads the one block of bits it needs: the count of each block comes from the
// rank file beside the search file, made once and checked against the search file it counts.
#include "core/results/rank_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes this process has read so far, through any file.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// A 1 GiB dump of 1-byte values, every one a candidate: 2^30 results, 128 MiB of bits, as files
// with holes; a few bytes of the bits are written where a test looks.
struct LargeChain {
    static constexpr std::uint64_t kValues = std::uint64_t{1} << 30;
    TempDir dir;
    ScriptedDialogs dialogs;
    std::string folder = dir.path().string() + "/";
    std::string search = SearchFileName(folder, 1);

    LargeChain() {
        const int dump = ::open(DumpFileName(folder, 1).c_str(), O_CREAT | O_WRONLY, 0644);
        EXPECT_EQ(::ftruncate(dump, static_cast<off_t>(kValues)), 0);
        ::close(dump);
        DumpInfo h{};
        EXPECT_TRUE(SetFieldText(h.DumpPath, DumpFileName(folder, 1)));
        h.ValueSize = 1;
        h.DumpSize = static_cast<std::uint32_t>(kValues);
        h.ResultCount = 0;  // an initial dump: every value a candidate, counted from the bits
        const int fd = ::open(search.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_EQ(::pwrite(fd, &h, sizeof h, 0), static_cast<ssize_t>(sizeof h));
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(sizeof h + BitArrayLength(kValues, 1))), 0);
        // Results at values 3, 2^29 + 3 and the last of the dump.
        const std::uint8_t first = 0x08, last = 0x80;
        EXPECT_EQ(::pwrite(fd, &first, 1, sizeof h), 1);
        EXPECT_EQ(::pwrite(fd, &first, 1, static_cast<off_t>(sizeof h + (kValues / 2) / 8)), 1);
        EXPECT_EQ(::pwrite(fd, &last, 1, static_cast<off_t>(sizeof h + kValues / 8 - 1)), 1);
        ::close(fd);
    }

    std::vector<std::uint32_t> lastPage(ResultsList& list) {
        std::vector<std::uint32_t> offsets;
        for (const auto& row : list.Page(list.MaxResNum() - 2, 20)) {
            offsets.push_back(row.Offset);
        }
        return offsets;
    }
};

TEST(RankFile, APageAtTheEndOfALargeChainReadsOnlyItsBlock) {
    LargeChain c;
    const std::vector<std::uint32_t> end = {0x20000003u, 0x3FFFFFFFu};
    {
        // The first load counts every block and keeps the counts.
        ResultsList list;
        ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 0u) << c.dialogs.lastText();
        EXPECT_EQ(list.UnlistedCandidates(), 3u);
    }
    EXPECT_TRUE(std::filesystem::exists(RankFileName(c.search)));

    // Listed once the newest step counts them, as a comparison step's file does.
    DumpInfo h{};
    ASSERT_EQ(LoadSearchHeader(c.dialogs, c.search, h), 1);
    h.ResultCount = 3;
    {
        const int fd = ::open(c.search.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, &h, sizeof h, 0), static_cast<ssize_t>(sizeof h));
        ::close(fd);
    }
    // The header changed: the counts are made again, once.
    {
        ResultsList list;
        ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 3u) << c.dialogs.lastText();
        EXPECT_EQ(c.lastPage(list), end);
    }
    const std::uint64_t before = BytesRead();
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.folder, 1), 3u) << c.dialogs.lastText();
    EXPECT_EQ(c.lastPage(list), end);
    const std::uint64_t read = BytesRead() - before;
    EXPECT_LT(read, std::uint64_t{1} << 20) << "of a 128 MiB bit array";
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(RankFile, ARankFileNotOfItsSearchFileIsCountedAgain) {
    struct Case {
        const char* what;
        std::function<void(const std::string& search, Bytes& rank)> damage;
    };
    const Case cases[] = {
        {"missing", [](const std::string&, Bytes& rank) { rank.clear(); }},
        {"short", [](const std::string&, Bytes& rank) { rank.resize(rank.size() - 8); }},
        {"magic", [](const std::string&, Bytes& rank) { rank[0] = 'X'; }},
        {"a count", [](const std::string&, Bytes& rank) { rank[88] = 1; }},
        {"the total", [](const std::string&, Bytes& rank) { rank[72] ^= 4; }},
        {"another search file's",
         [](const std::string& search, Bytes&) {
             // The same bytes under a new file: another run's or the Windows program's.
             const Bytes bytes = ReadBytes(search);
             WriteBytes(search + ".new", bytes);
             std::filesystem::rename(search + ".new", search);
         }},
    };
    for (const Case& k : cases) {
        TempDir dir;
        ScriptedDialogs dialogs;
        const std::string folder = dir.path().string() + "/";
        const std::string search = SearchFileName(folder, 1);
        // Three blocks of bits and a part; results spread over them.
        const std::uint64_t bitBytes = 3 * BitRank::kBlock + 100;
        Bytes dump(bitBytes * 8 * 2, 0);
        WriteBytes(DumpFileName(folder, 1), dump);
        Bytes bits(bitBytes, 0);
        bits[5] = 0x01;
        bits[BitRank::kBlock + 7] = 0x11;
        bits[2 * BitRank::kBlock + 1] = 0x80;
        bits[bitBytes - 1] = 0x40;
        DumpInfo h{};
        ASSERT_TRUE(SetFieldText(h.DumpPath, DumpFileName(folder, 1)));
        h.ValueSize = 2;
        h.DumpSize = static_cast<std::uint32_t>(dump.size());
        h.ResultCount = 5;
        ASSERT_GT(SaveSearchFile(dialogs, search, h, bits), 0u);
        ASSERT_TRUE(SaveRankFile(search, bits));
        Bytes rank = ReadBytes(RankFileName(search));
        ASSERT_EQ(rank.size(), 88u + 4 * 8);
        k.damage(search, rank);
        if (rank.empty()) {
            std::filesystem::remove(RankFileName(search));
        } else {
            WriteBytes(RankFileName(search), rank);
        }
        ResultsList list;
        ASSERT_EQ(list.LoadResultsList(dialogs, folder, 1), 5u) << k.what << dialogs.lastText();
        std::vector<std::uint32_t> offsets;
        for (const auto& row : list.Page(0, 10)) {
            offsets.push_back(row.Offset);
        }
        const std::uint32_t block = BitRank::kBlock * 8 * 2;  // dump bytes of a block of bits
        EXPECT_EQ(offsets, (std::vector<std::uint32_t>{
                               5 * 8 * 2, block + 7 * 16, block + 7 * 16 + 8, 2 * block + 16 + 14,
                               static_cast<std::uint32_t>((bitBytes - 1) * 16 + 12)}))
            << k.what;
        EXPECT_TRUE(dialogs.shown.empty()) << k.what;
        // Counted again and saved as a step saves it.
        const Bytes saved = ReadBytes(RankFileName(search));
        ASSERT_TRUE(SaveRankFile(search, bits));
        EXPECT_EQ(saved, ReadBytes(RankFileName(search))) << k.what;
    }
}

}  // namespace
