/*
 * Copies a hooked process's memory into a dump file, with a map file where one is asked for.
 * DumpRAM checks the hook and finds the RAM base: by the NDS search, through an extended preset,
 * by reading a pointer, or from a fixed start. It then dumps either a fixed window or every
 * writable region of the process. WindowDump reads the window, or only its sparse runs, into
 * RamInfo.NewData and writes it out unless DeferWrite is set. FullProcessDump writes each region's
 * map entry and bytes in turn and commits both files only at the end. Both return the bytes
 * dumped, or 0 on failure or cancel.
 */
#include "core/hook/dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/hook/dump_write.h"
#include "core/hook/ram_address.h"
#include "core/hook/ram_reach.h"
#include "core/hook/region_walk.h"

namespace {

// Regions are read in pieces of this size, so memory stays small whatever the region.
constexpr std::size_t kChunk = 16 << 20;
// A window is read in batches of this many bytes, so a cancel is seen within a few ms.
constexpr std::uint64_t kReadPiece = 16 << 20;

// snprintf cuts the text short rather than overrun the 200-byte buffer; address and size print as
// hex.
std::string RegionFailure(const char* step, int error, std::uint64_t address, std::uint64_t size) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Unable to dump RAM from process (DumpRAM, %s) -- Error %u\nAddress: "
                  "%08llX\nRegion Size: %llX",
                  step, static_cast<unsigned>(error), static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(size));
    return text;
}

// The one map entry of a window dump, or none: the console's RAM at its prefix, every byte of it.
std::vector<MapEntry> WindowMap(std::uint32_t system, std::uint32_t valueSize) {
    // A zero prefix gives no entry, which leaves HasMap at 0 after the map is written.
    const std::uint32_t prefix = GetSystemAddressMask(system, static_cast<int>(valueSize));
    if (prefix == 0) {
        return {};
    }
    return {{0, prefix, SystemRamSize(system) + 1}};
}

// Whether [base, base + size) is mapped without a gap, so a huge RamSize is refused before
// anything is allocated for it.
bool Mapped(ProcessMemory& memory, int pid, std::uint64_t base, std::uint64_t size) {
    // Failing to list the regions counts as not mapped.
    const auto regions = memory.regions(pid);
    if (!regions) {
        return false;
    }
    return MappedBytesFrom(*regions, base) >= size;
}

class DumpWriter {
  public:
    DumpWriter(ProcessMemory& memory, int pid, AtomicFile& dump, DumpStats& stats,
               const std::atomic<bool>* cancel, const std::function<void()>& perMiB)
        : memory_(memory),
          pid_(pid),
          dump_(dump),
          stats_(stats),
          cancel_(cancel),
          perMiB_(perMiB) {}

    // Copies a region into the dump; a part that cannot be read is written as zeros so the
    // offsets after it stay in place. False when nothing of it could be read.
    bool copy(std::uint64_t address, std::uint64_t size) {
        // anyRead and allRead tell apart a region read in full, in part or not at all. Only the
        // last makes copy return false, and any unread chunk counts the region once in
        // UnreadableRegions.
        bool anyRead = false;
        bool allRead = true;
        for (std::uint64_t done = 0; done < size;) {
            if (cancel_ && cancel_->load()) {
                return anyRead;
            }
            // A 40 MiB region goes through as chunks of 16, 16 and 8 MiB, each read, written and
            // reported in turn.
            const std::size_t length =
                static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kChunk));
            buffer_.resize(length);
            const IoResult r = memory_.read(pid_, address + done, buffer_.data(), length);
            if (r.ok(length)) {
                anyRead = true;
            } else {
                // A failed chunk is written as zeros of its full length, and its error is kept in
                // lastError for FullProcessDump to report.
                allRead = false;
                lastError = r.Error;
                std::fill(buffer_.begin(), buffer_.end(), 0);
            }
            // Each chunk is written whether or not it was read, so every region takes exactly its
            // size in the dump and the map's offsets hold.
            dump_.write(buffer_.data(), length);
            done += length;
            report(written_ += length, false);
        }
        if (!allRead) {
            ++stats_.UnreadableRegions;
        }
        return anyRead;
    }
    // Progress in MiB copied; at the end the last part MiB counts too.
    void report(std::uint64_t bytes, bool end) {
        // shown_ counts the calls already made, so each MiB fires perMiB_ once across all regions:
        // 3.5 MiB gives 3 calls while copying and a fourth at finish.
        const std::uint64_t due = end ? (bytes + kMiB - 1) / kMiB : bytes / kMiB;
        for (; perMiB_ && shown_ < due; ++shown_) {
            perMiB_();
        }
    }
    void finish() { report(written_, true); }
    // The error of the last chunk that failed to read, or 0 if none has.
    int lastError = 0;

  private:
    static constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    ProcessMemory& memory_;
    int pid_;
    AtomicFile& dump_;
    DumpStats& stats_;
    const std::atomic<bool>* cancel_;
    // Held by reference, so the function passed in must outlive the writer.
    const std::function<void()>& perMiB_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    std::uint64_t shown_ = 0;
};

