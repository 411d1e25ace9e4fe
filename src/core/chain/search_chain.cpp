#include "core/chain/search_chain.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/leftover_temps.h"
#include "core/base/popcount.h"
#include "core/base/values.h"
#include "core/chain/chain_file.h"
#include "core/chain/folder_lock.h"
#include "core/chain/step_files.h"
#include "core/hook/dump_write.h"
#include "core/results/rank_file.h"
#include "core/search/search_file.h"

namespace {

constexpr unsigned kMaxSteps = kMaxChainSteps;

std::uint64_t CountBits(const std::vector<std::uint8_t>& bits) {
    return CountSetBits(bits.data(), bits.size());
}

// The Results counter of a step: its count, or for a step that only dumped (a count of 0 beside
// its full bit array) the candidates it keeps.
std::uint64_t StepCounter(const DumpInfo& header, const std::vector<std::uint8_t>& bits) {
    return header.ResultCount != 0 ? header.ResultCount : CountBits(bits);
}

std::string UnreadableDump(const std::string& path, const std::string& why) {
    return "Unable to read dump file " + path + ": " + why + ". (CMD_CS_SEARCH)";
}

// Moves a file without ever replacing one that is there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

std::string SearchChain::Folder() const {
    return std::string(FieldText(Settings_.DumpFolder));
}

std::vector<std::string> SearchChain::CompareToEntries() const {
    std::vector<std::string> entries{"New Search"};
    for (unsigned k = 1; k <= steps_; ++k) {
        entries.push_back("Search " + std::to_string(k));
    }
    return entries;
}

void SearchChain::SelectCompareTo(int index) {
    if (index >= 0 && index <= static_cast<int>(steps_)) {
        selected_ = index;
        followLatest_ = index > 0 && index == static_cast<int>(steps_);
    }
}

void SearchChain::CompareWithLatest() {
    selected_ = static_cast<int>(steps_);
    followLatest_ = true;
}

int SearchChain::Fail(const std::string& text) {
    session_.dialogs().error(text);
    return 0;
}

bool SearchChain::ReadValues(const SearchChoices& c) {
    const TypeChoice& type = SearchTypeRow(c.Type);
    const std::string_view refusal =
        CompareRefusal(c.Type, Search_.Number == 1 ? 0 : Search_.CompareTo);
    if (!refusal.empty()) {
        Fail(std::string(refusal));
        return false;
    }
    if (type.Values != 0) {
        Search_.Value1 = c.Value1;
        Search_.Value2 = c.Value2;
    }
    return true;
}

int SearchChain::CmdSearch(const SearchChoices& c, const PassControl& control) {
    Search_ = {};
    FreeRamInfo(RamInfo_);
    const std::string folder = Folder();
    FolderLock lock(folder, "CMD_CS_SEARCH");
    if (!lock.held()) {
        return Fail(lock.problem());
    }
    const bool startsNew = c.Type == SEARCH_INITIAL_DUMP || (selected_ == 0 && !followLatest_);
    if (!SyncWithFolder(startsNew ? Need::Nothing : Need::Selection, "CMD_CS_SEARCH")) {
        return 0;
    }
    Search_.Size = c.Size;
    Search_.Type = c.Type;
    Search_.CompareTo = static_cast<std::uint32_t>(startsNew ? 0 : selected_);
    Search_.Number = Search_.CompareTo == 0 ? 1 : steps_ + 1;
    if (c.Type == SEARCH_INITIAL_DUMP) {
        Search_.CompareTo = 0;
        Search_.Number = 1;
    } else if (!ReadValues(c)) {
        return 0;
    }
    for (const auto& row : c.Ticked) {
        Search_.ExOptions |= row.Flag;
        SetExValues(&Search_, row.Flag, row.Value1, row.Value2);
    }
    if (Search_.Number > kMaxSteps) {
        return Fail("Holy fuck! 100 searches? If you didn't find the code by now, give it up.");
    }
    const Preset& p = session_.CurrPreset;
    RamInfo_.AccessMode = p.SearchAccess != ACCESS_AUTO
                              ? p.SearchAccess
                              : (p.FullProcess == 1 ? ACCESSMODE_FILE : ACCESSMODE_ARRAY);
    UserDialogs& dialogs = session_.dialogs();
    if (Search_.CompareTo != 0) {
        const std::string path = SearchFileName(folder, Search_.CompareTo);
        if (bits_.File.Matches(path)) {
            RamInfo_.Old = bits_.Header;
            RamInfo_.Results = std::move(bits_.Data);
        } else {
            bits_ = {};  // the step's bits are loaded from its file: not held twice
            if (!LoadSearchFile(dialogs, path, RamInfo_.Old, RamInfo_.Results)) {
                return 0;
            }
        }
        bits_.File = {};
        // Its bits stand for candidates of its own size: other offsets at another size.
        if (RamInfo_.Old.ValueSize != Search_.Size) {
            return Fail("Search " + std::to_string(Search_.CompareTo) + " was made with " +
                        std::to_string(RamInfo_.Old.ValueSize) +
                        "-byte values. Choose that size to compare with it. (CMD_CS_SEARCH)");
        }
    }
    const unsigned number = Search_.Number;
    const std::string partDump = StagedName(DumpFileName(folder, number));
    const std::string partMap = StagedName(MapFileName(folder, number));
    DumpInfo& New = RamInfo_.New;
    New.DumpByteOrder = p.ByteOrder;
    New.ValueSize = Search_.Size;
    bool madeDump = false;
    bool deferred = false;  // the new dump's file is being written beside the pass
    DumpWriteJob writer;
    auto dropParts = [&] {
        writer.stop();
        std::remove(partDump.c_str());
        std::remove(partMap.c_str());
        std::remove(StagedName(SearchFileName(folder, number)).c_str());
    };
    if (p.HookType == HOOK_PROCESS) {
        if (!SetFieldText(New.DumpPath, partDump) || !SetFieldText(New.MapPath, partMap)) {
            return Fail("Dump folder path too long. (CMD_CS_SEARCH)");
        }
        if (p.FullProcess != 1) {
            // A whole process is read back from its file. A new chain compares with no kept
            // dump: its buffer takes the new one, and the spare stays for the next comparison.
            if (Search_.CompareTo == 0 && !kept_.Data.empty()) {
                RamInfo_.NewData = std::move(kept_.Data);
                kept_ = {};
            } else {
                RamInfo_.NewData = std::move(spare_);
            }
            // A later step reads and saves only the pages its candidates are on.
            if (Search_.CompareTo != 0) {
                RamInfo_.Sparse = CandidatePages(RamInfo_.Results.data(), RamInfo_.Results.size(),
                                                 Search_.Size, WindowDumpSize(p));
            }
            // The pass reads the dump from memory: its file is written beside it.
            RamInfo_.DeferWrite = RamInfo_.AccessMode == ACCESSMODE_ARRAY;
        }
        RamInfo_.Cancel = control.cancel;
        // Not synced on the user's wait: the next command makes it durable before a step stands
        // on it, and one lost in a crash is dropped from the chain when the folder is next read.
        RamInfo_.DurableDump = false;
        New.DumpSize = DumpRAM(ram_, session_, RamInfo_, nullptr, control.step);
        deferred = RamInfo_.DeferWrite && New.DumpSize != 0;
        // A dump that could not be saved has been reported: no step can stand on it.
        if (New.DumpSize == 0 ||
            (!deferred && FileLength(partDump) != static_cast<long long>(New.DumpSize))) {
            dropParts();
            KeepBuffers(false, false);
            return 0;
        }
        if (deferred) {
            writer.start(partDump, RamInfo_.NewData.data(), New.DumpSize, RamInfo_.Sparse,
                         RamInfo_.DurableDump, control.cancel);
        }
        madeDump = true;
        // Cancelled while dumping: stop before the previous dump is read and the pass runs.
        if (control.cancel && control.cancel->load()) {
            dropParts();
            KeepBuffers(false, false);
            FreeRamInfo(RamInfo_);
            return 0;
        }
    } else {
        std::string chosen;
        if (!DoFileOpen(dialogs, chosen)) {
            return 0;
        }
        const long long length = FileLength(chosen);
        if (length < 0 || !FileExists(chosen)) {
            return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,1) -- Error %u",
                                  static_cast<unsigned>(errno)));
        }
        if (!SetFieldText(New.DumpPath, partDump) || length > 0xFFFFFFFFll) {
            return Fail("The dump file's path or size is too large. (CMD_CS_SEARCH,1)");
        }
        // The step's dump is a copy in the dump folder, as every step's is: a search file names
        // no file elsewhere.
        std::error_code error;
        std::filesystem::copy_file(chosen, partDump,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error || FileLength(partDump) != length) {
            dropParts();
            return Fail("Unable to copy " + chosen + " to " + partDump + ": " +
                        (error ? error.message() : std::string("its length changed")) +
                        ". (CMD_CS_SEARCH,1)");
        }
        New.DumpSize = static_cast<std::uint32_t>(length);
        madeDump = true;
    }
    const std::uint64_t bitsLength = BitArrayLength(New.DumpSize, Search_.Size);
    if (Search_.CompareTo == 0) {
        try {
            RamInfo_.Results = std::move(bits_.Data);
            bits_.File = {};
            FillAllCandidates(RamInfo_.Results, New.DumpSize, Search_.Size);
        } catch (const std::bad_alloc&) {
            dropParts();
            return Fail(ErrorText(
                "Unable to allocate results memory (CMD_CS_SEARCH, 1) -- Error %u", ENOMEM));
        }
    }
    auto commit = [&] {
        if (writer.running()) {
            const DumpWriteResult w = writer.finish();
            if (!ReportDumpWrite(dialogs, w) ||
                FileLength(partDump) != static_cast<long long>(New.DumpSize)) {
                dropParts();
                return false;
            }
        }
        if (!CommitStep(madeDump ? partDump : std::string(), madeDump ? partMap : std::string())) {
            dropParts();
            return false;
        }
        return true;
    };
    auto counted = [&](std::uint64_t count) {
        if (control.counted) {
            control.counted(count);
        }
    };
    if (Search_.Type == SEARCH_INITIAL_DUMP) {
        counted(New.DumpSize / Search_.Size);
        const bool ok = commit();
        KeepBuffers(ok && madeDump, false);
        if (!ok) {
            return 0;
        }
        counter_ = New.DumpSize / Search_.Size;
        FreeRamInfo(RamInfo_);
        return 1;
    }
    if (Search_.Type == SEARCH_I_FORGOT) {
        if (Search_.CompareTo == 0) {
            commit();
            return Fail(
                "No previous results. You apparently forgot to start a search at all, you fuckin "
                "idiot. Try again.");
        }
        // The kept results, fitted to the new dump; nothing is read beyond the loaded bits.
        RamInfo_.Results.resize(bitsLength, 0);
        New.ResultCount = static_cast<std::uint32_t>(CountBits(RamInfo_.Results));
        counted(New.ResultCount);
        const bool ok = commit();
        if (ok) {
            counter_ = New.ResultCount;
        }
        KeepBuffers(ok && madeDump, false);
        FreeRamInfo(RamInfo_);
        return ok ? 1 : 0;
    }
    const std::string newPath(FieldText(New.DumpPath));
    std::string oldPath;
    if (Search_.CompareTo != 0) {
        std::string problem;
        oldPath = StepFileInFolder(folder, RamInfo_.Old.DumpPath, problem);
        if (oldPath.empty()) {
            dropParts();
            KeepBuffers(false, false);
            return Fail("Search file " + SearchFileName(folder, Search_.CompareTo) +
                        " names no dump in the dump folder: " + problem + ". (CMD_CS_SEARCH)");
        }
    }
    bool oldFromKept = false;
    if (RamInfo_.AccessMode == ACCESSMODE_ARRAY) {
        if (RamInfo_.NewData.empty() && LoadFile(dialogs, RamInfo_.NewData, newPath, 0) == 0) {
            dropParts();
            return 0;
        }
        oldFromKept = Search_.CompareTo != 0 && !kept_.Data.empty() && kept_.File.Matches(oldPath);
        if (oldFromKept) {
            RamInfo_.OldData = std::move(kept_.Data);
        } else if (Search_.CompareTo != 0 && RamInfo_.Sparse) {
            // Only the candidates' pages are read, into the buffer of the kept dump (which is
            // not the one compared with) or into fresh memory that only they touch.
            RamInfo_.OldData = std::move(kept_.Data);
            kept_ = {};
            const int error =
                ReadDumpRuns(oldPath, RamInfo_.Old.DumpSize, *RamInfo_.Sparse, RamInfo_.OldData);
            if (error != 0) {
                dropParts();
                KeepBuffers(false, false);
                return Fail(UnreadableDump(oldPath, OpenErrorText(error)));
            }
        } else if (Search_.CompareTo != 0 && LoadFile(dialogs, RamInfo_.OldData, oldPath, 0) == 0) {
            dropParts();
            return 0;
        }
    } else {
        RamInfo_.NewFile.reset(OpenStreamToRead(newPath));
        if (!RamInfo_.NewFile) {
            dropParts();
            return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,2) -- Error %u",
                                  static_cast<unsigned>(errno)));
        }
        if (Search_.CompareTo != 0) {
            RamInfo_.OldFile.reset(OpenStreamToRead(oldPath));
            if (!RamInfo_.OldFile) {
                dropParts();
                return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,3) -- Error %u",
                                      static_cast<unsigned>(errno)));
            }
        }
    }
    if (RamInfo_.Old.DumpSize != 0 && RamInfo_.Old.DumpSize != New.DumpSize) {
        dropParts();
        KeepBuffers(false, oldFromKept);
        return Fail(
            "RAM dumps don't match in size. Are you trying to compare files of differnet size?");
    }
    // A dump cut short would compare as zeros and make a step of wrong results.
    for (const auto& [path, size] :
         {std::pair{newPath, New.DumpSize}, std::pair{oldPath, RamInfo_.Old.DumpSize}}) {
        if (deferred && path == newPath) {
            continue;  // checked when its write ends
        }
        const long long length = path.empty() ? 0 : FileLength(path);
        if (size != 0 && length < static_cast<long long>(size)) {
            dropParts();
            KeepBuffers(false, oldFromKept);
            return Fail(UnreadableDump(path, length < 0
                                                 ? std::strerror(errno)
                                                 : "it holds " + std::to_string(length) +
                                                       " bytes, not " + std::to_string(size)));
        }
    }
    // Bits of an earlier version's shorter array: the candidates past it are no results.
    RamInfo_.Results.resize(bitsLength, 0);
    New.ResultCount = 0;
    PassFault fault;
    const int passed = CodeSearch(Search_, RamInfo_, p.ByteOrder, control, &fault);
    if (passed != 1) {
        dropParts();  // cancelled or unreadable: the chain stays as it was
        KeepBuffers(false, oldFromKept);
        FreeRamInfo(RamInfo_);
        return passed == 0 ? 0
                           : Fail(UnreadableDump(fault.OldDump ? oldPath : newPath,
                                                 std::strerror(fault.Error)));
    }
    counted(New.ResultCount);
    const bool ok = commit();
    if (ok) {
        counter_ = New.ResultCount;
    }
    KeepBuffers(ok && madeDump, oldFromKept);
    FreeRamInfo(RamInfo_);
    return ok ? 1 : 0;
}

