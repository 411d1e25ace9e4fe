#pragma once

#include <cstdint>
#include <vector>

#include "core/hook/ram_io.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"

// The results tester: addresses with a value and a size, written again and again on a timer so
// the game keeps seeing them. One code per address; codes stay in the order they were added.
struct ActiveCode {
    std::uint64_t Address;  // a process address above 4 GiB in full-process mode
    std::uint64_t Value;
    std::uint32_t Size;
    bool Enabled;
};

// The part of a typed address that lies inside the console's RAM; all of it for a PC.
std::uint64_t ActiveCodeAddressMask(std::uint32_t gameSystem);

// Writes one code, its value laid out as the search read it. False when the write failed.
bool ApplyResult(RamIO& ram, const Preset& preset, std::uint64_t address, std::uint64_t value,
                 std::uint32_t size);

class ActiveCodes {
  public:
    const std::vector<ActiveCode>& Rows() const { return rows_; }

    // Adds a code or updates the one at that address; its row. appended tells whether a row
    // was added (the page then starts its timer).
    int Result2ActiveList(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                          bool* appended = nullptr);
    // "Add": refuses an address the size does not divide; else adds and enables. The row, or -1.
    int Add(UserDialogs& dialogs, std::uint64_t address, std::uint64_t value, std::uint32_t size,
            bool* appended = nullptr);
    void Delete(int row);
    void ClearAll() { rows_.clear(); }
    void SetAll(bool enabled);
    void SetEnabled(int row, bool enabled);

    // One timer tick: writes every enabled code; the first failed write turns every code off.
    // False when the list is empty, so the timer stays stopped.
    bool Tick(RamIO& ram, const Preset& preset);

  private:
    std::vector<ActiveCode> rows_;
};