// Reads the window (or only its sparse runs) into NewData in pieces, looking at Cancel between
// them; ECANCELED when cancelled.
IoResult ReadWindow(HookSession& session, std::uint64_t base, RamInfoData& RamInfo,
                    std::uint32_t size, const std::function<void()>& perMiB) {
    const std::vector<ByteRun> whole{{0, size}};
    // Without sparse runs, the whole window [0, size) is one run.
    const std::vector<ByteRun>& runs = RamInfo.Sparse ? *RamInfo.Sparse : whole;
    std::vector<MemoryPiece> pieces;
    IoResult total{0, 0};
    std::uint64_t batch = 0;
    // Progress in MiB read, the last part MiB counted at the end.
    std::uint64_t shown = 0;
    // The same MiB counting as DumpWriter::report, over bytes read.
    auto report = [&](bool end) {
        const std::uint64_t due = end ? (total.Bytes + (1u << 20) - 1) >> 20 : total.Bytes >> 20;
        for (; perMiB && shown < due; ++shown) {
            perMiB();
        }
    };
    auto flush = [&] {
        if (pieces.empty()) {
            return true;
        }
        // Cancel is looked at before each batch, never during one, so a cancel waits for at most
        // one 16 MiB read.
        if (RamInfo.Cancel && RamInfo.Cancel->load()) {
            total.Error = ECANCELED;
            return false;
        }
        const IoResult r = session.memory().readPieces(session.pid(), pieces);
        total.Bytes += r.Bytes;
        // A read that returns fewer bytes than the batch is a failure even with no error, and is
        // given EFAULT.
        total.Error = r.Error != 0 || r.Bytes != batch ? (r.Error ? r.Error : EFAULT) : 0;
        pieces.clear();
        batch = 0;
        report(false);
        return total.Error == 0;
    };
    for (const ByteRun& run : runs) {
        // Runs are clipped to the window, so a run that goes past size is read only up to it.
        const std::uint64_t end = std::min<std::uint64_t>(run.End, size);
        for (std::uint64_t at = run.Start; at < end;) {
            // A run is cut where the batch fills: two 10 MiB runs go out as one 16 MiB batch (10 +
            // 6) and a last batch of 4 MiB.
            const std::uint64_t length = std::min(end - at, kReadPiece - batch);
            pieces.push_back({base + at, RamInfo.NewData.data() + at, length});
            batch += length;
            at += length;
            // A failed or cancelled batch stops the read at once, and its error is returned.
            if (batch == kReadPiece && !flush()) {
                return total;
            }
        }
    }
    // This sends the last partial batch; the final part MiB is reported only if that batch read.
    if (flush()) {
        report(true);
    }
    return total;
}