void SearchChain::KeepBuffers(bool committed, bool oldFromKept) {
    bits_.Data = std::move(RamInfo_.Results);
    bits_.Header = RamInfo_.New;
    bits_.File =
        committed ? FileIdentity::Of(SearchFileName(Folder(), Search_.Number)) : FileIdentity{};
    if (RamInfo_.AccessMode != ACCESSMODE_ARRAY) {
        return;
    }
    if (committed && !RamInfo_.NewData.empty()) {
        KeptDump kept{{}, FileIdentity::Of(DumpFileName(Folder(), Search_.Number))};
        if (!kept.File.Path.empty()) {
            kept.Data = std::move(RamInfo_.NewData);
            kept_ = std::move(kept);
        }
        // The dump compared with becomes the buffer the next dump is read into.
        spare_ = std::move(RamInfo_.OldData.empty() ? RamInfo_.NewData : RamInfo_.OldData);
        return;
    }
    if (oldFromKept && kept_.Data.empty()) {
        kept_.Data = std::move(RamInfo_.OldData);
    }
    if (!RamInfo_.NewData.empty()) {
        spare_ = std::move(RamInfo_.NewData);
    }
}

bool SearchChain::SyncWithFolder(Need need, const std::string& where) {
    const std::string folder = Folder();
    const std::string path = folder + kChainFileName;
    ChainRecord record;
    std::string problem;
    ChainRead got = ReadChainFile(path, record, problem);
    if (got == ChainRead::Ok && record.Pending != 0) {
        // The chain file already names this step: only its renames were left to do.
        if (FinishStagedStep(folder, record.Pending, problem)) {
            record.Pending = 0;
            (void)WriteChainFile(path, record);  // if this fails, the next command finishes it
        } else if (!DropNewestStep(record, record.Pending, problem, where)) {
            // A step whose files cannot be put in place is dropped: the chain goes on without it.
            return false;
        }
    }
    if (got == ChainRead::Ok && !DropUnwrittenStep(record, where)) {
        return false;
    }
    // The step this one may stand on is made safe first; the system has usually written its dump
    // by then, so this rarely waits. A new chain stands on none: it leaves the old one.
    if (got == ChainRead::Ok && need != Need::Nothing) {
        SyncNewestDump(folder, record);
    }
    if (got == ChainRead::Ok) {
        problem = CheckStepFiles(folder, record);
        got = problem.empty() ? ChainRead::Ok : ChainRead::Damaged;
    } else if (got == ChainRead::Missing && FolderHasStepFiles(folder)) {
        problem = "it is missing, but the folder holds the files of a chain";
        got = ChainRead::Damaged;
    }
    RemoveLeftovers(folder);
    chainProblem_.clear();
    if (got == ChainRead::Damaged) {
        chainProblem_ = "The search chain file " + path + " cannot be used: " + problem +
                        ". Choose \"New Search\" to start a new chain.";
        if (need != Need::Nothing) {
            Fail("The search chain file " + path + " cannot be used: " + problem +
                 ". Nothing was changed; choose \"New Search\" to start a new chain. (" + where +
                 ")");
            return false;
        }
        record = {};  // starting over: nothing of the damaged chain is used
    } else if (got == ChainRead::Missing) {
        record = {};
    }
    const int wanted = followLatest_ ? static_cast<int>(record.Steps) : selected_;
    const bool gone = need == Need::Selection && wanted > static_cast<int>(record.Steps);
    steps_ = record.Steps;
    stepSizes_ = record.Sizes;
    comparedWith_ = record.Compared;
    if (gone) {
        selected_ = static_cast<int>(steps_);
        followLatest_ = steps_ > 0;
        Fail("Search " + std::to_string(wanted) +
             " is no longer in the chain: another run has changed it. The Compare To list now "
             "shows the chain as it is. (" +
             where + ")");
        return false;
    }
    selected_ = need == Need::Nothing ? selected_ : wanted;
    return true;
}

