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

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/search/dump_chunks.h"
#include "core/search/search_file.h"
#include "core/search/value_codec.h"

namespace {

void CloseAll(std::vector<int>& fds) {
    for (int fd : fds) {
        ::close(fd);
    }
    fds.clear();
}

}  // namespace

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
    std::vector<int> fds;
    std::vector<std::uint64_t> sizes;
    std::vector<unsigned> numbers;
    DumpInfo oldest{};
    for (unsigned k = 0; k < steps; ++k) {
        const unsigned s = steps - k;
        DumpInfo header{};
        if (!LoadSearchHeader(dialogs, SearchFileName(dumpFolder, s), header)) {
            CloseAll(fds);
            return 0;
        }
        const int fd = OpenToRead(std::string(FieldText(header.DumpPath)));
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            dialogs.error(ErrorText("Unable to open dump file (ShowResPage,1) -- Error %u",
                                    static_cast<unsigned>(errno)));
            if (fd >= 0) {
                ::close(fd);
            }
            CloseAll(fds);
            return 0;
        }
        fds.push_back(fd);
        sizes.push_back(static_cast<std::uint64_t>(st.st_size));
        numbers.push_back(s);
        oldest = header;
    }
    DumpInfo newest{};
    const std::string searchPath = SearchFileName(dumpFolder, steps);
    if (!LoadSearchHeader(dialogs, searchPath, newest)) {
        CloseAll(fds);
        return 0;
    }
    const int searchFd = OpenToRead(searchPath);
    struct stat searchStat {};
    if (searchFd < 0 || ::fstat(searchFd, &searchStat) != 0) {
        dialogs.error(ErrorText("Unable to open file (LoadFile,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        if (searchFd >= 0) {
            ::close(searchFd);
        }
        CloseAll(fds);
        return 0;
    }
    fds.push_back(searchFd);  // closed with the dumps on failure
    // A result whose offset lies inside the newest dump; its bits are counted, not held.
    const std::uint32_t size = newest.ValueSize;
    const std::uint64_t dumpSize = sizes.front();
    const std::uint64_t bitBytes =
        static_cast<std::uint64_t>(searchStat.st_size) - sizeof(DumpInfo);
    BitRank rank;
    if (!rank.Build(searchFd, sizeof(DumpInfo), bitBytes, (dumpSize + size - 1) / size)) {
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
    std::vector<std::uint8_t> map;
    const std::uint8_t form = oldest.HasMap;
    const std::string mapPath(FieldText(oldest.MapPath));
    // Without its 12-byte map a chain still shows its results, by dump offset; a damaged map
    // or a missing wide one would pass offsets off as addresses: nothing is shown.
    if (form != MAP_NONE && LoadDumpMap(dialogs, mapPath, form, map) == 0 &&
        (form == MAP_WIDE || FileExists(mapPath))) {
        CloseAll(fds);
        return 0;
    }
    clear();
    fds.pop_back();
    searchFd_ = searchFd;
    for (std::size_t k = 0; k < fds.size(); ++k) {
        dumps_.push_back({fds[k], sizes[k]});
    }
    stepNumbers_ = std::move(numbers);
    rank_ = std::move(rank);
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
    for (const std::uint64_t candidate : rank_.Select(first, std::min(rows, count_ - first))) {
        Row row;
        row.Offset = static_cast<std::uint32_t>(candidate * valueSize_);
        row.Address = TranslateAddressMap(map_.data(), map_.size(), row.Offset, mapForm_);
        for (const StepDump& d : dumps_) {
            // The aligned 16 bytes around the value hold every byte any order reads.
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
    if (first >= max) {
        first = max - static_cast<std::int64_t>(rows);
    }
    // Below the top, the first page is shown, so the rows and the first result never disagree.
    return first < 0 ? 0 : first;
}

std::uint64_t TranslateAddressMap(const std::uint8_t* map, std::size_t length, std::uint32_t offset,
                                  std::uint8_t form) {
    const std::size_t step = MapEntryLength(form);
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
