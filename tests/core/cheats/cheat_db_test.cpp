/*
 * Checks the file format of the cheat database. SaveCheatDB writes the database as one fixed-size
 * block. LoadCheatDB reads a file back only after checking its length, each slot's line count and
 * that every text field ends inside its bounds. The fixture keeps an open database filled from
 * SampleDB. ExpectRefused writes damaged bytes, loads them over that database, and demands exactly
 * one error naming the loader and no change to a single byte. GoodBytes saves the sample to give a
 * valid file to damage.
 */
#include "core/cheats/cheat_db.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

// Equals kSlotStart plus 1000 times kSlotLength: 260 + 1000 × 1740 = 1740260.
constexpr std::size_t kFileLength = 1740260;
// The header is the 4-byte system number followed by the 256-byte game name, so slot 0 starts at 4
// + 256 = 260.
constexpr std::size_t kSlotStart = 260;
constexpr std::size_t kSlotLength = 1740;

std::unique_ptr<CheatDBData> SampleDB() {
    auto db = NewCheatDB();
    db->CodeSystem = 4;
    std::strcpy(db->GameName, "Game");
    // Slot 3 is used rather than slot 0, so a wrong slot offset would misplace the code.
    CheatCode& code = db->Codes[3];
    std::strcpy(code.CodeName, "Money");
    std::strcpy(code.CodeNotes, "max");
    code.NumLines = 50;
    code.Enabled = 1;
    for (int i = 0; i < MAX_CODE_LINES; ++i) {
        // Each entry mixes in its index, so an array read at a shifted offset shows up as a wrong
        // value.
        code.LineType[i] = static_cast<std::uint8_t>(i);
        code.LineAddress[i] = 0x01000000u + static_cast<std::uint32_t>(i);
        code.LineValue[i] = 0xA0000000u + static_cast<std::uint32_t>(i);
    }
    return db;
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

class CheatDBFile : public ::testing::Test {
  protected:
    // Copies the sample into the open database, so a refused load must leave data that is not
    // empty exactly as it was.
    void SetUp() override { std::memcpy(open.get(), SampleDB().get(), sizeof(CheatDBData)); }

    // Loading bytes must be refused with one error naming the loader, and leave the DB as it was.
    void ExpectRefused(const std::vector<std::uint8_t>& bytes, const std::string& says) {
        const std::string path = dir.file("bad.cdb");
        WriteBytes(path, bytes);
        auto before = NewCheatDB();
        std::memcpy(before.get(), open.get(), sizeof(CheatDBData));
        dialogs.shown.clear();
        EXPECT_EQ(LoadCheatDB(dialogs, *open, path), 0);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Error");
        EXPECT_NE(dialogs.shown[0].text.find(says), std::string::npos) << dialogs.shown[0].text;
        EXPECT_NE(dialogs.shown[0].text.find("(LoadCheatDB)"), std::string::npos);
        EXPECT_EQ(std::memcmp(before.get(), open.get(), sizeof(CheatDBData)), 0);
    }

    std::vector<std::uint8_t> GoodBytes() {
        const std::string path = dir.file("good.cdb");
        EXPECT_EQ(SaveCheatDB(dialogs, *SampleDB(), path), kFileLength);
        return ReadBytes(path);
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CheatDBData> open = NewCheatDB();
};

TEST_F(CheatDBFile, SavesTheRawLayoutAndLoadsItBack) {
    const auto bytes = GoodBytes();
    ASSERT_EQ(bytes.size(), kFileLength);
    // Slot 3 starts at 260 + 3 × 1740 = 5480.
    const std::size_t slot3 = kSlotStart + 3 * kSlotLength;
    EXPECT_EQ(U32At(bytes, 0), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "Game");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[slot3])), "Money");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[slot3 + 256])), "max");
    // Within a slot the name takes bytes 0–255 and the notes 256–1279, so the line count sits at
    // 1280 and the enabled flag at 1284.
    EXPECT_EQ(U32At(bytes, slot3 + 1280), 50u);
    EXPECT_EQ(U32At(bytes, slot3 + 1284), 1u);
    // Type bytes start at 1288, one per line; entry 49 holds 49, as SampleDB set it.
    EXPECT_EQ(bytes[slot3 + 1288 + 49], 49);
    // The two bytes after the 50 type bytes, at 1338 and 1339, are written as zeros, and the
    // address array begins at 1340.
    EXPECT_EQ(bytes[slot3 + 1338] | bytes[slot3 + 1339], 0);
    // Address 49 is 0x01000000 + 49 = 0x01000031; the values follow the 50 four-byte addresses, at
    // 1340 + 200 = 1540.
    EXPECT_EQ(U32At(bytes, slot3 + 1340 + 4 * 49), 0x01000031u);
    EXPECT_EQ(U32At(bytes, slot3 + 1540 + 4 * 49), 0xA0000031u);

    auto loaded = NewCheatDB();
    ASSERT_EQ(LoadCheatDB(dialogs, *loaded, dir.file("good.cdb")), 1);
    // The loaded struct must equal the sample byte for byte, the gap bytes included.
    EXPECT_EQ(std::memcmp(loaded.get(), SampleDB().get(), sizeof(CheatDBData)), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CheatDBFile, RefusesAnyOtherLength) {
    auto bytes = GoodBytes();
    // The vector is shrunk and then grown, so the longer files are padded with zeros. Only the
    // length decides here, and the message must name it.
    for (std::size_t length : {std::size_t{0}, std::size_t{4}, kFileLength - 1, kFileLength + 1}) {
        bytes.resize(length);
        ExpectRefused(bytes, std::to_string(length));
    }
}