bool SearchChain::DropNewestStep(ChainRecord& record, unsigned step, const std::string& problem,
                                 const std::string& where) {
    const std::string folder = Folder();
    const std::string path = folder + kChainFileName;
    ChainRecord after = step == 1 ? ChainRecord{} : record;
    after.Steps = step - 1;
    after.Sizes.resize(after.Steps);
    if (after.Compared.size() > after.Steps) {
        after.Compared.resize(after.Steps);
    }
    after.Selected = std::min(after.Selected, static_cast<int>(after.Steps));
    after.Pending = 0;
    if (!WriteChainFile(path, after)) {
        const int error = errno;
        Fail(problem + ", and the search chain file " + path + " cannot be written: " +
             std::strerror(error) + ". Nothing was changed. (" + where + ")");
        return false;
    }
    record = std::move(after);
    RemoveStepFiles(folder, step);
    Fail(problem + ". Step " + std::to_string(step) + " was dropped from the chain. (" + where +
         ")");
    return true;
}

bool SearchChain::DropUnwrittenStep(ChainRecord& record, const std::string& where) {
    // A dump this run wrote whole cannot have been lost to a stop: what changed it since is
    // damage, told when a step reads it.
    const std::string dump = DumpFileName(Folder(), record.Steps);
    const FileIdentity now = FileIdentity::Of(dump);
    if (!madeDump_.Path.empty() && madeDump_.Path == dump && now.Device == madeDump_.Device &&
        now.Inode == madeDump_.Inode) {
        return true;
    }
    const std::string why = UnwrittenNewestDump(Folder(), record);
    return why.empty() ||
           DropNewestStep(record, record.Steps,
                          "Step " + std::to_string(record.Steps) + " cannot be used: " + why +
                              ", as the computer stopped before it was written",
                          where);
}

