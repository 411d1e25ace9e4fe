/*
 * Builds the configuration a fresh start writes: the option defaults, sixteen classic presets in
 * slots 0 to 15 and thirteen presets for native builds in slots 16 to 28. The classic presets
 * carry their RAM start in the record. The later ones keep RamStart 0 and take their location from
 * a PresetExt, copied from the BuildFit that kBuiltinExtPresets names by index. BuiltinBuildFits
 * lists those locations together with the module build ids they hold for. The fit indices in
 * kBuiltinExtPresets and the order of that list must therefore change together.
 */
#include "core/settings/defaults.h"

#include <array>
#include <cstring>

#include "core/base/fixed_text.h"

namespace {

// One row of a built-in preset, holding only the fields that MakePreset does not set the same way
// for every preset.
struct BuiltinPreset {
    const char* name;
    const char* processName;
    std::uint32_t startType;
    std::uint32_t ramStart;
    std::uint32_t ramSize;
    std::uint32_t byteOrder;
    std::uint32_t system;
};

// Row i becomes preset slot i. RamSize is the highest offset, so 0x1FFFFF means a 2 MiB region.
constexpr std::array<BuiltinPreset, BUILTIN_PRESET_COUNT> kBuiltinPresets{{
    {"PC Games", "", RAMSTART_STATIC, 0, 0, BYTEORDER_LITTLE, SYSTEM_PC},
    {"Project64 v1.6 (Static)", "Project64.exe", RAMSTART_STATIC, 0x3B0A0000, 0x7FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"Project64 v1.6 (Pointer)", "Project64.exe", RAMSTART_POINTER, 0x4D6A1C, 0x7FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"Mupen 64 0.5.1 (Static)", "mupen64.exe", RAMSTART_STATIC, 0x8DCC00, 0x7FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"Mupen 64 0.5.1 (Pointer)", "mupen64.exe", RAMSTART_POINTER, 0x46D010, 0x7FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"Nemu64 0.8 4MB (Static)", "nemu64.exe", RAMSTART_STATIC, 0x10020000, 0x3FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"Nemu64 0.8 8MB (Static)", "nemu64.exe", RAMSTART_STATIC, 0x10020000, 0x7FFFFF,
     BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
    {"PCSX 1.5 w/Debugger (Pointer)", "pcsx.exe", RAMSTART_POINTER, 0x49BFB8, 0x1FFFFF,
     BYTEORDER_LITTLE, SYSTEM_PSX},
    {"PCSX2 0.9.4 (TLB Build Only)", "pcsx2t.exe", RAMSTART_POINTER, 0x263E8A8, 0x1FFFFFF,
     BYTEORDER_LITTLE, SYSTEM_PS2},
    {"PCSX2 0.9.4 SVN390 (TLB Build Only)", "pcsx2tsvn390.exe", RAMSTART_STATIC, 0x9B10050,
     0x1FFFFFF, BYTEORDER_LITTLE, SYSTEM_PS2},
    {"PCSX2 0.9.6", "pcsx2 0.9.6.exe", RAMSTART_STATIC, 0x4DB1000, 0x1FFFFFF, BYTEORDER_LITTLE,
     SYSTEM_PS2},
    {"VBA-M SVN750 (WRAM/0200)", "visualboyadvance.exe", RAMSTART_POINTER, 0x67A988, 0x3FFFF,
     BYTEORDER_LITTLE, SYSTEM_GBA_WRAM},
    {"VBA-M SVN750 (IRAM/0300)", "visualboyadvance.exe", RAMSTART_POINTER, 0x67A990, 0x7FFF,
     BYTEORDER_LITTLE, SYSTEM_GBA_IRAM},
    {"VisualBoyAdvance 1.7.2 SDL (WRAM/0200)", "visualboyadvance-sdl.exe", RAMSTART_POINTER,
     0x587170, 0x3FFFF, BYTEORDER_LITTLE, SYSTEM_GBA_WRAM},
    {"VisualBoyAdvance 1.7.2 SDL (IRAM/0300)", "visualboyadvance-sdl.exe", RAMSTART_POINTER,
     0x587178, 0x7FFF, BYTEORDER_LITTLE, SYSTEM_GBA_IRAM},
    {"No$GBA 2.6a (NDS RAM)", "no$gba.exe", RAMSTART_POINTER, 0x473DE4, 0x3FFFFF, BYTEORDER_LITTLE,
     SYSTEM_NDS},
}};

// mGBA's SDL program keeps its core in main()'s frame, a fixed distance below the stack top the
// dynamic loader records in __libc_stack_end; from the core: the board (struct GBA), then its
// EWRAM and IWRAM pointers.
constexpr std::uint64_t kLdStackEnd = 0x32A58;
constexpr std::int64_t kMgbaCoreInMain = -0x4B8;
// The Qt program keeps, 0xA40 below that stack top, an object whose field 0x10 is the core.
constexpr std::int64_t kMgbaQtHolder = -0xA40;
constexpr std::int64_t kMgbaQtCore = 0x10;
// The gba, core and qt fits below put these offsets into their offset lists in the order the
// comments above describe.
constexpr std::int64_t kMgbaCoreBoard = 0x8;
constexpr std::int64_t kGbaWram = 0x28;
constexpr std::int64_t kGbaIwram = 0x30;
constexpr const char* kLoader = "ld-linux-x86-64.so.2";
// The libretro build of mGBA keeps its core in a static variable of the core library.
constexpr const char* kMgbaLibretro = "mgba_libretro.so";
constexpr std::uint64_t kMgbaLibretroCore = 0x2CF800;
// Mednafen (not position-independent) keeps pointers to both RAMs in its .bss.
constexpr std::uint64_t kMednafenWram = 0x1558788, kMednafenIwram = 0x1558790;
// Mupen64Plus's core library allocates all console memory once at start-up and keeps the block in
// g_mem_base (its .bss); RDRAM is the block's first 8 MiB, as native 32-bit words.
constexpr const char* kMupenCore = "libmupen64plus.so.2.0.0";
constexpr std::uint64_t kMupenMemBase = 0x14F27D8;
// PCSX-R (not position-independent) keeps its pointer to main RAM, psxM, in its .bss.
constexpr std::uint64_t kPcsxrPsxM = 0x8C798;
// DeSmuME keeps the DS main RAM in a static array of its executable or core.
constexpr std::uint64_t kDesmumeMainMem = 0x63D140, kDesmumeCliMainMem = 0x5B5740;
constexpr const char* kDesmumeLibretro = "desmume_libretro.so";
constexpr std::uint64_t kDesmumeLibretroMainMem = 0x738400;

// fit must be a valid index into BuiltinBuildFits(), which FillDefaultExts indexes without a
// check.
struct BuiltinExtPreset {
    BuiltinPreset record;
    std::size_t fit;  // index in BuiltinBuildFits()
};

// Row i fills slot BUILTIN_PRESET_COUNT + i. Every record is static with RamStart 0, because its
// location is the PresetExt that FillDefaultExts copies from its fit. Here fit equals the row
// index, but BuiltinPresetOfFit searches, so that need not hold.
constexpr std::array<BuiltinExtPreset, BUILTIN_EXT_PRESET_COUNT> kBuiltinExtPresets{{
    {{"mGBA 0.10.1 Debian 12 (WRAM/0200)", "mgba", RAMSTART_STATIC, 0, 0x3FFFF, BYTEORDER_LITTLE,
      SYSTEM_GBA_WRAM},
     0},
    {{"mGBA 0.10.1 Debian 12 (IRAM/0300)", "mgba", RAMSTART_STATIC, 0, 0x7FFF, BYTEORDER_LITTLE,
      SYSTEM_GBA_IRAM},
     1},
    {{"RetroArch + mGBA core Debian 12 (WRAM/0200)", "retroarch", RAMSTART_STATIC, 0, 0x3FFFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_WRAM},
     2},
    {{"RetroArch + mGBA core Debian 12 (IRAM/0300)", "retroarch", RAMSTART_STATIC, 0, 0x7FFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_IRAM},
     3},
    {{"Mednafen 1.29 Debian 12 GBA (WRAM/0200)", "mednafen", RAMSTART_STATIC, 0, 0x3FFFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_WRAM},
     4},
    {{"Mednafen 1.29 Debian 12 GBA (IRAM/0300)", "mednafen", RAMSTART_STATIC, 0, 0x7FFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_IRAM},
     5},
    {{"mGBA 0.10.1 Qt Debian 12 (WRAM/0200)", "mgba-qt", RAMSTART_STATIC, 0, 0x3FFFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_WRAM},
     6},
    {{"mGBA 0.10.1 Qt Debian 12 (IRAM/0300)", "mgba-qt", RAMSTART_STATIC, 0, 0x7FFF,
      BYTEORDER_LITTLE, SYSTEM_GBA_IRAM},
     7},
    {{"Mupen64Plus 2.5.9 Debian 12 (RDRAM)", "mupen64plus", RAMSTART_STATIC, 0, 0x7FFFFF,
      BYTEORDER_LITTLE_BIG_SYS, SYSTEM_N64},
     8},
    {{"PCSX-R 1.9.94 Debian 12 (RAM)", "pcsxr", RAMSTART_STATIC, 0, 0x1FFFFF, BYTEORDER_LITTLE,
      SYSTEM_PSX},
     9},
    {{"DeSmuME 0.9.11 Debian 12 (NDS RAM)", "desmume", RAMSTART_STATIC, 0, 0x3FFFFF,
      BYTEORDER_LITTLE, SYSTEM_NDS},
     10},
    {{"DeSmuME 0.9.11 CLI Debian 12 (NDS RAM)", "desmume-cli", RAMSTART_STATIC, 0, 0x3FFFFF,
      BYTEORDER_LITTLE, SYSTEM_NDS},
     11},
    {{"RetroArch + DeSmuME core Debian 12 (NDS RAM)", "retroarch", RAMSTART_STATIC, 0, 0x3FFFFF,
      BYTEORDER_LITTLE, SYSTEM_NDS},
     12},
}};

// Starts from a zeroed Preset, so the bytes after each text and every field not set below are
// zero. HookType is process for every built-in row. FullProcess is 1 only for a SYSTEM_PC row,
// which in these tables is the first classic preset.
Preset MakePreset(const BuiltinPreset& row) {
    Preset p{};
    (void)SetFieldText(p.Name, row.name);
    (void)SetFieldText(p.ProcessName, row.processName);
    p.HookType = HOOK_PROCESS;
    p.RamStartType = row.startType;
    p.RamStart = row.ramStart;
    p.RamSize = row.ramSize;
    p.FullProcess = row.system == SYSTEM_PC ? 1 : 0;
    p.ByteOrder = row.byteOrder;
    p.SearchAccess = ACCESS_AUTO;
    p.GameSystem = row.system;
    p.NdsOffset = 0;
    return p;
}

}  // namespace

// Built on the first call through a function-local static, whose initialization C++ runs once even
// with concurrent callers. Later calls return the same vector.
const std::vector<BuildFit>& BuiltinBuildFits() {
    static const std::vector<BuildFit> fits = [] {
        // The builds this location holds for: the executable (empty module name), the core
        // library, and the loader module the path starts in, each with its build id.
        const std::vector<BuildRequirement> mgba = {
            {"", "bb4d12e16f8d078f7439f1cbd5c555d5db4e58f3"},  // /usr/games/mgba
            {"libmgba.so.0.10.1", "8f83e77a0d9a2c432d5002de0876f0681cceebae"},
            {kLoader, "7ebc65e52f2bbea498b4040fa92f7238377aaba9"},  // glibc 2.36-9+deb12u14
        };
        // The WRAM and IWRAM fits differ only in the offset passed as ram. Both start at
        // kLdStackEnd in the loader, step through kMgbaCoreInMain and kMgbaCoreBoard, and end with
        // 0.
        auto gba = [&](std::int64_t ram) {
            return BuildFit{{RAMSTART_POINTER_PATH,
                             kLoader,
                             kLdStackEnd,
                             {kMgbaCoreInMain, kMgbaCoreBoard, ram, 0}},
                            "mGBA 0.10.1 (mgba-sdl) as packaged by Debian 12",
                            "mgba",
                            mgba,
                            RamLocator::MgbaGba};
        };
        // Only the core library is required, since the path starts at kMgbaLibretroCore inside it.
        const std::vector<BuildRequirement> libretro = {
            {kMgbaLibretro, "59ab3777b7c169e2adb02ecb526b6831982c3b79"},  // libretro-mgba
        };
        auto core = [&](std::int64_t ram) {
            return BuildFit{
                {RAMSTART_POINTER_PATH, kMgbaLibretro, kMgbaLibretroCore, {kMgbaCoreBoard, ram, 0}},
                "the mGBA 0.10.1 libretro core as packaged by Debian 12 (libretro-mgba)",
                "retroarch",
                libretro,
                RamLocator::MgbaGba};
        };
        const std::vector<BuildRequirement> mednafen = {
            {"", "43b0b5f09257c8df5ea12a58294daa30b6c04419"},  // /usr/games/mednafen
        };
        // The path starts in the executable (empty module name) at the given .bss address, with a
        // single 0 offset. No Locator is given, so it stays RamLocator::None.
        auto md = [&](std::uint64_t at) {
            return BuildFit{{RAMSTART_POINTER_PATH, "", at, {0}},
                            "Mednafen 1.29 as packaged by Debian 12",
                            "mednafen",
                            mednafen};
        };
        // Shares the library and loader requirements with the SDL build (mgba[1] and mgba[2]) and
        // replaces only the executable's entry.
        const std::vector<BuildRequirement> mgbaQt = {
            {"", "954e9dd3b92bbc4ed67903375cc70493365ee29f"},  // /usr/games/mgba-qt
            mgba[1],
            mgba[2],
        };
        // Same as gba, with two more steps at the front: the holder below the stack top and its
        // core field.
        auto qt = [&](std::int64_t ram) {
            return BuildFit{{RAMSTART_POINTER_PATH,
                             kLoader,
                             kLdStackEnd,
                             {kMgbaQtHolder, kMgbaQtCore, kMgbaCoreBoard, ram, 0}},
                            "mGBA 0.10.1 (mgba-qt) as packaged by Debian 12",
                            "mgba-qt",
                            mgbaQt,
                            RamLocator::MgbaGba};
        };
        const BuildFit mupen{
            {RAMSTART_POINTER_PATH, kMupenCore, kMupenMemBase, {0}},
            "Mupen64Plus 2.5.9 (libmupen64plus2 2.5.9+341) as packaged by Debian 12",
            "mupen64plus",
            {{kMupenCore, "2ebacce1772abaf0ecb4f5536269b6619f55974a"}}};
        const BuildFit pcsxr{
            {RAMSTART_POINTER_PATH, "", kPcsxrPsxM, {0}},
            "PCSX-R 1.9.94 as packaged by Debian 12",
            "pcsxr",
            {{"", "5712615c398d6a72eb7b0f853715e50fe4c916f6"}}};  // /usr/games/pcsxr
        // A module-offset location with no pointer steps. Its one requirement is the module named
        // in the location, which is the executable when module is empty.
        auto nds = [](const char* module, std::uint64_t at, const char* fits, const char* process,
                      const char* buildId) {
            return BuildFit{
                {RAMSTART_MODULE_OFFSET, module, at, {}}, fits, process, {{module, buildId}}};
        };
        // Position in this list is the fit index. kBuiltinExtPresets refers to entries 0 to 12 by
        // it, so inserting an entry means renumbering those rows.
        return std::vector<BuildFit>{
            gba(kGbaWram),
            gba(kGbaIwram),
            core(kGbaWram),
            core(kGbaIwram),
            md(kMednafenWram),
            md(kMednafenIwram),
            qt(kGbaWram),
            qt(kGbaIwram),
            mupen,
            pcsxr,
            nds("", kDesmumeMainMem, "DeSmuME 0.9.11 (desmume) as packaged by Debian 12", "desmume",
                "70304f68f4326b301a3f0fd4db1cb8980d4d6e2d"),
            nds("", kDesmumeCliMainMem, "DeSmuME 0.9.11 (desmume-cli) as packaged by Debian 12",
                "desmume-cli", "e50b3d424080405959f653f5b7cbc891faf8d5b0"),
            nds(kDesmumeLibretro, kDesmumeLibretroMainMem,
                "the DeSmuME libretro core as packaged by Debian 12 (libretro-desmume)",
                "retroarch", "7df2dc98a57f2fe16081011b17e219a0f2d5036d"),
        };
    }();
    return fits;
}

// Searches the extended rows in turn. An index that no row names gives an empty name and
// GameSystem 0, the value of SYSTEM_PC.
FitPreset BuiltinPresetOfFit(std::size_t fit) {
    for (const BuiltinExtPreset& row : kBuiltinExtPresets) {
        if (row.fit == fit) {
            return {row.record.name, row.record.system};
        }
    }
    return {};
}

// Every slot first gets an empty extension, then slots 16 to 28 get their fit's location. For
// example, row 0 names fit 0, so slot 16 gets BuiltinBuildFits()[0].Location.
void FillDefaultExts(std::array<PresetExt, MAX_PRESETS>& exts) {
    exts.fill({});
    for (std::size_t i = 0; i < kBuiltinExtPresets.size(); ++i) {
        exts[BUILTIN_PRESET_COUNT + i] = BuiltinBuildFits()[kBuiltinExtPresets[i].fit].Location;
    }
}

LogFontA DefaultFontInfo() {
    LogFontA font{};
    font.lfHeight = 0;
    font.lfWidth = 10;
    font.lfWeight = 10;
    font.lfPitchAndFamily = 0x30;  // modern family
    (void)SetFieldText(font.lfFaceName, "Terminal");
    return font;
}

// The memset zeroes the whole record first. Reserved stays 0, as CheckConfigRecord demands, and
// the working preset and slots 29 to 99 stay all zero bytes, which reads as HOOK_EMPTY.
void FillDefaults(ConfigData& Defaults, std::string_view dumpFolder) {
    std::memset(&Defaults, 0, sizeof Defaults);
    Defaults.FontInfo = DefaultFontInfo();
    (void)SetFieldText(Defaults.DumpFolder, dumpFolder);
    // 1 is hexadecimal, in step with the IDM_INPUT_HEX menu item set below.
    Defaults.InputType = 1;
    Defaults.InputTypeMenuId = IDM_INPUT_HEX;
    Defaults.ResViewMenuId = IDM_RESVIEW_HEX;
    Defaults.ResExportMenuId = 0;
    Defaults.ResWriteRate = 100;
    Defaults.ResWriteRateMenuId = IDM_RESWRITE_100MS;
    Defaults.MemEditFollowsResults = 0;
    Defaults.MemEditRefreshRate = 0;
    Defaults.MemEditByteswapped = 0;
    Defaults.CheatWriteRate = 100;
    Defaults.CheatWriteRateMenuId = IDM_CHEATWRITE_100MS;
    Defaults.CheatButton = 0;
    for (std::size_t slot = 0; slot < kBuiltinPresets.size(); ++slot) {
        Defaults.Presets[slot] = MakePreset(kBuiltinPresets[slot]);
    }
    for (std::size_t i = 0; i < kBuiltinExtPresets.size(); ++i) {
        // Fills slots 16 to 28, the same slots FillDefaultExts gives extensions.
        // BUILTIN_PRESETS_IN_ALL, 29, is then the first free slot.
        Defaults.Presets[BUILTIN_PRESET_COUNT + i] = MakePreset(kBuiltinExtPresets[i].record);
    }
}
