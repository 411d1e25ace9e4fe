// Files of steps that belong to no chain are set aside at once and deleted in the background,
// by a thread or a detached process, never touching a chain's files or holding its lock.
#include "core/chain/step_trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/chain/folder_lock.h"
#include "core/chain/step_files.h"
#include "core/search/search_file.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Waits for the trash to be emptied, under one generous limit for a busy machine.
bool TrashEmptied(const std::string& folder) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (TrashHasFiles(folder) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !TrashHasFiles(folder);
}

TEST(StepTrash, WhatACrashLeftInTheTrashIsNoChainAndIsDeletedBesideANewOne) {
    for (const TrashEmptier how : {TrashEmptier::Process, TrashEmptier::Thread}) {
        TempDir dir;
        const std::string folder = dir.path().string() + "/";
        const std::string trash = TrashFolder(folder);
        // A run stopped after setting files aside: among them names of step files and of the
        // chain file, which must never be read as a chain's.
        ASSERT_EQ(::mkdir(trash.c_str(), 0700), 0);
        for (const char* name : {"search1.bin", "ram1.bin", "trawler-chain.txt", "ram2.bin.77.0"}) {
            WriteBytes(trash + name, Bytes(100, 1));
        }
        // Enough of them that the deleting outlives the command that started it.
        for (int i = 0; i < 3000; ++i) {
            WriteBytes(trash + "ram3.bin." + std::to_string(i) + ".0", Bytes(1, 0));
        }
        EXPECT_FALSE(FolderHasStepFiles(folder));
        RemoveLeftovers(folder);
        EXPECT_TRUE(std::filesystem::exists(trash + "search1.bin"));

        // The files of the chain made since: what the deleting must leave alone.
        WriteBytes(SearchFileName(folder, 1), Bytes(600, 2));
        WriteBytes(DumpFileName(folder, 1), Bytes(64, 3));
        {
            FolderLock lock(folder, "test");
            ASSERT_TRUE(lock.held());
            EmptyTrashInBackground(folder, how);
        }
        // The next command takes the lock at once: nothing of the last one's is held.
        FolderLock next(folder, "test");
        EXPECT_TRUE(next.held()) << next.problem();
        EXPECT_TRUE(TrashEmptied(folder));
        EXPECT_EQ(ReadBytes(SearchFileName(folder, 1)), Bytes(600, 2));
        EXPECT_EQ(ReadBytes(DumpFileName(folder, 1)), Bytes(64, 3));
    }
}

TEST(StepTrash, RemovedStepFilesLeaveTheirNamesAtOnce) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    for (unsigned k = 1; k <= 3; ++k) {
        WriteBytes(SearchFileName(folder, k), Bytes(600, 1));
        WriteBytes(DumpFileName(folder, k), Bytes(64, 1));
    }
    WriteBytes(StagedName(DumpFileName(folder, 2)), Bytes(64, 1));
    std::filesystem::create_directory(MapFileName(folder, 3));  // a folder of that name stays
    RemoveStepsFrom(folder, 2);
    RemoveStepFiles(folder, 2);
    for (unsigned k = 2; k <= 3; ++k) {
        EXPECT_FALSE(std::filesystem::exists(SearchFileName(folder, k))) << k;
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(folder, k))) << k;
    }
    EXPECT_FALSE(std::filesystem::exists(StagedName(DumpFileName(folder, 2))));
    EXPECT_TRUE(std::filesystem::is_directory(MapFileName(folder, 3)));
    EXPECT_TRUE(std::filesystem::exists(SearchFileName(folder, 1)));
    // Set aside, not yet deleted: no command waited for the deleting.
    EXPECT_TRUE(TrashHasFiles(folder));
    EmptyTrashInBackground(folder, TrashEmptier::Process);
    EXPECT_TRUE(TrashEmptied(folder));
    EXPECT_TRUE(std::filesystem::exists(DumpFileName(folder, 1)));
}

}  // namespace