bool SearchChain::CommitChain(ChainRecord record, const std::string& where) {
    const std::string folder = Folder();
    const std::string path = folder + kChainFileName;
    if (!WriteChainFile(path, record)) {
        const int error = errno;
        Fail("Unable to write the search chain file " + path + ": " + std::strerror(error) +
             " -- Error " + std::to_string(error) + ". The chain was not changed. (" + where + ")");
        return false;
    }
    steps_ = record.Steps;
    selected_ = record.Selected;
    stepSizes_ = std::move(record.Sizes);
    comparedWith_ = std::move(record.Compared);
    followLatest_ = selected_ > 0 && selected_ == static_cast<int>(steps_);
    return true;
}

bool SearchChain::CommitStep(const std::string& partDump, const std::string& partMap) {
    const std::string folder = Folder();
    const unsigned number = Search_.Number;
    DumpInfo header = RamInfo_.New;
    UserDialogs& dialogs = session_.dialogs();
    if (!partDump.empty()) {
        if (FileLength(partMap) < 0) {
            header.HasMap = 0;  // an older step's map would not describe this dump
        }
        (void)SetFieldText(header.DumpPath, DumpFileName(folder, number));
        (void)SetFieldText(header.MapPath, MapFileName(folder, number));
    }
    const std::string search = SearchFileName(folder, number);
    if (SaveSearchFile(dialogs, StagedName(search), header, RamInfo_.Results) == 0) {
        return false;
    }
    // The step is made by the chain file naming it; its files are put in place just after, or
    // by the next command when this run is stopped in between.
    const std::string path = folder + kChainFileName;
    std::vector<std::uint32_t> sizes = stepSizes_;
    sizes.resize(number - 1, Search_.Size);
    sizes.push_back(Search_.Size);
    // What each step compared with stays known only while every step's is.
    std::vector<std::uint32_t> compared = comparedWith_;
    if (compared.size() + 1 < number) {
        compared.clear();
    } else {
        compared.resize(number - 1);
        compared.push_back(Search_.CompareTo);
    }
    ChainRecord record{number, static_cast<int>(number), sizes, number, compared};
    if (!WriteChainFile(path, record)) {
        const int error = errno;
        Fail("Unable to write the search chain file " + path + ": " + std::strerror(error) +
             " -- Error " + std::to_string(error) + ". Step " + std::to_string(number) +
             " was not made. (CMD_CS_SEARCH)");
        return false;
    }
    std::string problem;
    if (!FinishStagedStep(folder, number, problem)) {
        // The chain goes back to the steps it had (none for a first step, whose files replaced
        // the old chain's), so no command stops on the files that would not move.
        ChainRecord before;
        if (number > 1) {
            before = {steps_, selected_, stepSizes_, 0, comparedWith_};
        }
        const bool restored = WriteChainFile(path, before);
        RemoveStepFiles(folder, number);
        Fail(problem + ". Step " + std::to_string(number) + " was not made" +
             (restored ? "; the chain is as it was before it." : ".") + " (CMD_CS_SEARCH)");
        if (restored) {
            steps_ = before.Steps;
            selected_ = before.Selected;
            stepSizes_ = std::move(before.Sizes);
            comparedWith_ = std::move(before.Compared);
            followLatest_ = selected_ > 0 && selected_ == static_cast<int>(steps_);
        }
        return false;
    }
    record.Pending = 0;
    (void)WriteChainFile(path, record);
    (void)SaveRankFile(search, RamInfo_.Results);  // else counted at the first results page
    madeDump_ = partDump.empty() ? FileIdentity{} : FileIdentity::Of(DumpFileName(folder, number));
    RamInfo_.New = header;
    chainProblem_.clear();
    if (number == 1) {
        RemoveStepsFrom(folder, 2);  // the old chain's later steps belong to no chain now
    }
    steps_ = number;
    stepSizes_ = std::move(sizes);
    comparedWith_ = std::move(compared);
    selected_ = static_cast<int>(number);
    followLatest_ = true;
    return true;
}