std::uint32_t WindowDump(HookSession& session, RamInfoData& RamInfo, std::uint64_t base,
                         const std::function<void()>& perMiB) {
    const Preset& p = session.CurrPreset;
    UserDialogs& dialogs = session.dialogs();
    // WindowDumpSize never exceeds 0xFFFFFFFF, so the cast keeps the value.
    const auto size = static_cast<std::uint32_t>(WindowDumpSize(p));
    // A buffer handed in by the caller is reused as it is: reading into fresh pages, or zeroing
    // them first, costs far more than the read.
    if (p.RamSize == 0 || !Mapped(session.memory(), session.pid(), base, size)) {
        dialogs.error(ErrorText("Unable to dump RAM from process (DumpRAM, 1) -- Error %u",
                                p.RamSize == 0 ? EINVAL : EFAULT));
        return 0;
    }
    try {
        // NewData holds one byte more than the window. A buffer of exactly that size is kept; any
        // other is released and made anew, asking for huge pages only when the whole window is
        // read.
        if (RamInfo.NewData.size() != std::size_t{size} + 1) {
            RamInfo.NewData = {};  // fresh memory reads as zeros where no page is read
            RamInfo.NewData.resize(std::size_t{size} + 1);
            UseHugePages(RamInfo.NewData, !RamInfo.Sparse);
        }
    } catch (const std::bad_alloc&) {
        dialogs.error(
            ErrorText("Unable to allocate ramdata memory (DumpRAM, 1) -- Error %u", ENOMEM));
        return 0;
    }
    const IoResult r = ReadWindow(session, base, RamInfo, size, perMiB);
    // A cancel returns 0 with no message and leaves NewData as it is; a read error reports and
    // releases it.
    if (r.Error == ECANCELED) {
        return 0;
    }
    if (r.Error != 0) {
        dialogs.error(ErrorText("Unable to dump RAM from process (DumpRAM, 1) -- Error %u",
                                static_cast<unsigned>(r.Error ? r.Error : EFAULT)));
        RamInfo.NewData = {};
        return 0;
    }
    // With DeferWrite set, the data stays in NewData and no dump file is written here.
    if (!RamInfo.DeferWrite) {
        const DumpWriteResult w =
            WriteDumpFile(std::string(FieldText(RamInfo.New.DumpPath)), RamInfo.NewData.data(),
                          size, RamInfo.Sparse, RamInfo.DurableDump, RamInfo.Cancel);
        // A write stopped by Cancel returns 0 silently; ReportDumpWrite shows any other failure.
        if (w.Stopped) {
            return 0;
        }
        if (!ReportDumpWrite(dialogs, w)) {
            return 0;
        }
    }
    // A map that cannot be written only means the dump has no map.
    const std::vector<MapEntry> entries = WindowMap(p.GameSystem, RamInfo.New.ValueSize);
    if (FieldText(RamInfo.New.MapPath).empty()) {
        RamInfo.New.HasMap = 0;  // a dump saved on its own, with no map asked for
        return size;
    }
    AtomicFile map;
    const bool written = map.open(std::string(FieldText(RamInfo.New.MapPath))) &&
                         map.write(entries.data(), entries.size() * sizeof(MapEntry)) &&
                         map.commit(RamInfo.DurableDump);
    // A map that fails to write or has no entry leaves HasMap at 0, but the dump still counts and
    // size is returned.
    RamInfo.New.HasMap = written && !entries.empty() ? 1 : 0;
    return size;
}

}  // namespace

// Returns true only when the file opened, was written with no error and was not stopped; a stop
// returns false with no message.
bool ReportDumpWrite(UserDialogs& dialogs, const DumpWriteResult& w) {
    if (!w.Opened) {
        dialogs.error(ErrorText("Unable to open/create file (SaveFile,1) -- Error %u",
                                static_cast<unsigned>(w.Error)));
        return false;
    }
    if (w.Error != 0) {
        dialogs.error(ErrorText("Unable to write file (SaveFile,2) -- Error %u",
                                static_cast<unsigned>(w.Error)));
        return false;
    }
    return !w.Stopped;
}

