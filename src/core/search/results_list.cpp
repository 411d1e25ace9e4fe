/*
 * Builds a paged view of a chain's results. LoadResultsList checks each step's search header,
 * opens each step's dump and works out which pages each step off the newest result's path read. It
 * also loads the newest search file's rank and step 1's address map, and replaces the list's state
 * only after all of that succeeds. Page turns result ranks into candidate indices through the
 * rank, then into dump offsets and map addresses, and reads each step's value from its open dump,
 * leaving a hole where that dump skipped the page. The free functions pick a page's first row,
 * explain an empty list after an initial dump, translate offsets and print values by view id.
 */
#include "core/search/results_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/chain/chain_file.h"
#include "core/results/rank_file.h"
#include "core/search/dump_chunks.h"
#include "core/search/search_file.h"
#include "core/search/value_codec.h"

namespace {

// Used on each failure path of LoadResultsList so no descriptor gathered so far stays open; the
// vector is left empty.
void CloseAll(std::vector<int>& fds) {
    for (int fd : fds) {
        ::close(fd);
    }
    fds.clear();
}

// The runs of offsets in both a and b (each sorted and apart).
std::vector<ByteRun> CommonRuns(const std::vector<ByteRun>& a, const std::vector<ByteRun>& b) {
    std::vector<ByteRun> both;
    // Two-pointer intersection: each round keeps the overlap of the current runs, then advances
    // whichever ends first, since it can overlap nothing later in the other list. E.g. a =
    // {[0,10),[20,30)} and b = {[5,25)} give [5,10) and [20,25).
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const std::uint64_t start = std::max(a[i].Start, b[j].Start);
        const std::uint64_t end = std::min(a[i].End, b[j].End);
        if (start < end) {
            both.push_back({start, end});
        }
        (a[i].End < b[j].End ? i : j)++;
    }
    return both;
}

bool HoldsOffset(const std::vector<ByteRun>& runs, std::uint64_t offset) {
    // Binary search for the last run starting at or before offset; the offset is held only if it
    // is also below that run's End, so runs must be sorted and apart.
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), offset,
                         [](std::uint64_t o, const ByteRun& r) { return o < r.Start; });
    return after != runs.begin() && offset < std::prev(after)->End;
}

}  // namespace

// Also run by the destructor and just before LoadResultsList installs a new chain; afterwards
// loaded() is false.
void ResultsList::clear() {
    for (const StepDump& d : dumps_) {
        ::close(d.fd);
    }
    dumps_.clear();
    stepNumbers_.clear();
    if (searchFd_ >= 0) {
        ::close(searchFd_);
        searchFd_ = -1;
    }
    rank_.clear();
    count_ = 0;
    unlisted_ = 0;
    map_.clear();
    mapForm_ = MAP_NONE;
    valueSize_ = 0;
    byteOrder_ = 0;
}