int SearchChain::CmdDumpOnly(const PassControl& control) {
    FreeRamInfo(RamInfo_);
    std::string path;
    if (!DoFileSave(session_.dialogs(), path)) {
        return 0;
    }
    RemoveDeadTemps(path);
    RemoveDeadTemps(path + ".map");
    RamInfo_.Cancel = control.cancel;
    // A map beside the dump: a whole-process dump cannot be made without one.
    if (!SetFieldText(RamInfo_.New.DumpPath, path) ||
        !SetFieldText(RamInfo_.New.MapPath, path + ".map")) {
        return Fail("The dump file's path is too long. (Dump Only)");
    }
    RamInfo_.New.ValueSize = Search_.Size ? Search_.Size : 1;
    RamInfo_.New.DumpByteOrder = session_.CurrPreset.ByteOrder;
    RamInfo_.New.DumpSize = DumpRAM(ram_, session_, RamInfo_);
    const int ok = RamInfo_.New.DumpSize != 0 ? 1 : 0;
    FreeRamInfo(RamInfo_);
    return ok;
}

int SearchChain::CmdLoadSearch(std::uint32_t size) {
    FreeRamInfo(RamInfo_);
    UserDialogs& dialogs = session_.dialogs();
    std::string path;
    if (!DoFileOpen(dialogs, path)) {
        return 0;
    }
    const std::string folder = Folder();
    FolderLock lock(folder, "Load Search");
    if (!lock.held()) {
        return Fail(lock.problem());
    }
    if (!SyncWithFolder(Need::Nothing, "Load Search")) {
        return 0;
    }
    if (!LoadSearchFile(dialogs, path, RamInfo_.Old, RamInfo_.Results)) {
        return 0;
    }
    // Its dump and map are files of the dump folder, whatever folder its header names.
    const bool hasMap = RamInfo_.Old.HasMap != MAP_NONE;
    std::string problem;
    const std::string loadedDump = StepFileInFolder(folder, RamInfo_.Old.DumpPath, problem);
    const std::string loadedMap =
        hasMap ? StepFileInFolder(folder, RamInfo_.Old.MapPath, problem) : std::string();
    if (loadedDump.empty() || (hasMap && loadedMap.empty())) {
        return Fail("Search file " + path + " names no dump in the dump folder: " + problem +
                    ". The chain was not changed. (Load Search)");
    }
    const std::string dump1 = DumpFileName(folder, 1), map1 = MapFileName(folder, 1);
    // A dump under a later step's name would be overwritten by that step: it becomes step 1's,
    // staged with the search file so that the chain file's rename makes the whole step.
    bool moved = false;
    for (unsigned k = 2; k <= kMaxSteps && !moved; ++k) {
        moved = loadedDump == DumpFileName(folder, k);
    }
    std::string dump = loadedDump, map = loadedMap;
    if (!moved && FileLength(loadedDump) < 0 && FileLength(dump1) >= 0) {
        // A dump taken just before as step 1 stands in for the loaded search's dump when that
        // one is gone.
        dump = dump1;
        map = hasMap ? map1 : std::string();
    }
    auto unstage = [&] {
        std::remove(StagedName(SearchFileName(folder, 1)).c_str());
        if (moved) {
            RenameNoReplace(StagedName(dump1), loadedDump);
            if (hasMap) {
                RenameNoReplace(StagedName(map1), loadedMap);
            }
        }
    };
    if (moved) {
        if (!RenameNoReplace(loadedDump, StagedName(dump1))) {
            const int error = errno;
            return Fail("Unable to move " + loadedDump + " to " + StagedName(dump1) + ": " +
                        std::strerror(error) + ". The chain was not changed. (Load Search)");
        }
        if (hasMap && !RenameNoReplace(loadedMap, StagedName(map1)) && errno != ENOENT) {
            const int error = errno;
            unstage();
            return Fail("Unable to move " + loadedMap + " to " + StagedName(map1) + ": " +
                        std::strerror(error) + ". The chain was not changed. (Load Search)");
        }
        dump = dump1;
        map = hasMap ? map1 : std::string();
    }
    if (!SetFieldText(RamInfo_.Old.DumpPath, dump) || !SetFieldText(RamInfo_.Old.MapPath, map)) {
        unstage();
        return Fail("Dump folder path too long. The chain was not changed. (Load Search)");
    }
    // The loaded bits keep their own length, so the file agrees with its header.
    const std::string search = SearchFileName(folder, 1);
    if (SaveSearchFile(dialogs, StagedName(search), RamInfo_.Old, RamInfo_.Results) == 0) {
        unstage();
        return 0;
    }
    ChainRecord record{1, 1, {RamInfo_.Old.ValueSize}, 1, {0}};
    const std::string chainPath = folder + kChainFileName;
    if (!WriteChainFile(chainPath, record)) {
        const int error = errno;
        unstage();
        return Fail("Unable to write the search chain file " + chainPath + ": " +
                    std::strerror(error) + " -- Error " + std::to_string(error) +
                    ". The chain was not changed. (Load Search)");
    }
    if (!FinishStagedStep(folder, 1, problem)) {
        // Back to the chain as it was, so the load is all or nothing.
        const ChainRecord before{steps_, selected_, stepSizes_, 0, comparedWith_};
        if (WriteChainFile(chainPath, before)) {
            unstage();
            return Fail(problem + ". The chain was not changed. (Load Search)");
        }
        return Fail(problem + ". (Load Search)");  // the next command finishes or drops it
    }
    record.Pending = 0;
    (void)WriteChainFile(chainPath, record);
    chainProblem_.clear();
    Search_.Size = size;
    steps_ = 1;
    stepSizes_ = record.Sizes;
    comparedWith_ = record.Compared;
    selected_ = 1;
    followLatest_ = true;
    counter_ = StepCounter(RamInfo_.Old, RamInfo_.Results);
    FreeRamInfo(RamInfo_);
    return 1;
}

