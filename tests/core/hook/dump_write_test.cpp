// Dump files written whole or with holes, stopped part way, or refused: never a half file.
#include "core/hook/dump_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

// Fills the buffer with i*7+1 kept to its low 8 bits, so the values repeat every 256 bytes: i=2
// gives 15, i=37 gives 260 stored as 4, and i=73 gives 512 stored as 0.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return data;
}

// stat reports st_blocks in 512-byte units, so this is the disk space the file really takes, not
// its length; a failed stat counts as 0.
std::uint64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

// Counts only the folder's direct entries, so a partial or temporary file left beside the dump
// raises the count.
std::size_t FilesIn(const TempDir& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++n;
    }
    return n;
}

TEST(DumpWrite, WholeAndSparseFiles) {
    TempDir dir;
    constexpr std::size_t kSize = (8 << 20) + 1;  // a window dump holds RamSize + 1 bytes
    const auto data = Pattern(kSize);
    const std::string whole = dir.file("whole.bin"), sparse = dir.file("sparse.bin");
    ASSERT_TRUE(WriteDumpFile(whole, data.data(), kSize, std::nullopt, false, nullptr).ok());
    EXPECT_EQ(ReadBytes(whole), data);

    // Runs are half-open: bytes 0x3000 to 0x4FFF, and the single last byte kSize-1. Every other
    // byte must read back as zero.
    const std::vector<ByteRun> runs{{0x3000, 0x5000}, {kSize - 1, kSize}};
    ASSERT_TRUE(WriteDumpFile(sparse, data.data(), kSize, runs, true, nullptr).ok());
    const auto got = ReadBytes(sparse);
    ASSERT_EQ(got.size(), kSize);
    // Stops at the first wrong byte, so a broken file adds one failure, not millions.
    for (std::size_t i = 0; i < kSize; ++i) {
        const bool inRun = (i >= 0x3000 && i < 0x5000) || i == kSize - 1;
        if (got[i] != (inRun ? data[i] : 0)) {
            ADD_FAILURE() << "byte " << i;
            break;
        }
    }
    // Holes take no disk: far less than the file's length is allocated.
    EXPECT_LT(AllocatedBytes(sparse), std::uint64_t{1} << 20);
    // The plain write must take up nearly its whole length on disk, and the 4096-byte slack still
    // rules out holes.
    EXPECT_GE(AllocatedBytes(whole), kSize - 4096);
    EXPECT_EQ(FilesIn(dir), 2u);
}

TEST(DumpWrite, StoppedOrRefusedLeavesNoFile) {
    TempDir dir;
    const auto data = Pattern(64 << 20);
    const std::string path = dir.file("ram2.bin.part");
    // Cancel is already set when the write begins, so it must stop before the end and take away
    // whatever it made.
    std::atomic<bool> cancel{true};
    const DumpWriteResult cancelled =
        WriteDumpFile(path, data.data(), data.size(), std::nullopt, false, &cancel);
    EXPECT_TRUE(cancelled.Stopped);
    EXPECT_FALSE(cancelled.ok());
    EXPECT_EQ(FilesIn(dir), 0u);

    // The folder does not exist, so the open fails with ENOENT and nothing is written.
    const DumpWriteResult refused = WriteDumpFile(dir.file("no-such-folder/ram1.bin"), data.data(),
                                                  data.size(), std::nullopt, false, nullptr);
    EXPECT_FALSE(refused.Opened);
    EXPECT_EQ(refused.Error, ENOENT);

    // A job dropped before it ends stops and leaves nothing, or the whole file.
    {
        DumpWriteJob job;
        // The job is destroyed at the end of this block without finish() ever being called.
        job.start(path, data.data(), data.size(), std::nullopt, true, nullptr);
    }
    EXPECT_TRUE(FilesIn(dir) == 0 || ReadBytes(path) == data);
    // Removes whatever the dropped job left, so the count below starts from an empty folder.
    std::filesystem::remove(path);
    DumpWriteJob job;
    // With one 4096-byte run, the file still reaches the full data length.
    job.start(path, data.data(), data.size(), std::vector<ByteRun>{{0, 4096}}, false, nullptr);
    EXPECT_TRUE(job.finish().ok());
    EXPECT_EQ(std::filesystem::file_size(path), data.size());
    EXPECT_EQ(FilesIn(dir), 1u);
}

}  // namespace
