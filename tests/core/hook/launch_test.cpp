/*
 * Exercises the launch and process-list helpers. PlanLaunch turns a path and a wine location into
 * the program, arguments and working folder to start. FindProgram searches a folder list for an
 * executable file. LaunchAndHook starts a program through the fake process memory and hooks it.
 * MakeProcessRow and PresetProcessesFirst build and order the rows of the process list. The
 * FakeHook fixture records launches, window titles and dialog texts, which the tests read back
 * after each call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/base/fixed_text.h"
#include "core/hook/launch.h"
#include "core/hook/process_rows.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

TEST(Launch, PlansDirectAndWineStarts) {
    struct Case {
        const char* path;
        const char* wine;
        bool startable;
        const char* program;
        std::vector<std::string> arguments;
        const char* folder;
    };
    // A path ending in .exe, in any letter case, starts through wine with the path as its only
    // argument; with wine empty it cannot start. A path without that suffix starts itself, even
    // one whose name is exe. The working folder is the path's parent, so /pcsx2 works in /.
    const Case cases[] = {
        {"/emu/mupen64", "/usr/bin/wine", true, "/emu/mupen64", {}, "/emu"},
        {"/emu/Project64.EXE",
         "/usr/bin/wine",
         true,
         "/usr/bin/wine",
         {"/emu/Project64.EXE"},
         "/emu"},
        {"/emu/Project64.exe", "", false, "", {}, ""},
        {"/pcsx2", "", true, "/pcsx2", {}, "/"},
        {"/emu/exe", "", true, "/emu/exe", {}, "/emu"},  // no suffix: not a Windows program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty optional means the program cannot be started at all; the row's other fields are
        // then not checked.
        const auto plan = PlanLaunch(c.path, c.wine);
        ASSERT_EQ(plan.has_value(), c.startable);
        if (plan) {
            EXPECT_EQ(plan->Program, c.program);
            EXPECT_EQ(plan->Arguments, c.arguments);
            EXPECT_EQ(plan->WorkingFolder, c.folder);
        }
    }
}

TEST(Launch, FindsOnlyExecutablesOnThePath) {
    TempDir a, b;
    std::ofstream(a.file("wine")) << "not executable";
    std::ofstream(b.file("wine")) << "#!/bin/sh\n";
    ::chmod(b.file("wine").c_str(), 0755);
    // The double colon leaves an empty entry between the two folders. The search must pass it, and
    // the non-executable file in a, to reach the one in b.
    const std::string both = a.path().string() + "::" + b.path().string();
    EXPECT_EQ(FindProgram("wine", both), b.file("wine"));
    // A file that exists but lacks execute permission is no match, so the answer is the empty
    // string, as it is for an empty folder list.
    EXPECT_EQ(FindProgram("wine", a.path().string()), "");
    EXPECT_EQ(FindProgram("wine", ""), "");
}

TEST(Launch, HooksTheStartedProgramWithoutTouchingThePreset) {
    FakeHook h;
    // Clears the fixture's hooked process so that the launch is what hooks it; LaunchAndHook
    // returns 1 when it started and hooked.
    h.session.HookedProcess = {};
    ASSERT_EQ(h.session.LaunchAndHook("/games/Project64.exe", "/opt/wine/bin/wine"), 1);
    ASSERT_EQ(h.memory.Launched.size(), 1u);
    EXPECT_EQ(h.memory.Launched[0].Program, "/opt/wine/bin/wine");
    EXPECT_EQ(h.memory.Launched[0].Folder, "/games");
    // The window title names the started file, not the wine program that runs it.
    EXPECT_EQ(h.events.Titles.back(), "Trawler v1.05 - Project64.exe");
    EXPECT_NE(h.session.HookedProcess.hProcess, 0u);
    // The current preset keeps its process name: the launch does not write the started program
    // into it.
    EXPECT_EQ(FieldText(h.CurrPreset.ProcessName), "EMU.exe");

    // Without wine a Windows program is refused with a message and the session stays as it was.
    const HookedProcessInfo before = h.session.HookedProcess;
    // Returns 0: no second launch is recorded, and the hooked process id stays the one held
    // before.
    EXPECT_EQ(h.session.LaunchAndHook("/games/Project64.exe", ""), 0);
    EXPECT_EQ(h.dialogs.lastText(),
              "Cannot start Project64.exe: it is a Windows program and wine is not installed. "
              "Install wine (apt-get install wine) to run it. (LaunchAndHook)");
    EXPECT_EQ(h.memory.Launched.size(), 1u);
    EXPECT_EQ(h.session.HookedProcess.dwProcessId, before.dwProcessId);
}

TEST(ProcessRows, ColumnsAsTheListShowsThem) {
    // 3*1048576 + 512*1024 = 3670016 bytes, shown as 3.50 MiB with two decimals; 0 bytes shows as
    // 0.00 MiB.
    EXPECT_EQ(MakeProcessRow({4242, "emu", "/opt/emu", 3 * 1024 * 1024 + 512 * 1024}).Size,
              "3.50 MiB");
    const ProcessRow row = MakeProcessRow({7, "a.exe", "/w/a.exe", 0});
    EXPECT_EQ(row.Name, "a.exe");
    EXPECT_EQ(row.Size, "0.00 MiB");
    EXPECT_EQ(row.Handle, "7");
    EXPECT_EQ(row.FullPath, "/w/a.exe");
    // A process whose path cannot be read keeps its name and id, and the path column is replaced
    // by the reason.
    const ProcessRow refused = MakeProcessRow({8, "emu", "", 0, ProcessListing::Unreadable});
    EXPECT_EQ(refused.Name, "emu");
    EXPECT_EQ(refused.Handle, "8");
    EXPECT_EQ(refused.FullPath, "(cannot read: another user's or a protected process)");
    EXPECT_EQ(refused.Listing, ProcessListing::Unreadable);
}

TEST(ProcessRows, PresetProcessesComeFirstAndNameTheirPreset) {
    std::vector<Preset> presets(3);
    (void)SetFieldText(presets[0].Name, "Empty");
    (void)SetFieldText(presets[1].Name, "mGBA");
    (void)SetFieldText(presets[1].ProcessName, "mgba-qt");
    (void)SetFieldText(presets[2].Name, "Practice");
    (void)SetFieldText(presets[2].ProcessName, "trawler-practice");
    std::vector<ProcessRow> rows;
    // Rows get ids 1 to 5 in this order, the order in which the processes were found.
    for (const char* name : {"bash", "MGBA-QT", "make", "trawler-practice", "kthreadd"}) {
        rows.push_back(MakeProcessRow({static_cast<int>(rows.size()) + 1, name, "/x", 0}));
    }
    rows[4].Listing = ProcessListing::NoExecutable;
    rows[4].Name = "mgba-qt";  // no executable: never a game
    // Rows whose name matches a preset's process name, ignoring letter case, move to the front in
    // their old order and record that preset's name. The Empty preset has no process name and
    // matches nothing. The row marked NoExecutable is passed over although its name matches.
    PresetProcessesFirst(rows, presets);
    std::vector<std::string> order, named;
    for (const ProcessRow& row : rows) {
        order.push_back(row.Name);
        named.push_back(row.Preset);
    }
    // The unmatched rows keep their relative order behind the matched ones: bash, make, then the
    // renamed row.
    EXPECT_EQ(order,
              (std::vector<std::string>{"MGBA-QT", "trawler-practice", "bash", "make", "mgba-qt"}));
    EXPECT_EQ(named, (std::vector<std::string>{"mGBA", "Practice", "", "", ""}));
}

}  // namespace