int SearchChain::CmdUndoSearch() {
    const std::string folder = Folder();
    FolderLock lock(folder, "Undo Search");
    if (!lock.held()) {
        return Fail(lock.problem());
    }
    if (!SyncWithFolder(Need::Chain, "Undo Search")) {
        return 0;
    }
    const unsigned n = steps_ + 1;
    Search_.Number = n;
    if (n <= 1) {
        return 0;
    }
    std::uint64_t olderCount = 0;
    if (n > 2 && !SearchFileCount(session_.dialogs(), SearchFileName(folder, n - 2), olderCount)) {
        return 0;
    }
    ChainRecord record{n - 2, static_cast<int>(n - 2), stepSizes_, 0, comparedWith_};
    record.Sizes.resize(n - 2);
    if (record.Compared.size() == stepSizes_.size()) {
        record.Compared.resize(n - 2);
    }
    if (!CommitChain(std::move(record), "Undo Search")) {
        return 0;
    }
    counter_ = olderCount;
    FreeRamInfo(RamInfo_);
    return 1;
}

bool SearchChain::RestoreChain() {
    chainProblem_.clear();
    const std::string folder = Folder();
    const std::string path = folder + kChainFileName;
    ChainRecord record;
    std::string problem;
    ChainRead got = ReadChainFile(path, record, problem);
    // A step left half done is finished, and what killed steps left is removed, here when no
    // command runs; reading alone never waits for the lock, so it never keeps a step from
    // starting.
    if (FolderLock lock(folder, "RestoreChain"); lock.held()) {
        got = ReadChainFile(path, record, problem);
        if (got == ChainRead::Ok && record.Pending != 0 &&
            FinishStagedStep(folder, record.Pending, problem)) {
            record.Pending = 0;
            (void)WriteChainFile(path, record);
        }
        if (got == ChainRead::Ok) {
            (void)DropUnwrittenStep(record, "RestoreChain");
        }
        RemoveLeftovers(folder);
    }
    if (got == ChainRead::Ok) {
        problem = CheckStepFiles(folder, record);
        got = problem.empty() ? ChainRead::Ok : ChainRead::Damaged;
    } else if (got == ChainRead::Missing && FolderHasStepFiles(folder)) {
        problem = "it is missing, but the folder holds the files of a chain";
        got = ChainRead::Damaged;
    }
    if (got != ChainRead::Ok) {
        if (got == ChainRead::Damaged) {
            chainProblem_ = "The search chain file " + path + " cannot be used: " + problem +
                            ". Choose \"New Search\" to start a new chain.";
        }
        steps_ = 0;
        selected_ = 0;
        stepSizes_.clear();
        comparedWith_.clear();
        followLatest_ = false;
        return false;
    }
    steps_ = record.Steps;
    selected_ = record.Selected;
    stepSizes_ = std::move(record.Sizes);
    comparedWith_ = std::move(record.Compared);
    followLatest_ = selected_ > 0 && selected_ == static_cast<int>(steps_);
    // The counter shows the last step's count, as it did when that step ended.
    if (std::uint64_t count = 0;
        steps_ > 0 && SearchFileCount(session_.dialogs(), SearchFileName(folder, steps_), count)) {
        counter_ = count;
    }
    return true;
}