std::uint64_t ResultsList::LoadResultsList(UserDialogs& dialogs, const std::string& dumpFolder,
                                           unsigned steps) {
    if (steps == 0) {
        return 0;
    }
    ChainRecord chain;
    std::string unread;
    (void)ReadChainFile(dumpFolder + kChainFileName, chain, unread);
    const std::vector<std::uint32_t> comparedWith =
        chain.Steps == steps ? chain.Compared : std::vector<std::uint32_t>{};
    // A result of the newest step was a candidate of every step on its way back to step 1, so
    // their dumps read it; a step off that way read only its own compared step's pages.
    const bool known = comparedWith.size() == steps;
    std::vector<bool> onPath(steps + 1, false);
    // Steps 1 and the newest count as on the path even without the chain file, so their dumps show
    // every value.
    onPath[1] = onPath[steps] = true;
    for (unsigned s = steps; known && s != 0; s = comparedWith[s - 1]) {
        onPath[s] = true;  // the chain file keeps each below its step
    }
    std::vector<int> fds;
    std::vector<std::uint64_t> sizes;
    std::vector<unsigned> numbers;
    std::vector<DumpInfo> headers(steps + 1);
    // The newest search file is opened once: its header and bits come from that one file,
    // whatever the path names meanwhile.
    const std::string searchPath = SearchFileName(dumpFolder, steps);
    const int searchFd = OpenSearchFile(dialogs, searchPath);
    if (searchFd < 0) {
        return 0;
    }
    std::uint64_t searchLength = 0;
    if (!LoadSearchHeader(dialogs, searchFd, searchPath, headers[steps], searchLength)) {
        ::close(searchFd);
        return 0;
    }
    // fds[0] is the newest search file; one dump per step follows, newest first, in step with
    // sizes and numbers.
    fds.push_back(searchFd);  // closed with the dumps on failure
    for (unsigned k = 0; k < steps; ++k) {
        const unsigned s = steps - k;
        DumpInfo& header = headers[s];
        // k == 0 is the newest step, whose header was already read through searchFd.
        if (k != 0 && !LoadSearchHeader(dialogs, SearchFileName(dumpFolder, s), header)) {
            CloseAll(fds);
            return 0;
        }
        std::string problem;
        const std::string dumpPath = StepFileInFolder(dumpFolder, header.DumpPath, problem);
        if (dumpPath.empty()) {
            dialogs.error("Search file " + SearchFileName(dumpFolder, s) +
                          " names no dump in the dump folder: " + problem + ". (ShowResPage,1)");
            CloseAll(fds);
            return 0;
        }
        const int fd = OpenToRead(dumpPath, O_NOFOLLOW);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (errno == kNotRegularFile) {
                dialogs.error("Dump file " + dumpPath + " cannot be read: " + OpenErrorText(errno) +
                              ". (ShowResPage,1)");
            } else {
                dialogs.error(ErrorText("Unable to open dump file (ShowResPage,1) -- Error %u",
                                        static_cast<unsigned>(errno)));
            }
            if (fd >= 0) {
                ::close(fd);
            }
            CloseAll(fds);
            return 0;
        }
        fds.push_back(fd);
        sizes.push_back(static_cast<std::uint64_t>(st.st_size));
        numbers.push_back(s);
    }
    // The pages each step off the way read; not knowing which step it compared with, only those
    // every earlier step of its size would have had it read.
    std::vector<std::optional<std::vector<ByteRun>>> read(steps);
    std::map<unsigned, std::vector<ByteRun>> pagesOf;
    for (unsigned k = 0; k < steps; ++k) {
        const unsigned s = steps - k;
        if (onPath[s]) {
            continue;
        }
        std::vector<ByteRun> runs;
        bool first = true;
        // Known: start at the compared step and stop after the first step of the same value size.
        // Unknown: start at step 1 and intersect the pages of every earlier step of that size. j
        // != 0 ends the loop for a step recorded as comparing with none.
        for (unsigned j = known ? comparedWith[s - 1] : 1; j < s && j != 0; ++j) {
            if (headers[j].ValueSize != headers[s].ValueSize) {
                continue;
            }
            // Each step's pages are computed once, against the DumpSize of the first step that
            // asks, and reused for later ones.
            auto at = pagesOf.find(j);
            if (at == pagesOf.end()) {
                DumpInfo header{};
                std::vector<std::uint8_t> bits;
                if (!LoadSearchFile(dialogs, SearchFileName(dumpFolder, j), header, bits)) {
                    CloseAll(fds);
                    return 0;
                }
                at = pagesOf
                         .emplace(j, CandidatePages(bits.data(), bits.size(), header.ValueSize,
                                                    headers[s].DumpSize))
                         .first;
            }
            runs = first ? at->second : CommonRuns(runs, at->second);
            first = false;
            if (known) {
                break;
            }
        }
        // A step with no earlier step of its size keeps an empty run list rather than nullopt, so
        // Page shows each of its values as not read; on-path steps stay nullopt and show all.
        read[k] = std::move(runs);
    }
    const DumpInfo& newest = headers[steps];
    // A result whose offset lies inside the newest dump; its bits are counted (or their counts
    // read from the rank file beside them), not held.
    const std::uint32_t size = newest.ValueSize;
    const std::uint64_t dumpSize = sizes.front();
    BitRank rank;
    // The candidate count rounds up: a 4096-byte dump of 4-byte values gives 1024, a 4097-byte one
    // 1025.
    if (!LoadRank(searchFd, searchPath, searchLength, (dumpSize + size - 1) / size, rank)) {
        dialogs.error(ErrorText("Unable to read file (LoadFile,2) -- Error %u",
                                static_cast<unsigned>(errno)));
        CloseAll(fds);
        return 0;
    }
    // An initial dump keeps a count of 0 beside its full bit array.
    if (newest.ResultCount != 0 && rank.Total() != newest.ResultCount) {
        dialogs.error("Search file " + searchPath + " is damaged: its bit array holds " +
                      std::to_string(rank.Total()) + " results, not " +
                      std::to_string(newest.ResultCount) + ". (LoadSearchFile)");
        CloseAll(fds);
        return 0;
    }
    const DumpInfo& oldest = headers[1];
    std::vector<std::uint8_t> map;
    const std::uint8_t form = oldest.HasMap;
    std::string problem;
    const std::string mapPath = StepFileInFolder(dumpFolder, oldest.MapPath, problem);
    // Without its 12-byte map a chain still shows its results, by dump offset; a damaged map
    // or a missing wide one would pass offsets off as addresses: nothing is shown.
    if (form != MAP_NONE && (mapPath.empty() || LoadDumpMap(dialogs, mapPath, form, map) == 0) &&
        (form == MAP_WIDE || mapPath.empty() || FileExists(mapPath))) {
        if (mapPath.empty()) {
            dialogs.error("Search file " + SearchFileName(dumpFolder, 1) +
                          " names no map in the dump folder: " + problem + ". (ShowResPage,1)");
        }
        CloseAll(fds);
        return 0;
    }
    // Nothing of the previous list changes until every check above has passed; nothing below can
    // fail.
    clear();
    // With the search fd removed, fds[k], sizes[k] and read[k] all describe the same step.
    fds.erase(fds.begin());
    searchFd_ = searchFd;
    for (std::size_t k = 0; k < fds.size(); ++k) {
        dumps_.push_back({fds[k], sizes[k], std::move(read[k])});
    }
    stepNumbers_ = std::move(numbers);
    rank_ = std::move(rank);
    // An initial dump has ResultCount 0, so count_ is 0 and every indexed candidate goes to
    // unlisted_ instead.
    count_ = std::min<std::uint64_t>(rank_.Indexed(), newest.ResultCount);
    unlisted_ = newest.ResultCount == 0 ? rank_.Indexed() : 0;
    map_ = std::move(map);
    mapForm_ = map_.empty() ? std::uint8_t{MAP_NONE} : form;
    valueSize_ = size;
    byteOrder_ = newest.DumpByteOrder;
    return count_;
}

