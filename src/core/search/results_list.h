#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hook/candidate_pages.h"
#include "core/hook/dump.h"
#include "core/platform/user_dialogs.h"
#include "core/results/bit_rank.h"

// The results of a chain, shown a page at a time. Neither the results nor their bit array are
// held: the newest search file stays open with a count of its results per block, and a page
// reads its block of bits and its values from the step dumps when it is built, so a page costs
// the same whatever its place and the result count.
class ResultsList {
  public:
    struct Row {
        std::uint64_t Address;  // as shown: translated through the chain's map
        std::uint32_t Offset;   // in the dumps
        // One per step, newest first; empty where that step's dump did not read the value
        // (kNotReadText).
        std::vector<std::optional<std::uint64_t>> Values;
    };

    ResultsList() = default;
    ResultsList(const ResultsList&) = delete;
    ResultsList& operator=(const ResultsList&) = delete;
    ~ResultsList() { clear(); }

    // Loads the chain of steps 1..n whose files are in dumpFolder. Returns the results loaded;
    // 0 when there is no step or on failure (after a message), leaving the last list as it was.
    // Which step each compared with comes from the chain file when it lists n steps.
    std::uint64_t LoadResultsList(UserDialogs& dialogs, const std::string& dumpFolder,
                                  unsigned steps);
    void clear();

    bool loaded() const { return !dumps_.empty(); }
    std::uint64_t MaxResNum() const { return count_; }
    std::uint32_t ValueSize() const { return valueSize_; }
    std::uint32_t ByteOrder() const { return byteOrder_; }  // of the dumps' values
    const std::vector<unsigned>& StepNumbers() const { return stepNumbers_; }  // newest first
    // The candidates of a newest step that only dumped the RAM (Initial Dump, I Forgot): it keeps
    // them all and lists none, so the list is empty until a comparison step.
    std::uint64_t UnlistedCandidates() const { return unlisted_; }

    // The rows of results first .. first + rows - 1 (fewer at the end of the list).
    std::vector<Row> Page(std::uint64_t first, std::uint64_t rows) const;

  private:
    struct StepDump {
        int fd;
        std::uint64_t size;
        // The pages its dump read, when it read only some: those of the candidates of the step
        // it compared with (or, not knowing which, of every step it may have compared with).
        std::optional<std::vector<ByteRun>> read;
    };
    std::vector<StepDump> dumps_;  // newest first
    std::vector<unsigned> stepNumbers_;
    int searchFd_ = -1;  // the newest search file
    BitRank rank_;
    std::uint64_t count_ = 0;
    std::uint64_t unlisted_ = 0;
    std::vector<std::uint8_t> map_;
    std::uint8_t mapForm_ = MAP_NONE;
    std::uint32_t valueSize_ = 0;
    std::uint32_t byteOrder_ = 0;
};

// The first result a page shows when asked to start at first: the last page when first lies past
// the end, never below 0; nothing when there are no results.
// Why a loaded list is empty though its newest step keeps candidates; empty when it is not.
std::string UnlistedNote(const ResultsList& list);

std::optional<std::int64_t> ResPageFirst(std::int64_t first, std::uint64_t MaxResNum,
                                         std::uint64_t rows);

// A dump offset as the address the user sees, through a map in the given form (HasMap): the
// 12-byte form in 32-bit arithmetic, as it always was; the wide one with 64-bit addresses.
std::uint64_t TranslateAddressMap(const std::uint8_t* map, std::size_t length, std::uint32_t offset,
                                  std::uint8_t form = MAP_NARROW);

// What a column shows for a value its step did not read.
constexpr const char* kNotReadText = "--";

// View and export menu ids and how they print a value.
enum ResultViews : std::uint32_t {
    IDM_EXPORT_HEX_ALL = 513,
    IDM_VIEW_HEX = 514,
    IDM_VIEW_DEC_UNSIGNED = 515,
    IDM_VIEW_DEC_SIGNED = 516,
    IDM_VIEW_FLOAT = 517,
    IDM_EXPORT_DEC_UNSIGNED_ALL = 518,
    IDM_EXPORT_DEC_SIGNED_ALL = 519,
    IDM_EXPORT_FLOAT_ALL = 520,
};
// A value printed as the view (or export) id shows it; empty for an id outside 513..520.
std::string FormatResValue(std::uint32_t viewId, std::uint32_t size, std::uint64_t value);
// A column's value, or kNotReadText where its step did not read it.
std::string FormatResValue(std::uint32_t viewId, std::uint32_t size,
                           const std::optional<std::uint64_t>& value);
