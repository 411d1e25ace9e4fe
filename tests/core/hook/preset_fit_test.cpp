// Built-in locations made for one build of an emulator refuse another build at hook, unless
// their emulator's locator finds the RAM by what the process holds.
#include "core/hook/preset_fit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/settings/defaults.h"
#include "support/hook_fixture.h"

namespace {

// A module whose first page is an ELF header with one note segment holding its build id.
void MapElf(FakeProcessMemory& memory, int pid, std::uint64_t base, const std::string& path,
            std::string_view buildIdHex, std::uint16_t type = 3) {
    // The module is two regions with the same path: a read-only header page, then an executable
    // page. A lookup by module name or path finds both.
    std::vector<std::uint8_t>& page = memory.map(pid, base, 0x1000, PROT_FLAG_READONLY);
    memory.Processes.at(pid).Regions.at(base).Name = path;
    memory.map(pid, base + 0x1000, 0x1000, PROT_FLAG_EXECUTE_READ);
    memory.Processes.at(pid).Regions.at(base + 0x1000).Name = path;
    // put copies a value's raw bytes into the page in host byte order.
    auto put = [&](std::size_t at, auto value) { std::memcpy(&page[at], &value, sizeof value); };
    std::memcpy(page.data(),
                "\x7F"
                "ELF",
                4);
    // e_type sits at offset 0x10. The default 3 is a shared object or PIE; 2 is a fixed-address
    // executable.
    put(0x10, type);
    // e_phoff 0x40 places the program headers right after the 64-byte header. Entries are 0x38
    // bytes and there are 2 of them, so they sit at 0x40 and 0x78.
    put(0x20, std::uint64_t{0x40});  // program headers
    put(0x36, std::uint16_t{0x38});
    put(0x38, std::uint16_t{2});
    put(0x40, std::uint32_t{1});  // PT_LOAD, skipped
    put(0x78, std::uint32_t{4});  // PT_NOTE
    const std::uint64_t notes = 0x200;
    // p_vaddr is at entry offset 0x10 and p_filesz at 0x20. A fixed executable stores the notes'
    // absolute address, base + 0x200. A PIE stores 0x200, and the reader must add the base.
    put(0x78 + 0x10, type == 2 ? base + notes : notes);
    put(0x78 + 0x20, std::uint64_t{0x40});
    // A note of another kind first, then the build id.
    put(notes, std::uint32_t{4});
    put(notes + 4, std::uint32_t{4});
    put(notes + 8, std::uint32_t{1});
    std::memcpy(&page[notes + 12], "GNU", 4);
    const std::size_t id = notes + 20;
    put(id, std::uint32_t{4});
    // descsz is half the hex length: "0123" gives the two bytes 0x01 0x23. Type 3 is the GNU
    // build-id note.
    put(id + 4, static_cast<std::uint32_t>(buildIdHex.size() / 2));
    put(id + 8, std::uint32_t{3});
    std::memcpy(&page[id + 12], "GNU", 4);
    for (std::size_t i = 0; i < buildIdHex.size() / 2; ++i) {
        page[id + 16 + i] = static_cast<std::uint8_t>(
            std::stoi(std::string(buildIdHex.substr(2 * i, 2)), nullptr, 16));
    }
}

struct MgbaBuild : FakeHook {
    // fit is declared before ext, so it is already bound when ext copies its Location.
    const BuildFit& fit = BuiltinBuildFits().front();
    PresetExt ext = fit.Location;

    // The executable and the loader get the build ids the first built-in fit requires. Passing a
    // different libId makes libmgba another build.
    explicit MgbaBuild(std::string_view libId = "8f83e77a0d9a2c432d5002de0876f0681cceebae") {
        auto& p = memory.Processes.at(kPid);
        p.Name = "mgba";
        p.Path = "/usr/games/mgba";
        (void)SetFieldText(CurrPreset.ProcessName, "mgba");
        MapElf(memory, kPid, 0x555500000000, p.Path, fit.Requires[0].BuildId);
        MapElf(memory, kPid, 0x7f0000000000, "/usr/lib/x86_64-linux-gnu/libmgba.so.0.10.1", libId);
        MapElf(memory, kPid, 0x7f0000400000, "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2",
               fit.Requires[2].BuildId);
        // The session uses a copy of the built-in location, so a test can edit ext without
        // touching the built-in table.
        session.CurrPresetExt = &ext;
        session.HookedProcess = {0, 0, kPid, 0};
        // The pointer chain starts in the loader module and ends at a RAM at 0x610000000000.
        layPath(0x7f0000400000, 0x610000000000);
    }