std::vector<ResultsList::Row> ResultsList::Page(std::uint64_t first, std::uint64_t rows) const {
    std::vector<Row> page;
    if (first >= count_) {
        return page;
    }
    // The request is clipped to the list's end: count_ 250, first 200 and rows 100 give 50 rows.
    for (const std::uint64_t candidate : rank_.Select(first, std::min(rows, count_ - first))) {
        Row row;
        // A candidate index times the value size is its dump offset, held in 32 bits.
        row.Offset = static_cast<std::uint32_t>(candidate * valueSize_);
        row.Address = TranslateAddressMap(map_.data(), map_.size(), row.Offset, mapForm_);
        for (const StepDump& d : dumps_) {
            if (d.read && !HoldsOffset(*d.read, row.Offset)) {
                row.Values.emplace_back();  // a hole of that dump, not a value
                continue;
            }
            // The aligned 16 bytes around the value hold every byte any order reads; they lie
            // in the value's page.
            const std::uint64_t base = row.Offset & ~std::uint64_t{7};
            DumpChunks dump = DumpChunks::File(d.fd, d.size);
            row.Values.push_back(
                LoadValue(dump.get(base, 16), row.Offset - base, valueSize_, byteOrder_));
        }
        page.push_back(std::move(row));
    }
    return page;
}

