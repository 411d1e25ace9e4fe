/*
 * Keeps a side file of per-block set-bit counts for a search file, so its bits need not be counted
 * again. IdentityOf stamps a RankFileHeader with the search file's device, inode, size,
 * modification and change times, and an FNV-1a hash of its DumpInfo header. A rank file is
 * accepted only when those fields match, its length and block count fit the search file, and a
 * checksum over the header and counts holds. SaveRankFile writes the counts right after a search
 * file is written. LoadRank adopts them, or counts the bits with BitRank::Build and saves the
 * result. SearchFileCount uses LoadRank to report a step's count.
 */
#include "core/results/rank_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "core/base/fileio.h"
#include "core/hook/dump.h"
#include "core/search/search_file.h"

namespace {

constexpr char kMagic[8] = {'T', 'R', 'W', 'R', 'A', 'N', 'K', '1'};
// The bit array starts right after the search file's DumpInfo header.
constexpr std::uint64_t kSearchHeader = sizeof(DumpInfo);

// 64-bit FNV-1a with its standard offset basis and prime. Passing an earlier result as hash chains
// several buffers into one sum, as SumOf does.
std::uint64_t Fnv1a(const void* data, std::size_t length,
                    std::uint64_t hash = 0xcbf29ce484222325ull) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

// pread may return fewer bytes than asked for, so this loops. EINTR is retried, while end of file
// or any other error gives false, possibly with data partly filled.
bool ReadAll(int fd, void* data, std::size_t length, std::uint64_t offset) {
    auto* out = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        out += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// What tells the open search file from any other: the record's identity fields, filled in.
bool IdentityOf(int fd, RankFileHeader& h) {
    struct stat st {};
    DumpInfo header{};
    if (::fstat(fd, &st) != 0 || !ReadAll(fd, &header, sizeof header, 0)) {
        return false;
    }
    // Only identity fields are set here; Blocks, Total and Sum are filled in by WriteRankFile.
    std::memcpy(h.Magic, kMagic, sizeof kMagic);
    h.Device = st.st_dev;
    h.Inode = st.st_ino;
    h.Size = static_cast<std::uint64_t>(st.st_size);
    // Times are kept in nanoseconds, so a rewrite within the same second still changes the
    // identity.
    h.Modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                 static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    h.Changed = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
    h.HeaderSum = Fnv1a(&header, sizeof header);
    h.Block = BitRank::kBlock;
    return true;
}

// Of every field before Sum, and the counts.
std::uint64_t SumOf(const RankFileHeader& h, const std::vector<std::uint64_t>& before) {
    return Fnv1a(before.data(), before.size() * sizeof before[0],
                 Fnv1a(&h, offsetof(RankFileHeader, Sum)));
}

bool WriteRankFile(const std::string& searchPath, RankFileHeader h,
                   const std::vector<std::uint64_t>& before, std::uint64_t total) {
    // Blocks and Total are set before Sum, because SumOf covers every field in front of Sum.
    h.Blocks = before.size();
    h.Total = total;
    h.Sum = SumOf(h, before);
    AtomicFile file;
    // A count lost in a crash is only counted again: not worth a flush to disk.
    return file.open(RankFileName(searchPath)) && file.write(&h, sizeof h) &&
           file.write(before.data(), before.size() * sizeof before[0]) && file.commit(false);
}

// The counts the rank file keeps for the search file whose identity is want, if it has them.
bool ReadRankFile(const std::string& searchPath, const RankFileHeader& want,
                  std::vector<std::uint64_t>& before, std::uint64_t& total) {
    // Rounded up, so a partial last block gets its own count. want.Size is at least kSearchHeader
    // here, since LoadRank rejects shorter files and passes only an identity whose Size equals
    // length.
    const std::uint64_t blocks =
        (want.Size - kSearchHeader + BitRank::kBlock - 1) / BitRank::kBlock;
    const int fd = OpenToRead(RankFileName(searchPath), O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    RankFileHeader h{};
    // The length check comes first, so a truncated or padded rank file is rejected before anything
    // is read from it.
    bool ok = ::fstat(fd, &st) == 0 &&
              static_cast<std::uint64_t>(st.st_size) == sizeof h + blocks * 8 &&
              ReadAll(fd, &h, sizeof h, 0) && std::memcmp(h.Magic, want.Magic, 8) == 0 &&
              h.Device == want.Device && h.Inode == want.Inode && h.Size == want.Size &&
              h.Modified == want.Modified && h.Changed == want.Changed &&
              h.HeaderSum == want.HeaderSum && h.Block == want.Block && h.Blocks == blocks;
    if (ok) {
        before.resize(blocks);
        // total is set even when the checksum fails, but callers use it only when true is
        // returned.
        ok = ReadAll(fd, before.data(), blocks * 8, sizeof h) && SumOf(h, before) == h.Sum;
        total = h.Total;
    }
    ::close(fd);
    return ok;
}

}  // namespace

// Only a trailing ".bin" is stripped, so "dir/search3" becomes "dir/search3.rank" and
// "dir/search3.bin" becomes the same name.
std::string RankFileName(const std::string& searchPath) {
    constexpr std::string_view kBin = ".bin";
    const bool bin = searchPath.size() >= kBin.size() &&
                     searchPath.compare(searchPath.size() - kBin.size(), kBin.size(), kBin) == 0;
    return (bin ? searchPath.substr(0, searchPath.size() - kBin.size()) : searchPath) + ".rank";
}

bool SaveRankFile(const std::string& searchPath, const std::vector<std::uint8_t>& bits) {
    // The search file is opened again so that its identity is taken as it is on disk now, after
    // writing.
    const int fd = OpenToRead(searchPath, O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    RankFileHeader h{};
    // The size check confirms that bits is exactly what follows the header in that file.
    const bool same = IdentityOf(fd, h) && h.Size == kSearchHeader + bits.size();
    ::close(fd);
    if (!same) {
        return false;
    }
    std::uint64_t total = 0;
    const std::vector<std::uint64_t> before = BitRank::CountBlocks(bits.data(), bits.size(), total);
    return WriteRankFile(searchPath, h, before, total);
}

// The order is: take the identity, try the saved counts with Adopt, and fall back to counting with
// Build, saving only when the identity could be taken.
bool LoadRank(int fd, const std::string& searchPath, std::uint64_t length, std::uint64_t limit,
              BitRank& rank) {
    RankFileHeader h{};
    if (length < kSearchHeader) {
        // EINVAL is set so the caller's message has an error code for a file shorter than its
        // header.
        errno = EINVAL;
        return false;
    }
    if (IdentityOf(fd, h) && h.Size == length) {
        std::vector<std::uint64_t> before;
        std::uint64_t total = 0;
        if (ReadRankFile(searchPath, h, before, total) &&
            rank.Adopt(fd, kSearchHeader, length - kSearchHeader, limit, std::move(before),
                       total)) {
            return true;
        }
    }
    if (!rank.Build(fd, kSearchHeader, length - kSearchHeader, limit)) {
        return false;
    }
    // h starts zeroed and length is at least sizeof(DumpInfo), so h.Size equals length only when
    // IdentityOf succeeded. A failed write is ignored, which only means the next load counts
    // again.
    if (h.Size == length) {
        (void)WriteRankFile(searchPath, h, rank.Before(), rank.Total());
    }
    return true;
}

bool SearchFileCount(UserDialogs& dialogs, const std::string& searchPath, std::uint64_t& count) {
    const int fd = OpenSearchFile(dialogs, searchPath);
    if (fd < 0) {
        return false;
    }
    DumpInfo header{};
    std::uint64_t length = 0;
    BitRank rank;
    bool ok = LoadSearchHeader(dialogs, fd, searchPath, header, length) != 0;
    if (ok && header.ResultCount == 0) {
        // The limit of (length - header) * 8 covers every bit in the file.
        ok = LoadRank(fd, searchPath, length, (length - kSearchHeader) * 8, rank);
        if (!ok) {
            // errno here comes from whichever read or count inside LoadRank failed.
            dialogs.error(ErrorText("Unable to read file (LoadFile,2) -- Error %u",
                                    static_cast<unsigned>(errno)));
        }
    }
    ::close(fd);
    if (ok) {
        // A non-zero header count is used as it is; 0 means every candidate was kept, so the set
        // bits are counted instead.
        count = header.ResultCount != 0 ? header.ResultCount : rank.Total();
    }
    return ok;
}
