#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chain/chain_file.h"
#include "core/chain/kept_buffers.h"
#include "core/hook/dump.h"
#include "core/hook/ram_access.h"
#include "core/search/pass.h"
#include "core/search/search_params.h"
#include "core/settings/config.h"

// What a front end hands a command: the step's choices, its values already read from their text
// (core/search/value_text.h).
struct SearchChoices {
    std::uint32_t Size = 1;
    std::uint32_t Type = SEARCH_INITIAL_DUMP;
    // The values the type takes, zero-extended from Size bytes; for "Known Value w/ Wildcards"
    // Value2 is the mask of the digits given.
    std::uint64_t Value1 = 0;
    std::uint64_t Value2 = 0;
    struct ExRow {
        std::uint32_t Flag = 0;
        std::uint64_t Value1 = 0, Value2 = 0;  // 0 where the option takes none
    };
    std::vector<ExRow> Ticked;  // ticked extended options, top to bottom
};

// A chain of search steps in the dump folder: "ram%u.bin", "ram%u.map" and "search%u.bin" per
// step, and the chain file that lists them. The Compare To list is its visible record: "New
// Search", then "Search k" per step. The commands report through UserDialogs with the program's
// own texts and stop at the first failure.
// Every command that changes the chain takes the folder lock first and then reads the chain file,
// so it goes on from what another run left there. A step's files are staged under ".part" names
// and become the step with one rename of the chain file; a failed, cancelled or killed step leaves
// the chain and its files as they were.
class SearchChain {
  public:
    SearchChain(HookSession& session, RamAccess& ram, const ConfigData& Settings)
        : session_(session), ram_(ram), Settings_(Settings) {}

    // The Compare To list: entry 0 "New Search", entry k "Search k".
    std::vector<std::string> CompareToEntries() const;
    int CompareToSelection() const { return selected_; }
    // The last entry means "the newest step", which follows steps made meanwhile by another run.
    void SelectCompareTo(int index);
    void CompareWithLatest();
    unsigned Steps() const { return steps_; }
    // The Results counter, empty until a command sets it.
    std::optional<std::uint64_t> ResultCounter() const { return counter_; }
    // The last step's parameters, as the pass saw them.
    const SearchData& LastSearch() const { return Search_; }

    int CmdSearch(const SearchChoices& choices, const PassControl& control = {});
    // A cancel (control.cancel) drops the files unfinished.
    int CmdDumpOnly(const PassControl& control = {});
    int CmdLoadSearch(std::uint32_t size);
    int CmdUndoSearch();

    // Reads the chain file the dump folder keeps, so a chain goes on after a restart or from
    // another front end. False when there is none, or it is damaged: ChainProblem() then says how.
    bool RestoreChain();
    const std::string& ChainProblem() const { return chainProblem_; }
    // The value size of each step, oldest first.
    const std::vector<std::uint32_t>& StepSizes() const { return stepSizes_; }
    // The step each step compared with (0 for a first step), oldest first; empty for a chain
    // file of an earlier version, which does not say.
    const std::vector<std::uint32_t>& ComparedWith() const { return comparedWith_; }

    std::string Folder() const;

  private:
    enum class Need { Nothing, Chain, Selection };
    int Fail(const std::string& text);
    bool ReadValues(const SearchChoices& choices);
    // Under the lock: reads the chain file, finishes a committed step's renames, drops what
    // interrupted steps left, and takes the chain as the folder has it. A damaged chain is
    // refused with a message unless the command starts a new one.
    bool SyncWithFolder(Need need, const std::string& where);
    // Drops step, the chain's newest, whose files cannot stand, and says why: the chain goes on
    // without it. False when the chain file cannot be written.
    bool DropNewestStep(ChainRecord& record, unsigned step, const std::string& problem,
                        const std::string& where);
    // The same for a newest step whose dump never reached the disk; true when there is none.
    bool DropUnwrittenStep(ChainRecord& record, const std::string& where);
    // Makes number the newest step: stages its search file, commits the chain file, then puts the
    // staged files in place.
    bool CommitStep(const std::string& partDump, const std::string& partMap);
    bool CommitChain(ChainRecord record, const std::string& where);

    HookSession& session_;
    RamAccess& ram_;
    const ConfigData& Settings_;
    SearchData Search_{};
    RamInfoData RamInfo_;
    unsigned steps_ = 0;
    int selected_ = 0;
    std::optional<std::uint64_t> counter_;
    std::vector<std::uint32_t> stepSizes_;     // value size of each step, for the chain file
    std::vector<std::uint32_t> comparedWith_;  // the step each compared with; empty: unknown
    bool followLatest_ = false;
    std::string chainProblem_;

    FileIdentity madeDump_;  // the dump of the last step this run made
    KeptDump kept_;
    DumpBuffer spare_;
    KeptBits bits_;
    // Takes the step's buffers back from RamInfo_ before it is released.
    void KeepBuffers(bool committed, bool oldFromKept);
};