    // Maps the pointers the location follows from the module at moduleBase, ending at a RAM of
    // the preset's size at ram.
    void layPath(std::uint64_t moduleBase, std::uint64_t ram) {
        // Each hop stores pointer = next − Path[i], so reading at `at` and adding Path[i] gives
        // next. For i = 0 that makes next 0x600000000800, and each later hop is 0x10000 higher.
        // The page holding `at` is mapped after rounding down to 4 KiB.
        std::uint64_t at = moduleBase + ext.Offset;
        for (std::size_t i = 0; i < ext.Path.size(); ++i) {
            const bool last = i + 1 == ext.Path.size();
            const std::uint64_t next = last ? ram : 0x600000000800 + i * 0x10000;
            const std::uint64_t pointer = next - static_cast<std::uint64_t>(ext.Path[i]);
            std::vector<std::uint8_t>& page = memory.map(kPid, at & ~std::uint64_t{0xFFF}, 0x1000);
            std::memcpy(&page[at & 0xFFF], &pointer, sizeof pointer);
            at = next;
        }
        // RamSize holds the last offset, so the RAM mapped is RamSize + 1 bytes.
        memory.map(kPid, ram, std::uint64_t{CurrPreset.RamSize} + 1);
    }
};

TEST(PresetFit, BuildIdComesFromTheModulesNotes) {
    MgbaBuild emu;
    const auto regions = emu.memory.regions(FakeHook::kPid);
    // A module can be found by its file name or by its full path. No matching module gives nullopt
    // rather than an empty id.
    EXPECT_EQ(ModuleBuildId(emu.memory, FakeHook::kPid, *regions, "libmgba.so.0.10.1", ""),
              "8f83e77a0d9a2c432d5002de0876f0681cceebae");
    EXPECT_EQ(ModuleBuildId(emu.memory, FakeHook::kPid, *regions, "", "/usr/games/mgba"),
              emu.fit.Requires[0].BuildId);
    EXPECT_EQ(ModuleBuildId(emu.memory, FakeHook::kPid, *regions, "libnone.so", ""), std::nullopt);
    // A non-PIE executable's notes are at their own address.
    FakeHook fixed;
    // Type 2 makes this a fixed-address executable, whose note address is used without adding the
    // base.
    MapElf(fixed.memory, FakeHook::kPid, 0x400000, "/usr/bin/old", "0123", 2);
    EXPECT_EQ(ModuleBuildId(fixed.memory, FakeHook::kPid, *fixed.memory.regions(FakeHook::kPid), "",
                            "/usr/bin/old"),
              "0123");
}

TEST(PresetFit, TheBuildItWasMadeForHooks) {
    MgbaBuild emu;
    EXPECT_EQ(CheckPresetFits(emu.memory, FakeHook::kPid, emu.ext), "");
    EXPECT_EQ(emu.session.InitHook(), 0);
    EXPECT_EQ(emu.session.VerifyHook(), 1);
    EXPECT_TRUE(emu.dialogs.shown.empty());
}

TEST(PresetFit, AnotherBuildIsRefusedAtHookWithTheReason) {
    MgbaBuild emu("00112233445566778899aabbccddeeff00112233");
    // A wrong build makes InitHook return 2, leave hProcess at 0 and show exactly one dialog.
    EXPECT_EQ(emu.session.InitHook(), 2);
    EXPECT_EQ(emu.session.HookedProcess.hProcess, 0u);
    ASSERT_EQ(emu.dialogs.shown.size(), 1u);
    const std::string& text = emu.dialogs.shown[0].text;
    EXPECT_NE(text.find("This preset fits mGBA 0.10.1 (mgba-sdl) as packaged by Debian 12; the "
                        "running mgba is another build (libmgba.so.0.10.1 has build id "
                        "00112233445566778899aabbccddeeff00112233"),
              std::string::npos)
        << text;
    // The same location changed by the user is no built-in one: nothing to check.
    emu.ext.Path.back() = 0x10;
    // Once one offset differs from the built-in location, the location is no longer recognised, so
    // the check returns no message.
    EXPECT_EQ(CheckPresetFits(emu.memory, FakeHook::kPid, emu.ext), "");
}

TEST(PresetFit, AModuleNotLoadedYetIsSaid) {
    MgbaBuild emu;
    // Both pages of the loader are unmapped, so the required module is missing entirely.
    emu.memory.unmap(FakeHook::kPid, 0x7f0000400000);
    emu.memory.unmap(FakeHook::kPid, 0x7f0000401000);
    EXPECT_NE(CheckPresetFits(emu.memory, FakeHook::kPid, emu.ext)
                  .find("The mgba process has not loaded ld-linux-x86-64.so.2 yet"),
              std::string::npos);
}

// Each built-in location hooks the builds it was made for and names them when any module it
// depends on is another build.
TEST(PresetFit, EveryBuiltinLocationChecksEachModuleItNeeds) {
    for (const BuildFit& fit : BuiltinBuildFits()) {
        SCOPED_TRACE(fit.Fits);
        // wrong runs one step past the last requirement. At wrong == Requires.size() every module
        // has its own id and the fit must pass. Otherwise only module wrong carries the id 00ff.
        for (std::size_t wrong = 0; wrong <= fit.Requires.size(); ++wrong) {
            FakeHook h;
            auto& p = h.memory.Processes.at(FakeHook::kPid);
            p.Name = fit.ProcessName;
            p.Path = std::string("/usr/games/") + fit.ProcessName;
            std::uint64_t base = 0x7f0000000000;
            for (std::size_t i = 0; i < fit.Requires.size(); ++i) {
                const BuildRequirement& need = fit.Requires[i];
                // An empty Module name stands for the executable itself, which is mapped at the
                // process path.
                const std::string path =
                    *need.Module ? "/usr/lib/x86_64-linux-gnu/" + std::string(need.Module) : p.Path;
                MapElf(h.memory, FakeHook::kPid, base, path, i == wrong ? "00ff" : need.BuildId);
                base += 0x100000;
            }
            const std::string said = CheckPresetFits(h.memory, FakeHook::kPid, fit.Location);
            if (wrong == fit.Requires.size()) {
                EXPECT_EQ(said, "");
            } else {
                EXPECT_NE(said.find("This preset fits " + std::string(fit.Fits) + "; the running " +
                                    fit.ProcessName + " is another build"),
                          std::string::npos)
                    << said;
                EXPECT_NE(
                    said.find("has build id 00ff, not " + std::string(fit.Requires[wrong].BuildId)),
                    std::string::npos)
                    << said;
            }
        }
    }
}

// A built-in preset on another program, or on RetroArch running another core, says what runs
// and names the built-in preset made for it, if any.
TEST(PresetFit, AnotherProgramOrCoreNamesThePresetThatFits) {
    const std::vector<BuildFit>& fits = BuiltinBuildFits();
    // fitOf finds a fit's index by its built-in preset's name. When the name is missing it records
    // a failure and falls back to index 0, so the case still runs.
    auto fitOf = [&](std::string_view preset) {
        for (std::size_t i = 0; i < fits.size(); ++i) {
            if (BuiltinPresetOfFit(i).Name == preset) {
                return i;
            }
        }
        ADD_FAILURE() << preset;
        return std::size_t{0};
    };
    struct Case {
        const char* preset;    // the built-in preset hooked
        const char* runs;      // the built-in preset whose program and modules run
        std::uint32_t system;  // the hooked preset's
        std::vector<std::string> said;
    };
    // Each case runs one built-in's process and modules under another built-in's location. The
    // IRAM case expects the suggestion to match the hooked preset's system (IRAM), not the running
    // fit's own (WRAM).
    const Case cases[] = {
        {"mGBA 0.10.1 Debian 12 (WRAM/0200)",
         "mGBA 0.10.1 Qt Debian 12 (IRAM/0300)",
         SYSTEM_GBA_WRAM,
         {"This preset is for mgba (mGBA 0.10.1 (mgba-sdl) as packaged by Debian 12); process 42 "
          "runs mgba-qt, another program, so its RAM is not where the preset looks. Hook it with "
          "the built-in preset \"mGBA 0.10.1 Qt Debian 12 (WRAM/0200)\" instead. (InitHook)"}},
        {"mGBA 0.10.1 Debian 12 (IRAM/0300)",
         "mGBA 0.10.1 Qt Debian 12 (WRAM/0200)",
         SYSTEM_GBA_IRAM,
         {"\"mGBA 0.10.1 Qt Debian 12 (IRAM/0300)\""}},
        // Mednafen has built-in presets, none for this console.
        {"PCSX-R 1.9.94 Debian 12 (RAM)",
         "Mednafen 1.29 Debian 12 GBA (WRAM/0200)",
         SYSTEM_PSX,
         {"process 42 runs mednafen, another program",
          "Find it with \"Find pointer paths\" instead."}},
        {"RetroArch + mGBA core Debian 12 (WRAM/0200)",
         "RetroArch + DeSmuME core Debian 12 (NDS RAM)",
         SYSTEM_GBA_WRAM,
         {"Process 42 (retroarch) has loaded the core desmume_libretro.so, not mgba_libretro.so "
          "that this preset needs. Load that core, or hook with the built-in preset \"RetroArch + "
          "DeSmuME core Debian 12 (NDS RAM)\", made for the core it runs. (InitHook)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const BuildFit& hooked = fits[fitOf(c.preset)];
        const BuildFit& running = fits[fitOf(c.runs)];
        FakeHook h;
        auto& p = h.memory.Processes.at(FakeHook::kPid);
        p.Name = running.ProcessName;
        p.Path = std::string("/usr/games/") + running.ProcessName;
        std::uint64_t base = 0x7f0000000000;
        for (const BuildRequirement& need : running.Requires) {
            MapElf(h.memory, FakeHook::kPid, base,
                   *need.Module ? "/usr/lib/x86_64-linux-gnu/" + std::string(need.Module) : p.Path,
                   need.BuildId);
            base += 0x100000;
        }
        const std::string said =
            CheckPresetFits(h.memory, FakeHook::kPid, hooked.Location, c.system);
        for (const std::string& part : c.said) {
            EXPECT_NE(said.find(part), std::string::npos) << said;
        }
        // Here the program or the core differs, so the message must not fall back to the build-id
        // wording.
        EXPECT_EQ(said.find("another build"), std::string::npos) << said;
    }
}

// A process that ends while it is hooked is gone: no privilege or preset message, and the
// front end says it has ended.
TEST(PresetFit, AProcessThatEndsWhileCheckedIsGoneNotRefused) {
    // checkAccess marks the process dead and then answers EACCES or EPERM, like a process that
    // ends during the privilege check.
    struct EndsWhenChecked : FakeProcessMemory {
        int answer = 0;
        int checkAccess(int pid) override {
            Processes.at(pid).Alive = false;
            return answer;
        }
    };
    for (const int answer : {EACCES, EPERM}) {
        SCOPED_TRACE(answer);
        MgbaBuild emu;
        EndsWhenChecked memory;
        // The process table is copied from the MgbaBuild, so the modules and pointer path are the
        // same as in the passing case.
        memory.Processes = emu.memory.Processes;
        memory.answer = answer;
        HookSession session(memory, emu.dialogs, emu.events, emu.CurrPreset);
        session.CurrPresetExt = &emu.ext;
        session.HookedProcess = {0, 0, FakeHook::kPid, 0};
        // InitHook still returns 0, but hProcess stays 0, no dialog or refusal is raised, and
        // VerifyHook reports no hook.
        EXPECT_EQ(session.InitHook(), 0);
        EXPECT_EQ(session.HookedProcess.hProcess, 0u);
        EXPECT_TRUE(emu.dialogs.shown.empty()) << emu.dialogs.lastText();
        EXPECT_TRUE(emu.events.Refused.empty());
        EXPECT_EQ(session.VerifyHook(), 0);
    }
    // Gone before the modules are looked at: nothing to say here, not "has not loaded  yet".
    MgbaBuild emu;
    // A dead process makes the check return no message before any module is looked at.
    emu.memory.Processes.at(FakeHook::kPid).Alive = false;
    EXPECT_EQ(CheckPresetFits(emu.memory, FakeHook::kPid, emu.ext), "");
}

// mGBA on another build: the struct GBA that holds the RAM pointers beside the ROM pointer,
// laid out as mGBA allocates it.
struct MgbaCore {
    std::uint64_t board;  // struct GBA
    std::uint64_t ram;    // EWRAM, then IWRAM
    std::uint64_t rom;    // 0: no game
    // 0x48000 bytes is 256 KiB of EWRAM followed by 32 KiB of IWRAM, the 288 KiB the locator
    // requires.
    std::uint64_t ramBytes = 0x48000;
    // The byte at ROM offset 0xB2 must be 0x96 for the ROM to count as a cartridge header. Setting
    // it to 0 exercises the refusal.
    std::uint8_t fixedByte = 0x96;
};

void MapMgbaCore(FakeHook& h, const MgbaCore& core) {
    // The wram pointer is field 5, at byte 0x28 of the struct. That is the address the two-core
    // message names, e.g. 620000000028.
    std::vector<std::uint8_t>& gba = h.memory.map(FakeHook::kPid, core.board, 0x1000);
    // d.id, d.init, d.deinit, cpu, bios, wram, iwram, rom
    const std::uint64_t fields[] = {0x1000000,          0x7f0000001234, 0x7f0000002345,
                                    0x558000001000,     0x7f0000003456, core.ram,
                                    core.ram + 0x40000, core.rom};
    std::memcpy(gba.data(), fields, sizeof fields);
    std::vector<std::uint8_t>& ram = h.memory.map(FakeHook::kPid, core.ram, core.ramBytes);
    const std::uint32_t ewram = 0x57415254, iwram = 0x4D415249;
    std::memcpy(&ram[4], &ewram, 4);
    // The IWRAM marker is written only when the RAM reaches past 0x40000. A 0x40000-byte RAM has
    // no IWRAM.
    if (core.ramBytes > 0x40000) {
        std::memcpy(&ram[0x40000], &iwram, 4);
    }
    // A rom of 0 maps no ROM page, which stands for no game loaded.
    if (core.rom != 0) {
        std::vector<std::uint8_t>& rom =
            h.memory.map(FakeHook::kPid, core.rom, 0x1000, PROT_FLAG_READONLY);
        rom[0xB2] = core.fixedByte;
    }
}

struct LocateCase {
    const char* name;
    std::vector<MgbaCore> cores;
    const char* said;  // empty: found
};

// said is a substring the refusal must contain. The too-small case maps 0x40000 bytes where
// 0x48000 are needed.
const LocateCase kLocateCases[] = {
    {"one core with a game", {{0x620000000000, 0x630000000000, 0x640000000000}}, ""},
    {"no game loaded",
     {{0x620000000000, 0x630000000000, 0}},
     "one was found, but it has no game loaded."},
    {"a ROM pointer to no cartridge",
     {{0x620000000000, 0x630000000000, 0x640000000000, 0x48000, 0x00}},
     "is no GBA cartridge header (byte 0xB2 is 0x00, not 0x96)"},
    {"RAM of the right pointers but too small",
     {{0x620000000000, 0x630000000000, 0x640000000000, 0x40000}},
     "is not 288 KiB of writable memory"},
    {"two cores with a game",
     {{0x620000000000, 0x630000000000, 0x640000000000},
      {0x620000100000, 0x630000100000, 0x640000100000}},
     "2 cores with a game were found (their pointers at 620000000028 and 620000100028)"},
    {"no core", {}, "and none is in the process's memory."},
};

TEST(PresetFit, MgbaOnAnotherBuildIsFoundByItsCoreOrRefusedSayingWhy) {
    for (const LocateCase& c : kLocateCases) {
        SCOPED_TRACE(c.name);
        // The WRAM preset covers 256 KiB (RamSize 0x3FFFF) and reads its marker at offset 4. The
        // IRAM preset covers 32 KiB (0x7FFF) and finds its marker at offset 0, which is ram +
        // 0x40000.
        for (const bool iram : {false, true}) {
            MgbaBuild emu("00112233445566778899aabbccddeeff00112233");
            if (iram) {
                emu.ext = BuiltinBuildFits()[1].Location;
                emu.CurrPreset.GameSystem = SYSTEM_GBA_IRAM;
                emu.CurrPreset.RamSize = 0x7FFF;
            } else {
                emu.CurrPreset.GameSystem = SYSTEM_GBA_WRAM;
                emu.CurrPreset.RamSize = 0x3FFFF;
            }
            for (const MgbaCore& core : c.cores) {
                MapMgbaCore(emu, core);
            }
            const int hooked = emu.session.InitHook();
            // An empty said string marks the case where the core is found and the hook succeeds.
            if (*c.said == 0) {
                ASSERT_EQ(hooked, 0) << emu.dialogs.lastText();
                std::uint32_t marker = 0;
                EXPECT_EQ(emu.ram.ReadRAM(iram ? 0 : 4, &marker, 4, BYTEORDER_LITTLE), 4);
                EXPECT_EQ(marker, iram ? 0x4D415249u : 0x57415254u);
                // A reset maps the RAM anew: the access follows the core's pointer.
                MapMgbaCore(emu, {0x620000000000, 0x650000000000, 0x640000000000});
                marker = 0;
                EXPECT_EQ(emu.ram.ReadRAM(iram ? 0 : 4, &marker, 4, BYTEORDER_LITTLE), 4);
                EXPECT_EQ(marker, iram ? 0x4D415249u : 0x57415254u);
                continue;
            }
            // Every other case is refused with 2 and no handle, and the message names both the
            // build mismatch and the core search.
            EXPECT_EQ(hooked, 2);
            EXPECT_EQ(emu.session.HookedProcess.hProcess, 0u);
            const std::string text = emu.dialogs.lastText();
            EXPECT_NE(text.find("is another build"), std::string::npos) << text;
            EXPECT_NE(text.find("mGBA's GBA core was looked for"), std::string::npos) << text;
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
            EXPECT_NE(text.find("Find it with \"Find pointer paths\" instead."), std::string::npos)
                << text;
        }
    }
}

}  // namespace
