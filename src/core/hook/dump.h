#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/base/huge_pages.h"
#include "core/hook/candidate_pages.h"
#include "core/hook/dump_map.h"
#include "core/hook/dump_write.h"
#include "core/hook/ram_access.h"

// The description of one dump; also the 540-byte header of a search file.
struct DumpInfo {
    char DumpPath[260];
    char MapPath[260];
    std::uint8_t HasMap;  // MapForms: 0 no map, 1 12-byte entries, 2 wide entries
    std::uint8_t pad0[3];
    std::uint32_t DumpByteOrder;
    std::uint32_t ValueSize;
    std::uint32_t DumpSize;
    std::uint32_t ResultCount;
};
static_assert(std::is_trivially_copyable_v<DumpInfo> && std::is_standard_layout_v<DumpInfo>);
static_assert(sizeof(DumpInfo) == 540);
static_assert(offsetof(DumpInfo, DumpPath) == 0);
static_assert(offsetof(DumpInfo, MapPath) == 260);
static_assert(offsetof(DumpInfo, HasMap) == 520);
static_assert(offsetof(DumpInfo, DumpByteOrder) == 524);
static_assert(offsetof(DumpInfo, ValueSize) == 528);
static_assert(offsetof(DumpInfo, DumpSize) == 532);
static_assert(offsetof(DumpInfo, ResultCount) == 536);

enum AccessModes : std::uint32_t { ACCESSMODE_ARRAY = 1, ACCESSMODE_FILE = 2 };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The working state of one search command.
struct RamInfoData {
    std::uint32_t AccessMode = 0;
    DumpBuffer NewData;
    DumpBuffer OldData;
    FilePtr NewFile;
    FilePtr OldFile;
    std::vector<std::uint8_t> Results;
    std::vector<std::uint8_t> MapData;
    std::uint32_t MapSize = 0;
    DumpInfo Old{};
    DumpInfo New{};
    // Whether the dump must be on disk when DumpRAM returns: not for a chain's step, which the
    // chain makes durable before another step stands on it.
    bool DurableDump = true;
    // A window dump of a later step: only these offsets are read and written, the file keeps its
    // length with holes elsewhere. Unset for a whole dump.
    std::optional<std::vector<ByteRun>> Sparse;
    // Leaves the window dump's file to the caller (WriteDumpFile), who writes it beside the pass.
    bool DeferWrite = false;
    // Looked at between pieces of reading and writing; a cancelled dump returns 0 with no message.
    const std::atomic<bool>* Cancel = nullptr;
};

// Reports a failed dump write with the texts of SaveFile; false unless it went well. A stopped
// write is no failure to report, but still false.
bool ReportDumpWrite(UserDialogs& dialogs, const DumpWriteResult& w);

// Releases everything but AccessMode.
int FreeRamInfo(RamInfoData& RamInfo);

struct DumpStats {
    int SkippedUnreadable = 0;  // device and kernel mappings
    int UnreadableRegions = 0;  // listed regions whose read failed; zeros stand in for them
};

// The bytes a dump of a RAM window holds.
std::uint64_t WindowDumpSize(const Preset& preset);
// The bytes a dump of the hooked process's RAM would hold now: the window's, or for a
// full-process preset the writable memory the dump walks.
std::uint64_t DumpSize(HookSession& session);

// Dumps the RAM of the hooked process to RamInfo.New.DumpPath and describes it in
// RamInfo.New.MapPath. Returns the bytes dumped, 0 after a message. A window dump holds
// RamSize + 1 bytes, RamSize being the RAM's highest offset. A full-process dump writes
// its map in the wide form (HasMap 2) only when a region reaches above 4 GiB, and is refused
// before any file is written when it would hold more bytes than the 32-bit DumpSize can count.
// perMiB, when given, runs after each MiB is read, for a progress bar.
std::uint32_t DumpRAM(RamAccess& ram, HookSession& session, RamInfoData& RamInfo,
                      DumpStats* stats = nullptr, const std::function<void()>& perMiB = {});