namespace {

std::uint32_t FullProcessDump(HookSession& session, RamInfoData& RamInfo, DumpStats& stats,
                              const std::function<void()>& perMiB) {
    UserDialogs& dialogs = session.dialogs();
    ProcessMemory& memory = session.memory();
    // The regions come first, so a dump that cannot be made is refused before a file is written.
    std::vector<WideMapEntry> regions;
    // When the previous step left a map, its regions are reused in its order; otherwise the
    // process is walked afresh.
    const std::uint8_t oldForm = RamInfo.Old.HasMap;
    const bool reuse = oldForm == MAP_NARROW || oldForm == MAP_WIDE;
    if (reuse) {
        // The regions of the step compared with, in its order, so both dumps line up.
        RamInfo.MapSize = static_cast<std::uint32_t>(LoadDumpMap(
            dialogs, std::string(FieldText(RamInfo.Old.MapPath)), oldForm, RamInfo.MapData));
        // LoadDumpMap reports its own failures; a size of 0 ends the dump.
        if (RamInfo.MapSize == 0) {
            return 0;
        }
        regions = MapEntries(RamInfo.MapData.data(), RamInfo.MapSize, oldForm);
        std::uint64_t held = 0;
        for (const WideMapEntry& region : regions) {
            held += region.Size;
        }
        // The map's region sizes must add up to its dump's size, or the two dumps would not line
        // up.
        if (held != RamInfo.Old.DumpSize) {
            dialogs.error("Map file " + std::string(FieldText(RamInfo.Old.MapPath)) +
                          " is damaged: its regions hold " + std::to_string(held) +
                          " bytes, not the " + std::to_string(RamInfo.Old.DumpSize) +
                          " of its dump. (LoadMapFile)");
            return 0;
        }
    } else {
        const RegionWalk walk = WalkWritableRegions(memory, session.pid());
        // Regions the walk could not read are counted for the caller.
        stats.SkippedUnreadable = walk.SkippedUnreadable;
        for (const MemoryRegion& region : walk.Regions) {
            regions.push_back({0, region.Base, region.Size});
        }
    }
    std::uint64_t total = 0;
    std::uint8_t form = MAP_NARROW;
    constexpr std::uint64_t kMost = ~std::uint64_t{0};
    // Offsets follow one another: sizes 0x1000 and 0x2000 get offsets 0 and 0x1000 and a total of
    // 0x3000.
    for (WideMapEntry& region : regions) {
        region.Offset = total;
        total = region.Size > kMost - total ? kMost : total + region.Size;  // never wraps
        // One region that needs the wide form makes the whole map wide.
        if (NeedsWideMap(region.Address, region.Size)) {
            form = MAP_WIDE;
        }
    }
    // The total is returned as 32 bits, so 0xFFFFFFFF bytes is the most a dump may hold; the
    // saturating sum keeps even a sum past 2^64 above this limit.
    if (total > 0xFFFFFFFFu) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "The process has %llu bytes of writable memory, more than a dump can hold "
                      "(4 GiB less one byte). Use a preset with a RAM window instead of the full "
                      "process. (DumpRAM, 4)",
                      static_cast<unsigned long long>(total));
        dialogs.error(text);
        return 0;
    }
    AtomicFile dump;
    // Both files are opened before any byte is read, so an open failure ends the dump with nothing
    // committed.
    if (!dump.open(std::string(FieldText(RamInfo.New.DumpPath)))) {
        dialogs.error(ErrorText("Unable to open dump file (DumpRAM,1) -- Error %u",
                                static_cast<unsigned>(dump.error())));
        return 0;
    }
    AtomicFile map;
    if (!map.open(std::string(FieldText(RamInfo.New.MapPath)))) {
        dialogs.error(ErrorText("Unable to open map file (DumpRAM,1) -- Error %u",
                                static_cast<unsigned>(map.error())));
        return 0;
    }
    RamInfo.New.HasMap = form;
    DumpWriter writer(memory, session.pid(), dump, stats, RamInfo.Cancel, perMiB);
    bool anyRead = false;
    for (const WideMapEntry& region : regions) {
        if (RamInfo.Cancel && RamInfo.Cancel->load()) {
            return 0;  // the files are dropped unfinished
        }
        // Each region's map entry is written before its bytes, so both files keep the regions in
        // the same order.
        const std::vector<std::uint8_t> entry = MapEntryBytes(region, form);
        map.write(entry.data(), entry.size());
        // copy comes first in the ||, so every region is copied even after an earlier one has
        // read.
        anyRead = writer.copy(region.Address, region.Size) || anyRead;
    }
    if (RamInfo.Cancel && RamInfo.Cancel->load()) {
        return 0;
    }
    writer.finish();
    // Only a reused map needs at least one readable region; the message names the last region and
    // the last read error.
    if (reuse && !anyRead) {
        const WideMapEntry last = regions.empty() ? WideMapEntry{} : regions.back();
        dialogs.error(RegionFailure("2", writer.lastError, last.Address, last.Size));
        return 0;
    }
    // A process that ended during the dump left zeros where its memory was: no dump at all.
    if (!session.VerifyHook()) {
        dialogs.error("ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
        return 0;
    }
    // The dump is committed before the map; a failure reports the dump's error, or the map's when
    // the dump has none.
    if (!dump.commit(RamInfo.DurableDump) || !map.commit(RamInfo.DurableDump)) {
        const int error = dump.error() ? dump.error() : map.error();
        dialogs.error(ErrorText("Unable to write dump file (DumpRAM,2) -- Error %u",
                                static_cast<unsigned>(error)));
        return 0;
    }
    // total is at most 0xFFFFFFFF here, so the cast keeps it.
    return static_cast<std::uint32_t>(total);
}

}  // namespace

