#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/hook/hook_session.h"
#include "core/hook/ram_io.h"

constexpr std::uint32_t NDS_MARKER = 0xE7FFDEFF;

// Whether the preset reads the whole process by its own addresses; a DS preset keeps a RAM
// window even in full-process mode, found by its marker.
inline bool ReadsWholeProcess(const Preset& p) {
    return p.FullProcess == 1 && p.GameSystem != SYSTEM_NDS;
}

// Reads and writes of the emulated RAM by offset. The RAM base is found again on every call, so
// a pointer preset follows the emulator when it moves its RAM.
class RamAccess : public RamIO {
  public:
    explicit RamAccess(HookSession& session) : session_(session) {}

    // In full-process mode every address up to HIGHEST_APP_ADDRESS can be reached; a RAM window
    // keeps its RamSize limit.
    int ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size,
                std::uint32_t byteOrder) override;
    int WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                 std::uint32_t byteOrder) override;

    // Process address of the DS RAM, 0 when the marker is nowhere. A region that cannot be read
    // is skipped. A failed search is not repeated within a second for the same hook and preset.
    // A marker below 4 GiB becomes the preset's static RamStart; one above stays here, for this
    // process and preset only, since the 32-bit RamStart cannot hold it.
    std::uint64_t FindNDSRAM();
    // The DS RAM found above 4 GiB for the hooked process and preset, if any.
    std::optional<std::uint64_t> WideNdsRam() const;
    // Takes over what another access (a worker's) found above 4 GiB, so it is not searched for
    // again; it applies only while the process and preset are the same.
    void AdoptWideNdsRam(const RamAccess& other);

    // The RAM base as the preset gives it, without checking the hook; false when it cannot be
    // found.
    bool RamBase(std::uint64_t& base);

    // Checks the hook once for the accesses of one timer tick rather than before each: the
    // check costs a lookup in /proc, and a process that ends meanwhile fails the accesses anyway.
    class OneCheck {
      public:
        explicit OneCheck(RamAccess& ram) : ram_(ram) {
            ram_.checked_ = ram_.session_.VerifyHook() != 0;
        }
        OneCheck(const OneCheck&) = delete;
        OneCheck& operator=(const OneCheck&) = delete;
        ~OneCheck() {
            ram_.checked_.reset();
            ram_.module_.reset();
        }
        bool hooked() const { return *ram_.checked_; }

      private:
        RamAccess& ram_;
    };

  private:
    // The process address of [address, address + size), or false when it cannot be reached.
    bool Translate(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder,
                   std::uint64_t& where);
    // Whether the wide marker was found for the preset and process now in use.
    bool WideMarkerApplies() const;

    // The RAM base of a module-based location.
    bool ModuleRamBase(const PresetExt& ext, std::uint64_t& base);

    HookSession& session_;
    std::optional<bool> checked_;  // the hook's state while a OneCheck lasts
    // A module's load address and the pointer width, kept while a OneCheck lasts: finding them
    // reads the process's whole mappings list.
    struct ModuleLookup {
        int pid;
        std::string module;
        std::uint64_t base;
        int pointerWidth;
    };
    std::optional<ModuleLookup> module_;
    // A failed marker search is not repeated for the same hook and preset within a second.
    struct FailedSearch {
        std::uint32_t pid = 0;
        std::uint32_t ramStart = 0;
        std::uint32_t ndsOffset = 0;
        std::chrono::steady_clock::time_point when{};
        bool valid = false;
    } failedSearch_;
    struct WideMarker {
        std::uint32_t pid = 0;
        std::uint32_t ramStartType = 0;
        std::uint32_t ramStart = 0;
        std::uint32_t ndsOffset = 0;
        std::string name;
        std::uint64_t address = 0;
        bool valid = false;
    } wideMarker_;
};
