#include "core/base/fileio.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "core/platform/scripted_dialogs.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FileIo, HeaderFileRoundTrip) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string path = dir.file("search1.bin");
    const Bytes header{0xAA, 0xBB};
    const Bytes data{1, 2, 3};
    EXPECT_EQ(SaveFile(dialogs, data.data(), data.size(), path, header.size(), header.data()), 3u);
    EXPECT_EQ(ReadBytes(path), (Bytes{0xAA, 0xBB, 1, 2, 3}));

    Bytes loaded{9, 9, 9, 9, 9, 9, 9};  // an earlier buffer is replaced, not appended to
    EXPECT_EQ(LoadFile(dialogs, loaded, path, 2), 3u);
    EXPECT_EQ(loaded, data);

    Bytes loadedHeader;
    EXPECT_EQ(LoadFile(dialogs, loaded, path, 2, &loadedHeader), 3u);
    EXPECT_EQ(loadedHeader, header);
    EXPECT_EQ(loaded, data);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(FileIo, HeaderLengthAgainstFileLength) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string path = dir.file("five.bin");
    WriteBytes(path, {1, 2, 3, 4, 5});
    Bytes data{7};

    EXPECT_EQ(LoadFile(dialogs, data, path, 6), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Error");
    EXPECT_EQ(dialogs.shown[0].text,
              "Header length greater than file size. WTF? Idiot. (LoadFile,1)");
    EXPECT_EQ(data, Bytes{7});  // a refused load leaves the buffer as it was

    EXPECT_EQ(LoadFile(dialogs, data, path, 5), 0u);  // an empty data block: 0, no message
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST(FileIo, OpenFailuresNameTheStepAndErrno) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string missing = dir.file("no/such/file");
    Bytes data;
    char record[4] = {};
    EXPECT_EQ(LoadFile(dialogs, data, missing, 0), 0u);
    EXPECT_EQ(LoadStruct(dialogs, record, sizeof record, missing), 0u);
    EXPECT_EQ(SaveStruct(dialogs, record, sizeof record, missing), 0u);
    EXPECT_EQ(SaveFile(dialogs, record, sizeof record, missing, 0, nullptr), 0u);
    ASSERT_EQ(dialogs.shown.size(), 4u);
    const auto enoent = std::to_string(ENOENT);
    EXPECT_EQ(dialogs.shown[0].text, "Unable to open file (LoadFile,1) -- Error " + enoent);
    EXPECT_EQ(dialogs.shown[1].text,
              "Unable to open/create file (LoadStruct,1) -- Error " + enoent);
    EXPECT_EQ(dialogs.shown[2].text,
              "Unable to open/create file (SaveStruct,1) -- Error " + enoent);
    EXPECT_EQ(dialogs.shown[3].text, "Unable to open/create file (SaveFile,1) -- Error " + enoent);
}

TEST(FileIo, LoadStructFromShortFileKeepsTheTail) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string path = dir.file("short.bin");
    WriteBytes(path, Bytes(100, 0x11));
    std::vector<std::uint8_t> record(540, 0x22);
    EXPECT_EQ(LoadStruct(dialogs, record.data(), record.size(), path), 540u);
    EXPECT_EQ(record[0], 0x11);
    EXPECT_EQ(record[99], 0x11);
    EXPECT_EQ(record[100], 0x22);
    EXPECT_EQ(record[539], 0x22);
}

TEST(FileIo, SaveReplacesAndLeavesNoTemporaryFiles) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string path = dir.file("rec.bin");
    WriteBytes(path, Bytes(1000, 0xEE));
    ::chmod(path.c_str(), 0640);
    const std::uint32_t value = 0x11223344;
    EXPECT_EQ(SaveStruct(dialogs, value, path), 4u);
    EXPECT_EQ(ReadBytes(path), (Bytes{0x44, 0x33, 0x22, 0x11}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIo, ExistsAndFolders) {
    TempDir dir;
    EXPECT_EQ(FileExists(dir.file("nope")), 0);
    WriteBytes(dir.file("yes"), {1});
    EXPECT_EQ(FileExists(dir.file("yes")), 1);
    EXPECT_EQ(FileExists(dir.path().string()), 0);  // a folder is no file
    EXPECT_TRUE(MakeFolders(dir.file("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
    EXPECT_TRUE(MakeFolders(dir.file("a/b/c")));  // already there is fine
    EXPECT_FALSE(MakeFolders(dir.file("yes/sub")));
}

TEST(FileIo, DialogsReturnThePathOrNothing) {
    ScriptedDialogs dialogs;
    dialogs.files = {std::string("/tmp/x.cfg"), std::nullopt};
    dialogs.folders = {std::nullopt};
    std::string path = "stale";
    EXPECT_EQ(DoFileOpen(dialogs, path), 1);
    EXPECT_EQ(path, "/tmp/x.cfg");
    EXPECT_EQ(DoFileSave(dialogs, path), 0);
    EXPECT_EQ(path, "");
    path = "stale";
    EXPECT_EQ(BrowseForFolder(dialogs, path), 0);
    EXPECT_EQ(path, "");
}

TEST(FileIo, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string path = dir.file("Trw.cfg");
    const Bytes old(100, 0x5A);
    WriteBytes(path, old);
    const Bytes big(8192, 0x01);
    {
        FileSizeLimit full(4096);
        EXPECT_EQ(SaveStruct(dialogs, big.data(), big.size(), path), 0u);
        EXPECT_EQ(SaveFile(dialogs, big.data(), big.size(), path, 2, big.data()), 0u);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Unable to write file (SaveStruct,2) -- Error " + std::to_string(EFBIG));
    EXPECT_EQ(dialogs.shown[1].text,
              "Unable to write file (SaveFile,2) -- Error " + std::to_string(EFBIG));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIo, FullDeviceKeepsTheOldFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tiny tmpfs needs root";
    }
    TempDir dir;
    const std::string mountPoint = dir.file("disk");
    std::filesystem::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount tmpfs here: " << std::strerror(errno);
    }
    ScriptedDialogs dialogs;
    const std::string path = mountPoint + "/rec.bin";
    const Bytes old(10000, 0x5A);
    WriteBytes(path, old);
    const Bytes big(60000, 0x01);  // fits once, not beside the old file
    EXPECT_EQ(SaveFile(dialogs, big.data(), big.size(), path, 0, nullptr), 0u);
    EXPECT_EQ(dialogs.lastText(),
              "Unable to write file (SaveFile,2) -- Error " + std::to_string(ENOSPC));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mountPoint), {}), 1);
    ::umount(mountPoint.c_str());
}

}  // namespace
