#include "core/settings/dump_folder.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base/fixed_text.h"
#include "core/hook/dump.h"
#include "core/platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

TEST(DumpFolder, ChosenFolderGetsASlashAndItsParents) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto settings = std::make_unique<ConfigData>();
    const std::string folder = dir.file("xdg/data/trawler/Searches");
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, folder), 1);
    EXPECT_EQ(FieldText(settings->DumpFolder), folder + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, folder + "/"), 1);
    EXPECT_EQ(FieldText(settings->DumpFolder), folder + "/");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(DumpFolder, TooLongForTheChainFilesIsRefusedWhenChosen) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto settings = std::make_unique<ConfigData>();
    ASSERT_TRUE(SetFieldText(settings->DumpFolder, "/old/"));

    // The longest file of a chain must still fit a path field with its terminator.
    const std::string base = dir.path().string() + "/";
    const std::string fits = base + std::string(MAX_DUMP_FOLDER_LEN - base.size() - 1, 'f');
    EXPECT_EQ((fits + "/ram100.bin.part").size(), 259u);
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, fits), 1);
    // Every name a step stores in a search file's header fits there.
    DumpInfo header{};
    for (const char* name : {"ram100.bin.part", "ram100.map.part", "search100.bin"}) {
        EXPECT_TRUE(
            SetFieldText(header.DumpPath, std::string(FieldText(settings->DumpFolder)) + name))
            << name;
    }

    ASSERT_TRUE(SetFieldText(settings->DumpFolder, "/old/"));
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, fits + "g"), 0);
    EXPECT_EQ(dialogs.lastText(),
              "Dump folder path too long: it can have at most 244 characters so that the "
              "search files fit. (SetDumpFolder)");
    EXPECT_EQ(FieldText(settings->DumpFolder), "/old/");
    EXPECT_FALSE(std::filesystem::exists(fits + "g"));
}

TEST(DumpFolder, UncreatableFolderIsRefused) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto settings = std::make_unique<ConfigData>();
    WriteBytes(dir.file("file"), {1});
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, dir.file("file/sub")), 0);
    EXPECT_EQ(
        dialogs.lastText().rfind("Unable to create the dump folder (SetDumpFolder,1) -- Error ", 0),
        0u);
    EXPECT_EQ(FieldText(settings->DumpFolder), "");
}

}  // namespace