std::string UnlistedNote(const ResultsList& list) {
    // The step named is the newest, first in StepNumbers.
    if (list.MaxResNum() != 0 || list.UnlistedCandidates() == 0 || list.StepNumbers().empty()) {
        return {};
    }
    return "Step " + std::to_string(list.StepNumbers().front()) +
           " only dumped the RAM (Initial Dump or I Forgot): all " +
           std::to_string(list.UnlistedCandidates()) +
           " addresses are still candidates, listed after the next comparison search.";
}

std::optional<std::int64_t> ResPageFirst(std::int64_t first, std::uint64_t MaxResNum,
                                         std::uint64_t rows) {
    if (MaxResNum == 0) {
        return std::nullopt;
    }
    const auto max = static_cast<std::int64_t>(MaxResNum);
    // Past the end the last full page is shown: 250 results, 100 rows and first 300 give 150; 50
    // results give -50, raised to 0 below.
    if (first >= max) {
        first = max - static_cast<std::int64_t>(rows);
    }
    // Below the top, the first page is shown, so the rows and the first result never disagree.
    return first < 0 ? 0 : first;
}

std::uint64_t TranslateAddressMap(const std::uint8_t* map, std::size_t length, std::uint32_t offset,
                                  std::uint8_t form) {
    const std::size_t step = MapEntryLength(form);
    // The first entry whose range holds offset wins; with no map or no such entry the offset is
    // returned as it is. E.g. offset 0x1000, size 0x2000, address 0x80000000 maps 0x1800 to
    // 0x80000800.
    for (std::size_t at = 0; map && at + step <= length; at += step) {
        const WideMapEntry e = MapEntryAt(map + at, form);
        if (e.Offset <= offset && offset - e.Offset < e.Size) {
            const std::uint64_t address = offset - e.Offset + e.Address;
            return form == MAP_WIDE ? address : static_cast<std::uint32_t>(address);
        }
    }
    return offset;
}

std::string FormatResValue(std::uint32_t viewId, std::uint32_t size, std::uint64_t value) {
    char text[400];
    switch (viewId) {
        case IDM_EXPORT_HEX_ALL:
        case IDM_VIEW_HEX:
            // Two digits per byte, zero-padded: size 2 and 0x1F print 001F.
            std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(2 * size),
                          static_cast<unsigned long long>(value));
            break;
        case IDM_VIEW_DEC_UNSIGNED:
        case IDM_EXPORT_DEC_UNSIGNED_ALL:
            std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
            break;
        case IDM_VIEW_DEC_SIGNED:
        case IDM_EXPORT_DEC_SIGNED_ALL:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
            break;
        case IDM_VIEW_FLOAT:
        case IDM_EXPORT_FLOAT_ALL: {
            // Size 4 reads the low 32 bits as a float; any other size reads all 64 bits as a
            // double.
            const double d =
                size == 4
                    ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(value)))
                    : std::bit_cast<double>(value);
            std::snprintf(text, sizeof text, "%f", d);
            break;
        }
        default:
            return {};
    }
    return text;
}

std::string FormatResValue(std::uint32_t viewId, std::uint32_t size,
                           const std::optional<std::uint64_t>& value) {
    return value ? FormatResValue(viewId, size, *value) : kNotReadText;
}
