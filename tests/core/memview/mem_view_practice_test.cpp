// The memory editor's rows against the practice target as a real process.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/memview/mem_view.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"

namespace {

// Members are initialised in declaration order. So memory, dialogs, events and CurrPreset must
// come before session, and session before ram, which is built from it.
struct PracticeView {
    PracticeTarget target;
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset CurrPreset{};
    HookSession session{memory, dialogs, events, CurrPreset};
    RamAccess ram{session};
    MemView view;

    PracticeView(const char* layout, const char* presetFile)
        : target({"--layout", layout, "--ram-size", "65536"}) {
        EXPECT_EQ(ImportPreset(dialogs, CurrPreset,
                               std::string(TRAWLER_PRESET_FOLDER) + "/" + presetFile),
                  1);
        // The last offset is 0xFFFF, matching the target's --ram-size of 65536 bytes.
        CurrPreset.RamSize = 0xFFFF;
        // The hook is given only the target's pid; InitHook opens the process, and on failure the
        // assertion prints the dialog text.
        session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
        EXPECT_EQ(session.InitHook(), 0) << dialogs.lastText();
    }
    MemRowText row(std::uint32_t offset, bool swapped) {
        // Each row checks the hook once, as one editor tick would; ShowRAM must return the offset
        // asked for.
        RamAccess::OneCheck check(ram);
        EXPECT_EQ(view.ShowRAM(ram, CurrPreset, offset, 4, swapped), offset);
        return RowText(view.rows().at(0), 0);
    }
};

// At least eight upper-case hex digits, as a group is shown.
std::string Hex8(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(v));
    return text;
}

TEST(MemViewPractice, ShowsWhatTheGameHoldsAndFollowsIt) {
    PracticeView p("le", "practice-le.preset");
    const std::uint64_t timer = p.target.value("timer");
    EXPECT_EQ(p.row(0x1000, false).Groups[1], Hex8(timer));
    p.target.send("step 3");
    const std::uint64_t later = p.target.value("timer");
    ASSERT_NE(later, timer);
    EXPECT_EQ(p.row(0x1000, false).Groups[1], Hex8(later));
    // The eight-byte value's low word, 0x41424344, lands at 0x1010, so group 0 reads 41424344. Its
    // ASCII, read from the most significant byte down, is ABCD.
    p.target.send("set 1010 8 0000000041424344");
    EXPECT_EQ(p.row(0x1010, false).Groups[0], "41424344");
    EXPECT_EQ(p.row(0x1010, false).Ascii.substr(0, 4), "ABCD");
}

TEST(MemViewPractice, ByteswappedShowsConsoleOrder) {
    struct Case {
        const char *layout, *preset;
        bool swapped;
        const char* expected;
    };
    // The game stores 0x41424344 at 0x1000 in its console's order: a big-endian console shows
    // it as stored when its RAM is word-swapped, and when byteswapped when it is kept as is.
    const Case cases[] = {
        {"swapped", "practice-swapped.preset", false, "41424344"},
        {"swapped", "practice-swapped.preset", true, "44434241"},
        {"be", "practice-be.preset", false, "44434241"},
        {"be", "practice-be.preset", true, "41424344"},
        {"le", "practice-le.preset", false, "41424344"},
    };
    for (const Case& c : cases) {
        PracticeView p(c.layout, c.preset);
        // The target stores the value in its layout's order; the preset must undo that, and
        // swapped reverses each group again.
        p.target.send("set 1000 4 41424344");
        const MemRowText text = p.row(0x1000, c.swapped);
        EXPECT_EQ(text.Groups[0], c.expected) << c.layout << " " << c.swapped;
        EXPECT_EQ(text.Ascii.substr(0, 4), c.expected == std::string("41424344") ? "ABCD" : "DCBA");
    }
}

TEST(MemViewPractice, ProcessGoneShowsMarkers) {
    PracticeView p("le", "practice-le.preset");
    EXPECT_NE(p.row(0x1000, false).Groups[0], "????????");
    // Once the target has stopped, every read fails, so the group shows markers, and no dialog may
    // appear.
    p.target.stop();
    EXPECT_EQ(p.row(0x1000, false).Groups[0], "????????");
    EXPECT_TRUE(p.dialogs.shown.empty());
}

}  // namespace
