/*
 * Tests the extension block that follows the fixed settings record, and the text form of an
 * extended RAM start. Encoding and decoding are tested on their own first, then through
 * LoadSettings and SaveSettings with a PresetExts beside the record, and last through preset
 * export and import. An extension comes back only while its record still says Static at 0, as
 * MarkExtended sets it. The first sizeof(ConfigData) bytes of a file stay what a reader without
 * the block expects, and a block this program cannot read is kept and written back as it is.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_ext.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

// A pointer path: the module's address plus 0x4018, then three dereference steps with offsets 0,
// -0x10 and 0x7FF8.
PresetExt PointerPath() {
    return {RAMSTART_POINTER_PATH, "libtrawler-practice-core.so", 0x4018, {0, -0x10, 0x7FF8}};
}

// An offset from the executable itself, which an empty module name stands for, with no path steps.
PresetExt ModuleOffset() {
    return {RAMSTART_MODULE_OFFSET, "", 0x5A000, {}};
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ExtBlock, EntriesComeBackAsWritten) {
    // Extremes of each field: the longest module name, the most path offsets, each of them
    // INT64_MIN, and the current-preset slot alongside numbered ones.
    const std::vector<ExtEntry> written = {
        {CURRENT_SLOT, PointerPath()},
        {0, ModuleOffset()},
        {99,
         {RAMSTART_POINTER_PATH, std::string(MAX_MODULE_NAME, 'm'), ~0ull >> 17,
          std::vector<std::int64_t>(MAX_PATH_OFFSETS, INT64_MIN)}},
    };
    std::vector<ExtEntry> read;
    // An empty string means success, and any other text is the reason for the refusal.
    ASSERT_EQ(DecodeExtBlock(AsText(EncodeExtBlock(written)), read), "");
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Slot, written[i].Slot);
        EXPECT_EQ(read[i].Ext, written[i].Ext);
    }
}

TEST(ExtBlock, EveryDamageIsRefusedWhole) {
    const std::string good = AsText(EncodeExtBlock({{3, PointerPath()}, {4, ModuleOffset()}}));
    std::vector<ExtEntry> read;
    // Every cut: the length no longer matches, and nothing is taken.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_NE(DecodeExtBlock(good.substr(0, length), read), "") << length;
        EXPECT_TRUE(read.empty());
    }
    // A copy of the good block with one byte replaced.
    auto patched = [&](std::size_t at, std::uint8_t byte) {
        std::string bad = good;
        bad[at] = static_cast<char>(byte);
        return bad;
    };
    // Byte positions: 0 magic, 4 version, 8 length, 12 count, 16 first slot, 20 first type,
    // 24 offset, 32 module length (33 its second byte).
    const struct {
        // Count 3 with only two entries runs past the end, while count 1 leaves the second entry
        // as bytes after the last. Setting byte 33 to 1 adds 256 to the module length.
        std::string bytes;
        const char* why;
    } cases[] = {
        {patched(0, 'X'), "it does not start with the extension's mark"},
        {patched(4, 2), "its version is 2, this program knows 1"},
        {good + "x", "it says"},
        {patched(12, 3), "it ends in the middle of an entry"},
        {patched(12, 1), "bytes follow its last entry"},
        {patched(16, 100), "entry 0 names slot 100"},
        {patched(20, 1), "entry 0: unknown RAM start type 1"},
        {patched(33, 1), "entry 0 has a module name too long"},
    };
    // Each kind of damage is refused with its own reason, and no entry is taken.
    for (const auto& c : cases) {
        const std::string why = DecodeExtBlock(c.bytes, read);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(read.empty());
    }
    PresetExt slash = PointerPath();
    slash.Module = "lib/core.so";
    PresetExt noPath = PointerPath();
    noPath.Path.clear();
    // Blocks the encoder will write can still be refused by the decoder: a module name with a
    // slash, and a pointer path with no offsets.
    for (const PresetExt& bad : {slash, noPath}) {
        EXPECT_NE(DecodeExtBlock(AsText(EncodeExtBlock({{0, bad}})), read), "");
    }
}

TEST(ExtBlock, DescriptionReadsLikeAPointerChain) {
    // Each path offset wraps the expression so far in brackets. Negative offsets show with a minus
    // sign, and hex digits are upper case.
    EXPECT_EQ(DescribePresetExt(PointerPath()),
              "[[[libtrawler-practice-core.so+0x4018]+0x0]-0x10]+0x7FF8");
    EXPECT_EQ(DescribePresetExt(ModuleOffset()), "<executable>+0x5A000");
}

TEST(ExtBlock, WrittenLocationsReadBack) {
    for (const PresetExt& ext : {PointerPath(), ModuleOffset()}) {
        PresetExt read;
        // Describing an extension and then parsing the text gives back the same extension.
        EXPECT_EQ(ParsePresetExt(DescribePresetExt(ext), read), "");
        EXPECT_EQ(read, ext);
    }
    PresetExt read;
    // Spaces are allowed and 0X is accepted, and a number without a prefix is hex as well, so 10
    // reads as 0x10.
    ASSERT_EQ(ParsePresetExt("  [libstdc++.so.6 + 10] - 0X8 ", read), "");
    EXPECT_EQ(read, (PresetExt{RAMSTART_POINTER_PATH, "libstdc++.so.6", 0x10, {-8}}));
    const PresetExt before = read;
    // Refused texts: nothing at all, no offset, an empty offset, 17 hex digits, a bad digit, a
    // bracket with no offset after it, an operator other than + or -, unbalanced brackets, a slash
    // in the module name, and nine nested steps.
    for (const char* bad :
         {"", "libcore.so", "libcore.so+", "libcore.so+12345678901234567", "libcore.so+0xG",
          "[libcore.so+10]", "[libcore.so+10]*8", "[libcore.so+10]+8]+8", "libcore.so+10]+8",
          "lib/core.so+10", "[[[[[[[[[x+0]+0]+0]+0]+0]+0]+0]+0]+0]+0"}) {
        EXPECT_NE(ParsePresetExt(bad, read), "") << bad;
        // A refused text leaves read as it was before.
        EXPECT_EQ(read, before) << bad;
    }
}

struct Configs {
    ConfigData Settings{};
    ConfigData Defaults{};
    // The extensions kept beside the record, by slot and for the working preset.
    PresetExts Ext;
    int loaded = -1;  // what LoadSettings returned
};

// A "Trw.cfg" in a folder of its own, loaded and saved with the presets' extensions.
struct ConfigFile : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    // The same folder layout that In gives in the settings tests.
    const SettingsLocation where{dir.file("Trw.cfg"), dir.file("Searches") + "/"};

    std::unique_ptr<Configs> load(std::string* problem = nullptr) {
        auto c = std::make_unique<Configs>();
        // Passing &c->Ext makes LoadSettings read the block after the record and SaveSettings
        // write it.
        c->loaded = LoadSettings(c->Settings, c->Defaults, where, &c->Ext, problem);
        return c;
    }
    std::vector<std::uint8_t> save(const Configs& c) {
        SaveSettings(dialogs, c.Settings, where.INIFile, &c.Ext);
        return ReadBytes(where.INIFile);
    }
};

TEST_F(ConfigFile, KeepsTheRecordAndCarriesTheBlock) {
    auto c = load();
    // A fresh start has the built-in extended presets, and the file carries their block.
    ASSERT_EQ(c->loaded, 1);
    // After a fresh start, the first two extended built-in slots each carry an extension.
    ASSERT_TRUE(c->Ext.Presets[BUILTIN_PRESET_COUNT].used());
    ASSERT_TRUE(c->Ext.Presets[BUILTIN_PRESET_COUNT + 1].used());
    // The file is longer than the record because the block follows it.
    ASSERT_GT(save(*c).size(), sizeof(ConfigData));
    auto fresh = load();
    EXPECT_EQ(fresh->Ext.Presets, c->Ext.Presets);
    // Nothing extended: the file as it always was.
    for (std::size_t slot = BUILTIN_PRESET_COUNT; slot < BUILTIN_PRESETS_IN_ALL; ++slot) {
        // Deleting every extended built-in clears their extensions too, so no block is written and
        // the file is exactly the record.
        ASSERT_TRUE(DeletePreset(c->Settings, static_cast<int>(slot), &c->Ext));
    }
    ASSERT_EQ(save(*c).size(), sizeof(ConfigData));

    // The working preset and slot 20 are marked Static at 0, and their extensions are stored
    // beside them.
    MarkExtended(c->Settings.CurrPreset);
    c->Ext.CurrPreset = PointerPath();
    MarkExtended(c->Settings.Presets[20]);
    c->Settings.Presets[20].HookType = HOOK_PROCESS;
    c->Settings.Presets[20].RamSize = 0xFFFF;
    c->Ext.Presets[20] = ModuleOffset();
    const std::vector<std::uint8_t> extended = save(*c);
    ASSERT_GT(extended.size(), sizeof(ConfigData));
    // The first 237,384 bytes are exactly the record, as a reader without the block takes it.
    EXPECT_EQ(std::memcmp(extended.data(), &c->Settings, sizeof(ConfigData)), 0);

    std::string problem;
    auto again = load(&problem);
    EXPECT_EQ(again->loaded, 0);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(again->Ext.CurrPreset, PointerPath());
    EXPECT_EQ(again->Ext.Presets[20], ModuleOffset());
    // Slots that were never extended stay unused.
    EXPECT_FALSE(again->Ext.Presets[0].used());

    // A record another program changed wins over its stale extension.
    again->Settings.Presets[20].RamStart = 0x1234;
    save(*again);
    auto third = load();
    EXPECT_FALSE(third->Ext.Presets[20].used());
    EXPECT_EQ(third->Ext.CurrPreset, PointerPath());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Whatever follows the record in a shape this program cannot read is kept byte for byte through
// a load and a save, and the presets it can read still load.
TEST_F(ConfigFile, UnreadableBlockShapesAreWrittenBackUnchanged) {
    auto c = load();
    MarkExtended(c->Settings.CurrPreset);
    (void)SetFieldText(c->Settings.DumpFolder, dir.file("dumps") + "/");
    c->Ext.CurrPreset = PointerPath();
    const std::vector<std::uint8_t> base = save(*c);
    const std::size_t block = sizeof(ConfigData);  // where the block starts
    // Little-endian, the byte order in which the block's fields are read and written.
    auto put32 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    auto get32 = [](const std::vector<std::uint8_t>& bytes, std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= std::uint32_t{bytes[at + i]} << (8 * i);
        }
        return value;
    };
    // The block with bytes added inside it, after its last entry; count entries more.
    auto grown = [&](const std::vector<std::uint8_t>& added, std::uint32_t count) {
        std::vector<std::uint8_t> bytes = base;
        bytes.insert(bytes.end(), added.begin(), added.end());
        // Offsets 8 and 12 of the block hold the length of everything after the length field and
        // the entry count, so both grow with what is added.
        put32(bytes, block + 8, get32(bytes, block + 8) + static_cast<std::uint32_t>(added.size()));
        put32(bytes, block + 12, get32(bytes, block + 12) + count);
        return bytes;
    };
    // Bytes appended after the block without changing its length or count.
    auto after = [&](const std::vector<std::uint8_t>& added) {
        std::vector<std::uint8_t> bytes = base;
        bytes.insert(bytes.end(), added.begin(), added.end());
        return bytes;
    };
    // An entry: slot, type, offset, module length and name, path count and offsets.
    auto entry = [](std::uint32_t slot, std::uint32_t type, std::uint32_t moduleLength,
                    std::uint32_t paths) {
        // Slot, type, an 8-byte offset and the module length make 20 bytes, followed by the name,
        // a 4-byte path count and 8 bytes per offset.
        std::vector<std::uint8_t> e(4 + 4 + 8 + 4, 0);
        for (int i = 0; i < 4; ++i) {
            e[i] = static_cast<std::uint8_t>(slot >> (8 * i));
            e[4 + i] = static_cast<std::uint8_t>(type >> (8 * i));
            e[16 + i] = static_cast<std::uint8_t>(moduleLength >> (8 * i));
        }
        e.insert(e.end(), moduleLength, 'm');
        e.insert(e.end(), {static_cast<std::uint8_t>(paths), 0, 0, 0});
        e.insert(e.end(), paths * 8, 0);
        return e;
    };
    const struct {
        const char* name;
        // Damage after the program's own block: a second block cut short (length 100 with 2 bytes
        // after it) or of version 2, or entries of unknown type 7, slot 500, or a 300-character
        // name, each counted into the block's length and count.
        std::vector<std::uint8_t> bytes;
        const char* says;
    } kCases[] = {
        {"another mark", after({'Z', 'I', 'P', '!', 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         "it does not start with the extension's mark"},
        {"stray bytes", after({1, 2, 3}), "it does not start with the extension's mark"},
        {"a block cut short", std::vector<std::uint8_t>(base.begin(), base.end() - 3),
         "bytes follow but"},
        {"a later block cut short", after({'T', 'R', 'W', 'X', 1, 0, 0, 0, 100, 0, 0, 0, 1, 2}),
         "it says 100 bytes follow but 2 do"},
        {"a later version", after({'T', 'R', 'W', 'X', 2, 0, 0, 0, 1, 0, 0, 0, 9}),
         "a block of version 2"},
        {"an unknown RAM start type", grown(entry(5, 7, 3, 0), 1),
         "1 entries of a kind it does not know"},
        {"an unknown slot", grown(entry(500, RAMSTART_MODULE_OFFSET, 0, 0), 1),
         "1 entries of a kind it does not know"},
        {"a long module name", grown(entry(6, 9, 300, 12), 1),
         "1 entries of a kind it does not know"},
        {"bytes after the last entry", grown({1, 2, 3, 4, 5}, 0), "and bytes after the last entry"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        WriteBytes(where.INIFile, row.bytes);
        std::string problem;
        auto again = load(&problem);
        // 0 means the record loads; only the block is reported, and it is kept.
        EXPECT_EQ(again->loaded, 0);
        EXPECT_NE(problem.find("The extension block at the end of the configuration file holds "
                               "what this program cannot read ("),
                  std::string::npos)
            << problem;
        EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
        EXPECT_NE(problem.find("It is kept and written back as it is"), std::string::npos);
        EXPECT_EQ(std::memcmp(&again->Settings, row.bytes.data(), sizeof(ConfigData)), 0);
        // Saving with that block gives back exactly the bytes that were written.
        EXPECT_EQ(save(*again), row.bytes);
        // The presets of a block it could read came with it.
        const bool readable = std::string(row.name) != "a block cut short";
        EXPECT_EQ(again->Ext.CurrPreset, readable ? PointerPath() : PresetExt{});
        EXPECT_EQ(again->Ext.Presets[BUILTIN_PRESET_COUNT].used(), readable);
    }
    // More than any block: the record loads, but the file is not saved over.
    std::vector<std::uint8_t> huge = base;
    // 2 << 20 adds 2,097,152 bytes of 0xEE, more than any block. The record still loads, but the
    // return of 2 marks the file as one not to save over.
    huge.resize(base.size() + (2 << 20), 0xEE);
    WriteBytes(where.INIFile, huge);
    std::string problem;
    auto again = load(&problem);
    EXPECT_EQ(again->loaded, 2);
    EXPECT_NE(problem.find("more bytes after the settings than any extension block"),
              std::string::npos)
        << problem;
    EXPECT_EQ(std::memcmp(&again->Settings, huge.data(), sizeof(ConfigData)), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

// A block written by a later version is kept byte for byte, beside the presets of this one.
TEST_F(ConfigFile, UnknownVersionBlockIsWrittenBackUnchanged) {
    auto c = load();
    std::vector<std::uint8_t> file = save(*c);
    // Mark, version 2, a length of 6 and six bytes after it: a block of a later version.
    const std::vector<std::uint8_t> later = {'T', 'R', 'W', 'X', 2, 0, 0, 0, 6,
                                             0,   0,   0,   1,   2, 3, 4, 5, 6};
    file.insert(file.end(), later.begin(), later.end());
    WriteBytes(where.INIFile, file);

    std::string problem;
    auto again = load(&problem);
    EXPECT_EQ(again->loaded, 0);
    EXPECT_NE(problem.find("(a block of version 2, which this program does not know). It is kept"),
              std::string::npos)
        << problem;
    // The later block comes back from a save untouched.
    EXPECT_EQ(save(*again), file);

    MarkExtended(again->Settings.Presets[3]);
    again->Settings.Presets[3].HookType = HOOK_PROCESS;
    again->Ext.Presets[3] = ModuleOffset();
    const std::vector<std::uint8_t> both = save(*again);
    // With an extension of this program added, the later block still ends the file.
    EXPECT_TRUE(std::equal(later.rbegin(), later.rend(), both.rbegin()));
    auto third = load(&problem);
    EXPECT_EQ(third->Ext.Presets[3], ModuleOffset());
    // Unknown holds the later block's bytes exactly.
    EXPECT_EQ(third->Ext.Unknown, later);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ExtBlock, PresetFileRoundTripsAndRefusesAnythingElse) {
    TempDir dir;
    ScriptedDialogs dialogs;
    Preset p{};
    (void)SetFieldText(p.Name, "high");
    p.HookType = HOOK_PROCESS;
    // Marked extended with a pointer path, so the record itself says Static at 0.
    MarkExtended(p);
    p.RamSize = 0x7FFFFF;
    const std::string path = dir.file("high.preset");
    const PresetExt pointerPath = PointerPath();
    // The export returns the record's size even though the block after it makes the file longer.
    ASSERT_EQ(ExportPreset(dialogs, p, path, &pointerPath), sizeof(Preset));
    const std::vector<std::uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), sizeof(Preset));
    Preset asRecord{};
    std::memcpy(&asRecord, file.data(), sizeof asRecord);
    EXPECT_EQ(asRecord.RamStartType, RAMSTART_STATIC);
    EXPECT_EQ(asRecord.RamStart, 0u);
    EXPECT_EQ(asRecord.RamSize, 0x7FFFFFu);

    Preset imported{};
    PresetExt ext;
    ASSERT_EQ(ImportPreset(dialogs, imported, path, &ext), 1);
    EXPECT_EQ(std::memcmp(&imported, &asRecord, sizeof asRecord), 0);
    EXPECT_EQ(ext, PointerPath());

    // A plain preset file clears what the working preset had; a record that no longer says
    // Static at 0 is written plain, its stale extension left behind.
    Preset changed = p;
    changed.RamStart = 0x02000000;
    // First a plain export, then an export whose record no longer says Static at 0. Both files are
    // exactly one Preset long, and importing either clears the ext set just before.
    for (const auto& [record, extension] :
         {std::pair<const Preset*, const PresetExt*>{&p, nullptr}, {&changed, &pointerPath}}) {
        ASSERT_EQ(ExportPreset(dialogs, *record, path, extension), sizeof(Preset));
        EXPECT_EQ(ReadBytes(path).size(), sizeof(Preset));
        ext = pointerPath;
        ASSERT_EQ(ImportPreset(dialogs, imported, path, &ext), 1);
        EXPECT_FALSE(ext.used());
    }
    EXPECT_TRUE(dialogs.shown.empty());

    std::vector<std::uint8_t> garbled = file;
    garbled.back() ^= 0x01;  // the last offset's top byte: fine; the length byte is not
    // Byte 8 of the block is its length field, so the length stops matching what follows.
    garbled[sizeof(Preset) + 8] ^= 0x01;
    std::vector<std::uint8_t> modified = file;
    // RamStart set to 1 while a block follows, so the record no longer says Static at 0.
    modified[offsetof(Preset, RamStart)] = 1;
    for (const auto& bad :
         {garbled, modified, std::vector<std::uint8_t>(file.begin(), file.end() - 1)}) {
        WriteBytes(path, bad);
        Preset working = p;
        PresetExt workingExt = ModuleOffset();
        dialogs.shown.clear();
        // 0 means refused: the working preset and its extension stay as they were.
        EXPECT_EQ(ImportPreset(dialogs, working, path, &workingExt), 0);
        EXPECT_NE(dialogs.lastText().find("Not a preset file: it is longer than a preset and what "
                                          "follows the preset is not a valid extension block ("),
                  std::string::npos)
            << dialogs.lastText();
        EXPECT_EQ(std::memcmp(&working, &p, sizeof p), 0);
        EXPECT_EQ(workingExt, ModuleOffset());
    }
}

}  // namespace
