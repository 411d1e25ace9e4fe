/*
 * Manages the files of each chain step in the dump folder: putting staged ".part" files in place,
 * checking that the steps a chain record lists have sound search files, and removing step files
 * and what interrupted runs left. Every removal here goes through MoveToTrash. CheckStepFiles and
 * UnwrittenNewestDump read only the fixed DumpInfo header of a search file with pread, then close
 * it at once. RemoveLeftovers picks files by name pattern and must run while the folder lock is
 * held.
 */
#include "core/chain/step_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "core/base/fileio.h"
#include "core/base/leftover_temps.h"
#include "core/chain/step_trash.h"
#include "core/results/rank_file.h"
#include "core/search/search_file.h"

namespace {

// Gives the errno text with its number, e.g. ENOENT yields "No such file or directory -- Error 2".
std::string SystemError(int error) {
    return std::string(std::strerror(error)) + " -- Error " + std::to_string(error);
}

}  // namespace

std::string StagedName(const std::string& path) {
    return path + ".part";
}

bool FinishStagedStep(const std::string& folder, unsigned step, std::string& problem) {
    const std::string files[] = {DumpFileName(folder, step), MapFileName(folder, step),
                                 SearchFileName(folder, step)};
    for (const std::string& file : files) {
        // What the name held belongs to no committed step now. Moving it aside first keeps the
        // rename from replacing a file, which makes the filesystem flush the staged one (ext4
        // does, against zero-length files after a crash): a second and more on a large dump.
        if (::access(StagedName(file).c_str(), F_OK) == 0) {
            if (const int error = MoveToTrash(folder, file); error != 0 && error != ENOENT) {
                problem = "Unable to put " + file + " in place: " + SystemError(error);
                return false;
            }
        }
        // ENOENT means the staged file is already in place or was never staged, so a rerun after
        // an interruption passes over it.
        if (::rename(StagedName(file).c_str(), file.c_str()) != 0 && errno != ENOENT) {
            problem = "Unable to put " + file + " in place: " + SystemError(errno);
            return false;
        }
    }
    return true;
}

std::string CheckStepFiles(const std::string& folder, const ChainRecord& record) {
    // Steps count from 1 and Sizes is read at k - 1, so the record needs at least Steps sizes.
    for (unsigned k = 1; k <= record.Steps; ++k) {
        std::string path = SearchFileName(folder, k);
        // A pending step is checked by its staged search file while that exists; once
        // FinishStagedStep has moved it, the committed name is checked.
        if (record.Pending == k && FileLength(StagedName(path)) >= 0) {
            path = StagedName(path);
        }
        // O_NOFOLLOW refuses a symbolic link at the search file's name.
        const int fd = OpenToRead(path, O_NOFOLLOW);
        if (fd < 0) {
            return "the search file of step " + std::to_string(k) + ", " + path + ", " +
                   (errno == ENOENT ? std::string("is missing")
                                    : "cannot be opened: " + OpenErrorText(errno));
        }
        DumpInfo header{};
        const ssize_t got = ::pread(fd, &header, sizeof header, 0);
        ::close(fd);
        // A file shorter than DumpInfo, even by one byte, counts as damaged.
        if (got != static_cast<ssize_t>(sizeof header)) {
            return "the search file of step " + std::to_string(k) + ", " + path +
                   ", is shorter than its header";
        }
        const std::string why = CheckSearchHeader(header);
        if (!why.empty()) {
            return "the search file of step " + std::to_string(k) + ", " + path +
                   ", is damaged: " + why;
        }
        if (header.ValueSize != record.Sizes[k - 1]) {
            return "the search file of step " + std::to_string(k) + ", " + path + ", holds " +
                   std::to_string(header.ValueSize) + "-byte values, the chain file says " +
                   std::to_string(record.Sizes[k - 1]);
        }
    }
    return {};
}

std::string UnwrittenNewestDump(const std::string& folder, const ChainRecord& record) {
    // An empty chain has no dump, and a pending step's dump is still staged, so neither is
    // checked.
    if (record.Steps == 0 || record.Pending != 0) {
        return {};
    }
    const int fd = OpenToRead(SearchFileName(folder, record.Steps), O_NOFOLLOW);
    if (fd < 0) {
        return {};  // CheckStepFiles says what is wrong
    }
    DumpInfo header{};
    const ssize_t got = ::pread(fd, &header, sizeof header, 0);
    ::close(fd);
    const std::string dump = DumpFileName(folder, record.Steps);
    std::string problem;
    // Only the dump a step wrote itself: a loaded search may name another.
    if (got != static_cast<ssize_t>(sizeof header) || !CheckSearchHeader(header).empty() ||
        StepFileInFolder(folder, header.DumpPath, problem) != dump) {
        return {};
    }
    const long long length = FileLength(dump);
    // Other FileLength failures are not reported here.
    if (length < 0 && errno == ENOENT) {
        return "its dump " + dump + " is missing";
    }
    // Only a shorter dump fails: e.g. 4096 bytes where DumpSize is 65536. A longer one passes.
    if (length >= 0 && length < static_cast<long long>(header.DumpSize)) {
        return "its dump " + dump + " holds " + std::to_string(length) + " bytes, not " +
               std::to_string(header.DumpSize);
    }
    return {};
}

void SyncNewestDump(const std::string& folder, const ChainRecord& record) {
    // Sync failures are ignored.
    if (record.Steps != 0) {
        (void)SyncToDisk(DumpFileName(folder, record.Steps));
        (void)SyncToDisk(MapFileName(folder, record.Steps));
    }
}

bool FolderHasStepFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return false;
    }
    // Matches names such as "ram1.bin" or "search123.bin" (one to three digits). Map, rank and
    // ".part" files do not count.
    static const std::regex step(R"((ram|search)[0-9]{1,3}\.bin)");
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        any = any || std::regex_match(entry->d_name, step);
    }
    ::closedir(dir);
    return any;
}

void RemoveStepFiles(const std::string& folder, unsigned step) {
    const std::string search = SearchFileName(folder, step);
    for (const std::string& file :
         {search, DumpFileName(folder, step), MapFileName(folder, step)}) {
        (void)MoveToTrash(folder, StagedName(file));
        (void)MoveToTrash(folder, file);  // a folder of that name stays
    }
    (void)MoveToTrash(folder, RankFileName(search));
}

void RemoveStepsFrom(const std::string& folder, unsigned first) {
    for (unsigned k = first; k <= kMaxChainSteps; ++k) {
        const std::string search = SearchFileName(folder, k);
        const std::string files[] = {search, DumpFileName(folder, k), MapFileName(folder, k),
                                     RankFileName(search)};
        bool any = false;
        for (const std::string& file : files) {
            // A folder at a name returns EISDIR, not ENOENT, so it still counts as present and the
            // walk goes on past it.
            any = MoveToTrash(folder, file) != ENOENT || any;
        }
        if (!any) {
            return;
        }
    }
}

void RemoveLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    static const std::regex staged(R"((ram|search)[0-9]{1,3}\.(bin|map)\.part)");
    static const std::regex temp(
        R"(((ram|search)[0-9]{1,3}\.(bin|map|rank)(\.part)?|trawler-chain\.txt)\.tmp([0-9]+)_[0-9]+)");
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::smatch m;
        // Staged files go unconditionally. Temporary files go only when TempWriterEnded is true
        // for group 5, the number after ".tmp".
        if (std::regex_match(name, staged) ||
            (std::regex_match(name, m, temp) && TempWriterEnded(m[5].str()))) {
            (void)MoveToTrash(folder, folder + name);
        }
    }
    ::closedir(dir);
}
