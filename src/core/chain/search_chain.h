#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hook/dump.h"
#include "core/hook/ram_access.h"
#include "core/search/pass.h"
#include "core/search/search_params.h"
#include "core/settings/config.h"

// What the Search page hands a command: its current choices, as the user sees them.
struct SearchChoices {
    std::uint32_t Size = 1;
    std::uint32_t Type = SEARCH_INITIAL_DUMP;
    std::string Value1Text;  // the first value box
    std::string Value2Text;  // the second value box ("0" when hidden after a type change)
    struct ExRow {
        std::uint32_t Flag;
        std::string Value1Text, Value2Text;  // hexadecimal, "-" when the option takes none
    };
    std::vector<ExRow> Ticked;  // ticked extended option rows, top to bottom
};

// A chain of search steps in the dump folder: "ram%u.bin", "ram%u.map" and "search%u.bin" per
// step. The Compare To list is its visible record: "New Search", then "Search k" per step. The
// commands report through UserDialogs with the program's own texts and stop at the first failure.
// A step's files are made under temporary names and put in place only when it succeeds, so a
// failed or cancelled step leaves the chain and its files as they were.
class SearchChain {
  public:
    SearchChain(HookSession& session, RamAccess& ram, const ConfigData& Settings)
        : session_(session), ram_(ram), Settings_(Settings) {}

    // The Compare To list: entry 0 "New Search", entry k "Search k".
    std::vector<std::string> CompareToEntries() const;
    int CompareToSelection() const { return selected_; }
    void SelectCompareTo(int index);
    unsigned Steps() const { return steps_; }
    // The Results counter, empty until a command sets it.
    std::optional<std::uint64_t> ResultCounter() const { return counter_; }
    // The last step's parameters, as the pass saw them.
    const SearchData& LastSearch() const { return Search_; }

    int CmdSearch(const SearchChoices& choices, const PassControl& control = {});
    int CmdDumpOnly();
    int CmdLoadSearch(std::uint32_t size);
    int CmdUndoSearch();

    // Reads the chain file the dump folder keeps, so a chain goes on after a restart or from
    // another front end. False when there is none or it does not match the files.
    bool RestoreChain();

    std::string Folder() const;

  private:
    int Fail(const std::string& text);
    bool ReadValues(const SearchChoices& choices);
    void WriteChainFile();
    // Puts the step's files in place and records it in the list.
    bool CommitStep(const std::string& partDump, const std::string& partMap);

    HookSession& session_;
    RamAccess& ram_;
    const ConfigData& Settings_;
    SearchData Search_{};
    RamInfoData RamInfo_;
    unsigned steps_ = 0;
    int selected_ = 0;
    std::optional<std::uint64_t> counter_;
    std::vector<std::uint32_t> stepSizes_;  // value size of each step, for the chain file
};
