// Search files and map files in both forms: any bytes are loaded or refused, and a loaded chain's
// pages read nothing beyond a buffer. The input is a search file followed by the map of its dump.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/platform/scripted_dialogs.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "fuzz_input_file.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/trawler-fuzz-chain-XXXXXX";
        if (!::mkdtemp(name)) {
            std::abort();
        }
        return std::string(name) + "/";
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = sizeof(DumpInfo);
    const std::string& folder = Folder();
    if (size < 12) {
        return 0;
    }
    std::vector<std::uint8_t> file;
    std::size_t mapStart = 0;
    if (data[0] & 1) {
        // Raw: the bytes are the file. Terminated paths are pointed at files of ours; others
        // must be refused untouched.
        file.assign(data + 1, data + size);
        if (file.size() >= kHeader && std::memchr(file.data(), 0, 260) &&
            std::memchr(file.data() + 260, 0, 260)) {
            std::memset(file.data(), 0, 520);
            std::snprintf(reinterpret_cast<char*>(file.data()), 260, "%sram1.bin", folder.c_str());
            std::snprintf(reinterpret_cast<char*>(file.data()) + 260, 260, "%sram1.map",
                          folder.c_str());
        }
        mapStart = size;
    } else {
        // Built: a plausible header from the first bytes, then bits, then the map.
        DumpInfo h{};
        std::snprintf(h.DumpPath, sizeof h.DumpPath, "%sram1.bin", folder.c_str());
        std::snprintf(h.MapPath, sizeof h.MapPath, "%sram1.map", folder.c_str());
        h.HasMap = (data[1] & 1) == 0 ? MAP_NONE : (data[10] & 1) != 0 ? MAP_WIDE : MAP_NARROW;
        h.ValueSize = 1u << (data[1] >> 1 & 3);
        h.DumpByteOrder = data[2] % 4;
        h.DumpSize = (data[3] | data[4] << 8) % 4096;
        h.ResultCount = (data[5] | data[6] << 8) % 8192;
        const std::size_t bits = h.DumpSize / h.ValueSize / 8 + (data[7] % 3) - 1;
        file.resize(kHeader);
        std::memcpy(file.data(), &h, kHeader);
        const std::size_t take = std::min(bits, size - 12);
        file.insert(file.end(), data + 12, data + 12 + take);
        mapStart = 12 + take;
    }
    Write(SearchFileName(folder, 1), file.data(), file.size());
    Write(MapFileName(folder, 1), data + mapStart, size - mapStart);
    // A dump of some length the header may or may not agree with.
    const std::vector<std::uint8_t> dump(data[8] * 17u + data[9], 0x5A);
    Write(DumpFileName(folder, 1), dump.data(), dump.size());

    ScriptedDialogs dialogs;
    ResultsList list;
    if (list.LoadResultsList(dialogs, folder, 1) > 0) {
        for (const auto& row : list.Page(0, 64)) {
            if (row.Values.size() != 1) {
                std::abort();
            }
        }
    }
    // Both map forms read any bytes without leaving them.
    const std::vector<std::uint8_t> map(data + mapStart, data + size);
    const auto offset = static_cast<std::uint32_t>(size);
    std::uint64_t sum = TranslateAddressMap(map.data(), map.size(), offset, MAP_NARROW) +
                        TranslateAddressMap(map.data(), map.size(), offset, MAP_WIDE);
    if (CheckMap(map.data(), map.size(), MAP_WIDE).empty()) {
        sum += MapEntries(map.data(), map.size(), MAP_WIDE).size();
    }
    return sum == 1 ? 0 : 0;
}