// A RamSize of 0x3FFFFF gives 0x400000, while 0xFFFFFFFF stays as it is so the size fits in 32
// bits.
std::uint64_t WindowDumpSize(const Preset& preset) {
    // RamSize is the highest offset, so the RAM holds one byte more (short of 4 GiB).
    return preset.RamSize == 0xFFFFFFFFu ? preset.RamSize : preset.RamSize + std::uint64_t{1};
}

std::uint64_t DumpSize(HookSession& session) {
    // Only a FullProcess of 1 selects the process walk; any other value sizes the window.
    if (session.CurrPreset.FullProcess != 1) {
        return WindowDumpSize(session.CurrPreset);
    }
    std::uint64_t total = 0;
    // The sum comes from a fresh walk, not from a map that a full dump may reuse.
    for (const MemoryRegion& region :
         WalkWritableRegions(session.memory(), session.pid()).Regions) {
        total += region.Size;
    }
    return total;
}

int FreeRamInfo(RamInfoData& RamInfo) {
    // Every field goes back to its starting value, DurableDump to true; the call always returns 0.
    RamInfo.DurableDump = true;
    RamInfo.Sparse.reset();
    RamInfo.DeferWrite = false;
    RamInfo.Cancel = nullptr;
    RamInfo.NewData = {};
    RamInfo.OldData = {};
    RamInfo.NewFile.reset();
    RamInfo.OldFile.reset();
    RamInfo.MapData = {};
    RamInfo.Results = {};
    RamInfo.MapSize = 0;
    // Old and New are zeroed byte by byte, which clears their paths and HasMap.
    std::memset(&RamInfo.Old, 0, sizeof RamInfo.Old);
    std::memset(&RamInfo.New, 0, sizeof RamInfo.New);
    return 0;
}

std::uint32_t DumpRAM(RamAccess& ram, HookSession& session, RamInfoData& RamInfo, DumpStats* stats,
                      const std::function<void()>& perMiB) {
    UserDialogs& dialogs = session.dialogs();
    const Preset& p = session.CurrPreset;
    // A dead hook ends the call before any base is looked up.
    if (!session.VerifyHook()) {
        dialogs.error("ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
        return 0;
    }
    std::uint64_t base = 0;
    const PresetExt* ext = session.CurrPresetExt;
    const bool extended = ext && ext->used() && StillExtended(p);
    // A non-extended NDS preset finds its RAM through FindNDSRAM, where 0 means not found and
    // reports ENOENT.
    if (p.GameSystem == SYSTEM_NDS && !extended) {
        base = ram.FindNDSRAM();
        if (base == 0) {
            dialogs.error(ErrorText(
                "Unable to verify NDS RAM start location (DumpRAM, 1) -- Error %u", ENOENT));
            return 0;
        }
    } else if (extended && (p.FullProcess != 1 || p.GameSystem == SYSTEM_NDS)) {
        if (!ram.RamBase(base)) {
            dialogs.error("Unable to find the RAM at " + DescribePresetExt(*ext) +
                          ": the module is not loaded or a pointer on the way cannot be read. "
                          "(DumpRAM, 1)");
            return 0;
        }
    } else if (p.RamStartType == RAMSTART_POINTER) {
        // The pointer is read as 4 bytes, so the base is a 32-bit address stored at RamStart.
        std::uint32_t pointer = 0;
        const IoResult r = session.memory().read(session.pid(), p.RamStart, &pointer, 4);
        if (!r.ok(4)) {
            dialogs.error(ErrorText("Unable to read pointer (DumpRAM, 1) -- Error %u",
                                    static_cast<unsigned>(r.Error ? r.Error : EFAULT)));
            return 0;
        }
        base = pointer;
    } else {
        base = p.RamStart;
    }
    DumpStats local;
    // The counts are reset on each call; when no stats are asked for, they go to a local that is
    // then dropped.
    DumpStats& counts = stats ? *stats : local;
    counts = {};
    // A full-process dump takes its addresses from the regions and never uses base.
    if (p.FullProcess == 1) {
        return FullProcessDump(session, RamInfo, counts, perMiB);
    }
    return WindowDump(session, RamInfo, base, perMiB);
}
