/*
 * Declares the byte-exact records of the settings file and of a preset file, with the enums whose
 * values their fields hold. Fields use fixed-width integers and char arrays, explicit pad arrays
 * fill the gaps before 4-byte fields, and the static_asserts at the end pin every size and offset.
 * A change that shifts any field therefore fails to compile instead of misreading existing files.
 * Each text field is a fixed char array whose text ends at a zero byte.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The configuration record and the preset record are file formats: "Trw.cfg" is a raw image of
// ConfigData and a preset file a raw image of Preset, little-endian, no header. Every field sits
// at the byte position asserted below.

// Font description, laid out as the 60-byte LOGFONTA the file stores.
struct LogFontA {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    // The face name follows five 4-byte integers and eight single bytes, so it starts at 20 + 8 =
    // 28.
    char lfFaceName[32];
};

// One byte wide to match Preset::HookType. HOOK_EMPTY is 0, the value a zero-filled preset slot
// holds.
enum HookTypes : std::uint8_t { HOOK_EMPTY = 0, HOOK_PROCESS = 1, HOOK_FILE = 2 };
enum RamStartTypes : std::uint32_t { RAMSTART_STATIC = 0, RAMSTART_POINTER = 1 };
enum ByteOrders : std::uint32_t {
    BYTEORDER_LITTLE = 0,          // "Little Endian (System)"
    BYTEORDER_LITTLE_BIG_SYS = 1,  // "Little Endian (Big Endian System)"
    BYTEORDER_BIG = 2,             // "Big Endian"
};
enum SearchAccessModes : std::uint32_t { ACCESS_AUTO = 0, ACCESS_ARRAY = 1, ACCESS_FILE = 2 };
// Each value except SYSTEM_PC (0) is a single bit. GameSystem fields store one of these numbers as
// a plain 32-bit integer.
enum GameSystems : std::uint32_t {
    SYSTEM_PC = 0,
    SYSTEM_N64 = 1,
    SYSTEM_PSX = 2,
    SYSTEM_PS2 = 4,
    SYSTEM_GBA_WRAM = 8,
    SYSTEM_GBA_IRAM = 16,
    SYSTEM_NDS = 32,
};

constexpr std::size_t MAX_PATH_LEN = 260;  // path fields, terminator included
constexpr std::size_t MAX_PRESETS = 100;

struct Preset {
    char Name[1024];
    // A single byte with no padding after it, so ProgramPath starts at the odd offset 1025.
    std::uint8_t HookType;
    char ProgramPath[MAX_PATH_LEN];
    char ProcessName[1024];
    // Fills bytes 2309 to 2311. ProcessName's last byte is 2308, and the pad puts RamStartType on
    // the 4-byte boundary 2312.
    std::uint8_t pad0[3];
    std::uint32_t RamStartType;
    std::uint32_t RamStart;
    // The region spans RamSize + 1 bytes, so 0x7FFF gives 32 KiB.
    std::uint32_t RamSize;  // highest offset, e.g. 0x7FFFFF for 8 MiB
    std::uint32_t FullProcess;
    std::uint32_t ByteOrder;
    std::uint32_t SearchAccess;
    std::uint32_t GameSystem;
    std::uint32_t NdsOffset;
};

struct ConfigData {
    std::uint32_t Reserved;
    LogFontA FontInfo;
    // Fixed at 32 bits whatever the pointer width, so the offsets after it do not depend on the
    // build.
    std::uint32_t hFont;  // a run-time handle on its platform; the GUI owns our font
    Preset CurrPreset;
    // One hundred slots of 2344 bytes, 234400 bytes starting at offset 2412.
    Preset Presets[MAX_PRESETS];
    char DumpFolder[MAX_PATH_LEN];  // always ends in '/'
    std::uint32_t InputType;        // 0 decimal, 1 hexadecimal, 2 float/double
    std::uint32_t InputTypeMenuId;
    std::uint32_t ResViewMenuId;
    std::uint32_t ResExportMenuId;
    std::uint32_t ResWriteRate;
    std::uint32_t ResWriteRateMenuId;
    std::uint32_t MemEditFollowsResults;
    std::uint32_t MemEditRefreshRate;
    std::uint32_t MemEditByteswapped;
    std::uint32_t CheatWriteRate;
    std::uint32_t CheatWriteRateMenuId;
    std::uint32_t CheatButton;
    std::uint8_t CheatDbChanged;
    char CheatDbPath[MAX_PATH_LEN];
    // Brings the size from 237381 to 237384, a multiple of 4, the alignment of the record's 32-bit
    // fields.
    std::uint8_t pad0[3];
};

static_assert(sizeof(LogFontA) == 60);
static_assert(offsetof(LogFontA, lfFaceName) == 28);

static_assert(std::is_trivially_copyable_v<Preset> && std::is_standard_layout_v<Preset>);
// 1024 + 1 + 260 + 1024 bytes plus 3 pad bytes give 2312, and eight 4-byte fields bring it to
// 2344.
static_assert(sizeof(Preset) == 2344);
static_assert(offsetof(Preset, Name) == 0);
static_assert(offsetof(Preset, HookType) == 1024);
static_assert(offsetof(Preset, ProgramPath) == 1025);
static_assert(offsetof(Preset, ProcessName) == 1285);
static_assert(offsetof(Preset, RamStartType) == 2312);
static_assert(offsetof(Preset, RamStart) == 2316);
static_assert(offsetof(Preset, RamSize) == 2320);
static_assert(offsetof(Preset, FullProcess) == 2324);
static_assert(offsetof(Preset, ByteOrder) == 2328);
static_assert(offsetof(Preset, SearchAccess) == 2332);
static_assert(offsetof(Preset, GameSystem) == 2336);
static_assert(offsetof(Preset, NdsOffset) == 2340);

static_assert(std::is_trivially_copyable_v<ConfigData> && std::is_standard_layout_v<ConfigData>);
// 68 bytes come before CurrPreset, then 101 presets of 2344 bytes, giving 236812. Adding the
// 260-byte folder, twelve 4-byte options, one flag byte, the 260-byte path and 3 pad bytes gives
// 237384.
static_assert(sizeof(ConfigData) == 237384);
static_assert(offsetof(ConfigData, Reserved) == 0);
static_assert(offsetof(ConfigData, FontInfo) == 4);
static_assert(offsetof(ConfigData, hFont) == 64);
static_assert(offsetof(ConfigData, CurrPreset) == 68);
static_assert(offsetof(ConfigData, Presets) == 2412);
static_assert(offsetof(ConfigData, DumpFolder) == 236812);
static_assert(offsetof(ConfigData, InputType) == 237072);
static_assert(offsetof(ConfigData, InputTypeMenuId) == 237076);
static_assert(offsetof(ConfigData, ResViewMenuId) == 237080);
static_assert(offsetof(ConfigData, ResExportMenuId) == 237084);
static_assert(offsetof(ConfigData, ResWriteRate) == 237088);
static_assert(offsetof(ConfigData, ResWriteRateMenuId) == 237092);
static_assert(offsetof(ConfigData, MemEditFollowsResults) == 237096);
static_assert(offsetof(ConfigData, MemEditRefreshRate) == 237100);
static_assert(offsetof(ConfigData, MemEditByteswapped) == 237104);
static_assert(offsetof(ConfigData, CheatWriteRate) == 237108);
static_assert(offsetof(ConfigData, CheatWriteRateMenuId) == 237112);
static_assert(offsetof(ConfigData, CheatButton) == 237116);
static_assert(offsetof(ConfigData, CheatDbChanged) == 237120);
static_assert(offsetof(ConfigData, CheatDbPath) == 237121);
