/*
 * Exercises the file helpers against real files in a throwaway folder, with ScriptedDialogs
 * recording every message shown and answering file pickers from a script, so each test can check
 * the exact text of a failure. Saves write an optional header before the data and return the data
 * length. Loads skip or capture that header and return the data length, with 0 for a refused,
 * missing or empty load. Failure messages name the function and a step number, then the errno.
 * Later tests force write failures and check that the earlier file survives with nothing left
 * beside it, and that every loader refuses a FIFO without blocking.
 */
#include "core/base/fileio.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "core/chain/chain_file.h"
#include "core/cheats/cheat_db.h"
#include "core/hook/pointer_paths_file.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/search_file.h"
#include "core/settings/settings_file.h"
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
    // SaveFile counts only the data bytes: 2 header bytes plus 3 data bytes make a 5-byte file,
    // but the call returns 3.
    EXPECT_EQ(SaveFile(dialogs, data.data(), data.size(), path, header.size(), header.data()), 3u);
    EXPECT_EQ(ReadBytes(path), (Bytes{0xAA, 0xBB, 1, 2, 3}));

    Bytes loaded{9, 9, 9, 9, 9, 9, 9};  // an earlier buffer is replaced, not appended to
    // The 2 is the header length to skip, so of the 5 bytes on disk the last 3 land in loaded and
    // its 7 old bytes are gone.
    EXPECT_EQ(LoadFile(dialogs, loaded, path, 2), 3u);
    EXPECT_EQ(loaded, data);

    Bytes loadedHeader;
    // When a header buffer is passed, the skipped 2 bytes are handed back in it as well.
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

    // A header of 6 in a 5-byte file is refused with 0 and an error box for step 1 of LoadFile.
    EXPECT_EQ(LoadFile(dialogs, data, path, 6), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Error");
    EXPECT_EQ(dialogs.shown[0].text,
              "Header length greater than file size. WTF? Idiot. (LoadFile,1)");
    EXPECT_EQ(data, Bytes{7});  // a refused load leaves the buffer as it was

    // A header exactly as long as the file leaves 0 data bytes and returns 0 like a refusal; only
    // the unchanged dialog count shows it is no error.
    EXPECT_EQ(LoadFile(dialogs, data, path, 5), 0u);  // an empty data block: 0, no message
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST(FileIo, OpenFailuresNameTheStepAndErrno) {
    TempDir dir;
    ScriptedDialogs dialogs;
    const std::string missing = dir.file("no/such/file");
    Bytes data;
    char record[4] = {};
    // The missing folder makes every open fail with ENOENT, giving one message per call in call
    // order.
    EXPECT_EQ(LoadFile(dialogs, data, missing, 0), 0u);
    EXPECT_EQ(LoadStruct(dialogs, record, sizeof record, missing), 0u);
    EXPECT_EQ(SaveStruct(dialogs, record, sizeof record, missing), 0u);
    EXPECT_EQ(SaveFile(dialogs, record, sizeof record, missing, 0, nullptr), 0u);
    ASSERT_EQ(dialogs.shown.size(), 4u);
    // The errno is printed as its decimal number, so the expected texts build it with to_string.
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
    // The file has 100 bytes but the record is 540: LoadStruct still returns 540, fills the front
    // from the file and leaves bytes 100 to 539 as they were.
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
    // A longer old file with mode 0640 shows that a save replaces all of the content rather than
    // overwriting the front, and that it keeps the permission bits.
    WriteBytes(path, Bytes(1000, 0xEE));
    ::chmod(path.c_str(), 0640);
    const std::uint32_t value = 0x11223344;
    EXPECT_EQ(SaveStruct(dialogs, value, path), 4u);
    // The expected bytes assume a little-endian host, where 0x11223344 is stored low byte first.
    EXPECT_EQ(ReadBytes(path), (Bytes{0x44, 0x33, 0x22, 0x11}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A single entry in the folder means the save left no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIo, ExistsAndFolders) {
    TempDir dir;
    EXPECT_EQ(FileExists(dir.file("nope")), 0);
    WriteBytes(dir.file("yes"), {1});
    EXPECT_EQ(FileExists(dir.file("yes")), 1);
    // FileExists gives 1 only for a regular file, so a folder gives 0 just as a missing path does.
    EXPECT_EQ(FileExists(dir.path().string()), 0);  // a folder is no file
    EXPECT_TRUE(MakeFolders(dir.file("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
    // MakeFolders creates each missing level, and asking again for an existing folder still
    // succeeds.
    EXPECT_TRUE(MakeFolders(dir.file("a/b/c")));  // already there is fine
    // It fails when a level on the way is a regular file.
    EXPECT_FALSE(MakeFolders(dir.file("yes/sub")));
}

// A FIFO (or a device) in place of a file would keep a loader waiting for a writer, or reading,
// forever. Every loader refuses it at once and says so. Each runs in a child that is stopped if
// it hangs, so a hang fails the row instead of the whole run.
TEST(FileIo, EveryLoaderRefusesWhatIsNoRegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    // Nothing ever opens the FIFO for writing, so a blocking open for reading would never return.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    using Said = std::function<std::string(const std::string&)>;
    // Each row pairs a trace name with a call that returns what the loader reported on refusal, or
    // an empty string if it did not refuse; the child passes only when that text contains "not a
    // regular file".
    const std::pair<const char*, Said> kLoaders[] = {
        {"LoadFile",
         [](const std::string& path) {
             ScriptedDialogs d;
             Bytes data;
             return LoadFile(d, data, path, 0) == 0 ? d.lastText() : "";
         }},
        {"LoadStruct",
         [](const std::string& path) {
             ScriptedDialogs d;
             char record[4];
             return LoadStruct(d, record, sizeof record, path) == 0 ? d.lastText() : "";
         }},
        {"FileExists",
         [](const std::string& path) {
             // FileExists shows no message, so a 0 result is turned into the expected phrase here.
             return FileExists(path) == 0 ? std::string("not a regular file") : "";
         }},
        {"LoadSettings",
         [&](const std::string& path) {
             auto settings = std::make_unique<ConfigData>();
             auto defaults = std::make_unique<ConfigData>();
             std::string problem;
             // A result of 2 is the refusal this row expects, with the reason written into
             // problem.
             return LoadSettings(*settings, *defaults, {path, dir.file("Searches/")}, nullptr,
                                 &problem) == 2
                        ? problem
                        : "";
         }},
        {"ReadChainFile",
         [](const std::string& path) {
             ChainRecord record{};
             std::string problem;
             return ReadChainFile(path, record, problem) == ChainRead::Damaged ? problem : "";
         }},
        {"LoadSearchHeader",
         [](const std::string& path) {
             ScriptedDialogs d;
             DumpInfo header{};
             return LoadSearchHeader(d, path, header) == 0 ? d.lastText() : "";
         }},
        {"LoadCheatDB",
         [](const std::string& path) {
             ScriptedDialogs d;
             auto db = NewCheatDB();
             return LoadCheatDB(d, *db, path) == 0 ? d.lastText() : "";
         }},
        {"LoadPointerPaths",
         [](const std::string& path) {
             PointerPathsFile file;
             // LoadPointerPaths returns its message text itself, so it is checked as it stands.
             return LoadPointerPaths(path, file);
         }},
    };
    for (const auto& [name, load] : kLoaders) {
        SCOPED_TRACE(name);
        // Each loader runs in its own process so a blocked one can be killed without stopping the
        // test binary; the child leaves through _exit, which skips atexit handlers and the test
        // framework's teardown.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string said = load(fifo);
            ::_exit(said.find("not a regular file") != std::string::npos ? 0 : 1);
        }
        int status = 0;
        bool ended = false;
        // Long enough for any busy machine; a loader that waits on the FIFO never ends.
        for (int i = 0; i < 3000 && !(ended = ::waitpid(child, &status, WNOHANG) == child); ++i) {
            ::usleep(10000);
        }
        // A hung child is killed and then reaped so no zombie stays behind and the next row starts
        // clean.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "still waiting on the FIFO";
        // A row passes only if the child ended by itself with status 0, meaning the loader refused
        // and gave the reason.
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(FileIo, DialogsReturnThePathOrNothing) {
    ScriptedDialogs dialogs;
    // The scripted answers are used in order: the first open picker returns a path, the save
    // picker after it is cancelled, and the folder browser is cancelled.
    dialogs.files = {std::string("/tmp/x.cfg"), std::nullopt};
    dialogs.folders = {std::nullopt};
    std::string path = "stale";
    EXPECT_EQ(DoFileOpen(dialogs, path), 1);
    EXPECT_EQ(path, "/tmp/x.cfg");
    // A cancelled picker returns 0 and clears the path rather than keeping the earlier value.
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
        // While this object lives, writes past 4096 bytes fail, so the 8192-byte buffer fails with
        // EFBIG at step 2, after the open has succeeded.
        FileSizeLimit full(4096);
        EXPECT_EQ(SaveStruct(dialogs, big.data(), big.size(), path), 0u);
        EXPECT_EQ(SaveFile(dialogs, big.data(), big.size(), path, 2, big.data()), 0u);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Unable to write file (SaveStruct,2) -- Error " + std::to_string(EFBIG));
    EXPECT_EQ(dialogs.shown[1].text,
              "Unable to write file (SaveFile,2) -- Error " + std::to_string(EFBIG));
    // The old 100 bytes survive both failed saves, and no partial file is left next to them.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIo, FullDeviceKeepsTheOldFile) {
    // Mounting needs root, so without it the test is skipped instead of failed.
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
    // 64k holds either the 60000 new bytes or the 10000 old ones but not both, so the save fails
    // with ENOSPC while the old file must stay as it was.
    const Bytes big(60000, 0x01);  // fits once, not beside the old file
    EXPECT_EQ(SaveFile(dialogs, big.data(), big.size(), path, 0, nullptr), 0u);
    EXPECT_EQ(dialogs.lastText(),
              "Unable to write file (SaveFile,2) -- Error " + std::to_string(ENOSPC));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mountPoint), {}), 1);
    ::umount(mountPoint.c_str());
}

}  // namespace
