#include "core/search/results_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    offsets_ = {};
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
        const int fd =
            ::open(std::string(FieldText(header.DumpPath)).c_str(), O_RDONLY | O_CLOEXEC);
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
    std::vector<std::uint8_t> bits;
    if (!LoadSearchFile(dialogs, SearchFileName(dumpFolder, steps), newest, bits)) {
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
    // The offsets of the results: at most ResultCount, and only where a bit says so.
    std::vector<std::uint32_t> offsets;
    const std::uint32_t size = newest.ValueSize;
    const std::uint64_t dumpSize = sizes.front();
    try {
        offsets.reserve(newest.ResultCount);
    } catch (const std::bad_alloc&) {
        dialogs.error(ErrorText(
            "Unable to allocate results list memory (ShowResPage, 1) -- Error %u", ENOMEM));
        CloseAll(fds);
        return 0;
    }
    for (std::uint64_t i = 0; i < bits.size() * 8 && offsets.size() < newest.ResultCount; ++i) {
        if (bits[i / 8] == 0 && i % 8 == 0) {
            i += 7;
            continue;
        }
        if ((bits[i / 8] >> (i % 8)) & 1) {
            const std::uint64_t offset = i * size;
            if (offset >= dumpSize) {
                break;
            }
            offsets.push_back(static_cast<std::uint32_t>(offset));
        }
    }
    clear();
    for (std::size_t k = 0; k < fds.size(); ++k) {
        dumps_.push_back({fds[k], sizes[k]});
    }
    stepNumbers_ = std::move(numbers);
    offsets_ = std::move(offsets);
    map_ = std::move(map);
    mapForm_ = map_.empty() ? std::uint8_t{MAP_NONE} : form;
    valueSize_ = size;
    byteOrder_ = newest.DumpByteOrder;
    return offsets_.size();
}

std::vector<ResultsList::Row> ResultsList::Page(std::uint64_t first, std::uint64_t rows) const {
    std::vector<Row> page;
    for (std::uint64_t r = first; r < offsets_.size() && r < first + rows; ++r) {
        Row row;
        row.Offset = offsets_[r];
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

std::string ResFmtString(std::uint32_t viewId, std::uint32_t size) {
    switch (viewId) {
        case IDM_EXPORT_HEX_ALL:
        case IDM_VIEW_HEX:
            return "%0" + std::to_string(2 * size) + "llX";
        case IDM_VIEW_DEC_UNSIGNED:
        case IDM_EXPORT_DEC_UNSIGNED_ALL:
            return "%llu";
        case IDM_VIEW_DEC_SIGNED:
        case IDM_EXPORT_DEC_SIGNED_ALL:
            return "%lld";
        case IDM_VIEW_FLOAT:
        case IDM_EXPORT_FLOAT_ALL:
            return "%f";
        default:
            return {};
    }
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
