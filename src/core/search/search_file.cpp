/*
 * Names, writes and checks the per-step files of a dump folder, where a search file is a raw
 * DumpInfo header followed directly by the results bit array. OpenSearchFile and the descriptor
 * form of LoadSearchHeader check that the file is regular, that its header passes
 * CheckSearchHeader and that its length fits the current or earlier bit-array length.
 * LoadSearchFile then reads the whole bit array and checks its count against the header. Each
 * loader reports its own failure through the dialogs and sets its outputs only on success.
 */
#include "core/search/search_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/popcount.h"
#include "core/search/pass.h"

namespace {

// Every length check below adds this size, since the bits start right after the header.
constexpr std::size_t kHeader = sizeof(DumpInfo);

// The field has an end when its text is shorter than its 260 bytes, which leaves room for a NUL.
bool Terminated(const char (&field)[260]) {
    return FieldText(field).size() < sizeof field;
}

void Refuse(UserDialogs& dialogs, const std::string& path, const std::string& why) {
    dialogs.error("Search file " + path + " is damaged: " + why + ". (LoadSearchFile)");
}

}  // namespace

// dumpFolder is joined as given, so it needs a trailing separator: "dumps/" and step 3 give
// "dumps/search3.bin".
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
    // For an empty array success is judged by the file holding exactly the header, not by
    // SaveFile's count.
    return bits.empty() ? (FileLength(path) == static_cast<long long>(kHeader) ? 1 : 0) : saved;
}

std::string CheckSearchHeader(const DumpInfo& h) {
    if (!Terminated(h.DumpPath) || !Terminated(h.MapPath)) {
        return "a path has no end";
    }
    // The size is checked before it divides DumpSize below, so 0 never reaches the division.
    if (h.ValueSize != 1 && h.ValueSize != 2 && h.ValueSize != 4 && h.ValueSize != 8) {
        return "value size " + std::to_string(h.ValueSize) + " is not 1, 2, 4 or 8";
    }
    if (h.HasMap > MAP_WIDE) {
        return "map form " + std::to_string(h.HasMap) + " is not 0, 1 or 2";
    }
    if (h.DumpByteOrder > 2) {
        return "byte order " + std::to_string(h.DumpByteOrder) + " is not 0, 1 or 2";
    }
    // E.g. a 1000-byte dump of 4-byte values allows at most 250 results.
    if (h.ResultCount > h.DumpSize / h.ValueSize) {
        return "it counts more results than its dump has values";
    }
    return {};
}

std::string StepFileInFolder(const std::string& dumpFolder, const char (&field)[260],
                             std::string& problem) {
    const std::string_view path = FieldText(field);
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name.empty() || name == "." || name == "..") {
        problem = "it names no file (\"" + std::string(path) + "\")";
        return {};
    }
    return dumpFolder + name;
}

int OpenSearchFile(UserDialogs& dialogs, const std::string& path) {
    const int fd = OpenToRead(path);
    if (fd < 0 && errno == kNotRegularFile) {
        Refuse(dialogs, path, OpenErrorText(errno));
    } else if (fd < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
    }
    return fd;
}

int LoadSearchHeader(UserDialogs& dialogs, int fd, const std::string& path, DumpInfo& header,
                     std::uint64_t& length) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (!S_ISREG(st.st_mode)) {
        Refuse(dialogs, path, "it is no file");
        return 0;
    }
    DumpInfo loaded{};
    const ssize_t got = ::pread(fd, &loaded, kHeader, 0);
    if (got < 0) {
        dialogs.error(ErrorText("Unable to read file (LoadStruct,2) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (static_cast<std::size_t>(got) < kHeader ||
        static_cast<std::uint64_t>(st.st_size) < kHeader) {
        Refuse(dialogs, path, "it is shorter than its header");
        return 0;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::string why = CheckSearchHeader(loaded);
    const std::uint64_t expected = kHeader + BitArrayLength(loaded.DumpSize, loaded.ValueSize);
    const std::uint64_t earlier = kHeader + ShortBitArrayLength(loaded.DumpSize, loaded.ValueSize);
    // The length is checked only for a valid header, whose fields it uses. A 1000-byte dump of
    // 4-byte values has 250 candidates: 32 bytes of bits now, 31 in earlier files; any other
    // length is refused.
    if (why.empty() && size != expected && size != earlier) {
        why = "it is " + std::to_string(size) + " bytes long, not " + std::to_string(expected);
    }
    if (!why.empty()) {
        Refuse(dialogs, path, why);
        return 0;
    }
    // Outputs are set only here, so a failed call leaves the caller's values as they were.
    header = loaded;
    length = size;
    return 1;
}

int LoadSearchHeader(UserDialogs& dialogs, const std::string& path, DumpInfo& header) {
    const int fd = OpenSearchFile(dialogs, path);
    if (fd < 0) {
        return 0;
    }
    std::uint64_t length = 0;
    const int ok = LoadSearchHeader(dialogs, fd, path, header, length);
    ::close(fd);
    return ok;
}

int LoadSearchFile(UserDialogs& dialogs, const std::string& path, DumpInfo& header,
                   std::vector<std::uint8_t>& bits) {
    const int fd = OpenSearchFile(dialogs, path);
    if (fd < 0) {
        return 0;
    }
    DumpInfo loaded{};
    std::uint64_t length = 0;
    if (!LoadSearchHeader(dialogs, fd, path, loaded, length)) {
        ::close(fd);
        return 0;
    }
    std::vector<std::uint8_t> data;
    try {
        // length passed the header check, so it is at least kHeader and this cannot wrap.
        data.resize(length - kHeader);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        dialogs.error(ErrorText("Unable to allocate memory (LoadFile,1) -- Error %u", ENOMEM));
        return 0;
    }
    std::size_t at = 0;
    // pread may return fewer bytes, so the loop resumes where it stopped and retries on EINTR; a 0
    // read before the end means the file shrank after fstat.
    while (at < data.size()) {
        const ssize_t n =
            ::pread(fd, data.data() + at, data.size() - at, static_cast<off_t>(kHeader + at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            ::close(fd);
            if (error != 0) {
                dialogs.error(ErrorText("Unable to read file (LoadFile,2) -- Error %u",
                                        static_cast<unsigned>(error)));
            } else {
                Refuse(dialogs, path, "it changed while it was read");
            }
            return 0;
        }
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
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