TEST_F(CheatDBFile, RefusesLineCountsOutsideTheArrays) {
    // This is the line count of the last slot: 260 + 999 × 1740 + 1280.
    const std::size_t numLines = kSlotStart + 999 * kSlotLength + 1280;
    // The values are one past the 50 entries, a negative count and the largest 32-bit signed
    // value; each must be refused.
    for (std::int32_t count : {51, -1, 0x7FFFFFFF}) {
        auto bytes = GoodBytes();
        std::memcpy(&bytes[numLines], &count, sizeof count);
        ExpectRefused(bytes, "line count of code slot 999");
    }
}

TEST_F(CheatDBFile, RefusesUnterminatedTexts) {
    struct Row {
        std::size_t start, length;
        const char* says;
    };
    const Row rows[] = {
        {4, 256, "game name"},
        {kSlotStart + 10 * kSlotLength, 256, "name of code slot 10"},
        {kSlotStart + 10 * kSlotLength + 256, 1024, "notes of code slot 10"},
    };
    for (const Row& r : rows) {
        auto bytes = GoodBytes();
        // Filling the whole field leaves no NUL inside it, which the loader must refuse.
        std::memset(&bytes[r.start], 'x', r.length);
        ExpectRefused(bytes, r.says);
    }
}

TEST_F(CheatDBFile, MissingFileAndFailedSaveReportTheirStep) {
    auto before = NewCheatDB();
    std::memcpy(before.get(), open.get(), sizeof(CheatDBData));
    EXPECT_EQ(LoadCheatDB(dialogs, *open, dir.file("none.cdb")), 0);
    // The folder does not exist, so the save cannot create its file and reports 0 bytes written.
    EXPECT_EQ(SaveCheatDB(dialogs, *open, dir.file("no/such/folder.cdb")), 0u);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "The code database " + dir.file("none.cdb") +
                                         " cannot be read: " + std::strerror(ENOENT) +
                                         " -- Error " + std::to_string(ENOENT) +
                                         ". Nothing was changed. (LoadCheatDB)");
    // Only the start of the text is fixed, because the error number after it comes from the
    // platform; rfind at position 0 tests for that prefix.
    EXPECT_EQ(dialogs.shown[1].text.rfind("Unable to open/create file (SaveStruct,1) -- Error ", 0),
              0u);
    EXPECT_EQ(std::memcmp(before.get(), open.get(), sizeof(CheatDBData)), 0);
}

}  // namespace
