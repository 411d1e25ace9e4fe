#include "core/search/search_file.h"

#include <bit>
#include <cstring>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/popcount.h"
#include "core/search/pass.h"

namespace {

constexpr std::size_t kHeader = sizeof(DumpInfo);

bool Terminated(const char (&field)[260]) {
    return FieldText(field).size() < sizeof field;
}

void Refuse(UserDialogs& dialogs, const std::string& path, const std::string& why) {
    dialogs.error("Search file " + path + " is damaged: " + why + ". (LoadSearchFile)");
}

}  // namespace

std::string SearchFileName(const std::string& dumpFolder, unsigned step) {
    return dumpFolder + "search" + std::to_string(step) + ".bin";
}

std::string DumpFileName(const std::string& dumpFolder, unsigned step) {
    return dumpFolder + "ram" + std::to_string(step) + ".bin";
}

std::string MapFileName(const std::string& dumpFolder, unsigned step) {
    return dumpFolder + "ram" + std::to_string(step) + ".map";
}

std::size_t SaveSearchFile(UserDialogs& dialogs, const std::string& path, const DumpInfo& header,
                           const std::vector<std::uint8_t>& bits) {
    // An empty bit array still makes a whole file: the header alone.
    const std::size_t saved = SaveFile(dialogs, bits.data(), bits.size(), path, kHeader, &header);
    return bits.empty() ? (FileLength(path) == static_cast<long long>(kHeader) ? 1 : 0) : saved;
}

std::string CheckSearchHeader(const DumpInfo& h) {
    if (!Terminated(h.DumpPath) || !Terminated(h.MapPath)) {
        return "a path has no end";
    }
    if (h.ValueSize != 1 && h.ValueSize != 2 && h.ValueSize != 4 && h.ValueSize != 8) {
        return "value size " + std::to_string(h.ValueSize) + " is not 1, 2, 4 or 8";
    }
    if (h.HasMap > MAP_WIDE) {
        return "map form " + std::to_string(h.HasMap) + " is not 0, 1 or 2";
    }
    if (h.DumpByteOrder > 2) {
        return "byte order " + std::to_string(h.DumpByteOrder) + " is not 0, 1 or 2";
    }
    if (h.ResultCount > h.DumpSize / h.ValueSize) {
        return "it counts more results than its dump has values";
    }
    return {};
}

int LoadSearchHeader(UserDialogs& dialogs, const std::string& path, DumpInfo& header) {
    const long long length = RegularFileLength(path);
    if (length < 0 && errno == kNotRegularFile) {
        Refuse(dialogs, path, OpenErrorText(errno));
        return 0;
    }
    if (length < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (length < static_cast<long long>(kHeader)) {
        Refuse(dialogs, path, "it is shorter than its header");
        return 0;
    }
    DumpInfo loaded{};
    if (LoadStruct(dialogs, &loaded, kHeader, path) == 0) {
        return 0;
    }
    std::string why = CheckSearchHeader(loaded);
    const std::uint64_t expected = kHeader + BitArrayLength(loaded.DumpSize, loaded.ValueSize);
    const std::uint64_t earlier = kHeader + ShortBitArrayLength(loaded.DumpSize, loaded.ValueSize);
    if (why.empty() && static_cast<std::uint64_t>(length) != expected &&
        static_cast<std::uint64_t>(length) != earlier) {
        why = "it is " + std::to_string(length) + " bytes long, not " + std::to_string(expected);
    }
    if (!why.empty()) {
        Refuse(dialogs, path, why);
        return 0;
    }
    header = loaded;
    return 1;
}

int LoadSearchFile(UserDialogs& dialogs, const std::string& path, DumpInfo& header,
                   std::vector<std::uint8_t>& bits) {
    DumpInfo loaded{};
    if (!LoadSearchHeader(dialogs, path, loaded)) {
        return 0;
    }
    std::vector<std::uint8_t> data;
    const std::uint64_t full = BitArrayLength(loaded.DumpSize, loaded.ValueSize);
    const std::uint64_t earlier = ShortBitArrayLength(loaded.DumpSize, loaded.ValueSize);
    if (full > 0 && LoadFile(dialogs, data, path, kHeader) == 0 &&
        (earlier != 0 || FileLength(path) != static_cast<long long>(kHeader))) {
        return 0;  // after its message
    }
    if (data.size() != full && data.size() != earlier) {
        Refuse(dialogs, path, "it changed while it was read");
        return 0;
    }
    const std::uint64_t count = CountSetBits(data.data(), data.size());
    // An initial dump keeps a count of 0 beside its full bit array.
    if (loaded.ResultCount != 0 && count != loaded.ResultCount) {
        Refuse(dialogs, path,
               "its bit array holds " + std::to_string(count) + " results, not " +
                   std::to_string(loaded.ResultCount));
        return 0;
    }
    header = loaded;
    bits = std::move(data);
    return 1;
}
