/*
 * Identifies files by device, inode, size and nanosecond change time, so a kept buffer is reused
 * only while its file is unchanged, and reads chosen byte runs of a dump into a buffer at their
 * own offsets.
 */
#include "core/chain/kept_buffers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "core/base/fileio.h"
#include "core/chain/step_files.h"

FileIdentity FileIdentity::Of(const std::string& path) {
    struct stat st {};
    // A failed stat, or a staged copy lying beside the path, gives an empty identity, which never
    // matches.
    if (::stat(path.c_str(), &st) != 0 || FileLength(StagedName(path)) >= 0) {
        return {};
    }
    // Seconds and nanoseconds become one nanosecond count: 5 s and 7 ns give 5000000007.
    return {path, st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size),
            static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                static_cast<std::uint64_t>(st.st_mtim.tv_nsec)};
}

bool FileIdentity::Matches(const std::string& path) const {
    // Stats the file again, so a file replaced under the same name, or changed since, fails the
    // match.
    const FileIdentity now = Of(path);
    return !Path.empty() && Path == path && now.Device == Device && now.Inode == Inode &&
           now.Size == Size && now.Modified == Modified;
}

int ReadDumpRuns(const std::string& path, std::uint64_t size, const std::vector<ByteRun>& runs,
                 DumpBuffer& buffer) {
    const int fd = OpenToRead(path);
    if (fd < 0) {
        return errno;
    }
    // A large enough buffer is reused without clearing, so bytes outside the runs keep their old
    // contents; otherwise the old memory is released before the new allocation.
    if (buffer.size() < size) {
        try {
            buffer = {};
            buffer.resize(size);
            UseHugePages(buffer, false);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return ENOMEM;
        }
    }
    int error = 0;
    for (const ByteRun& run : runs) {
        // Runs are clipped to the buffer, so a run that starts past its end reads nothing.
        const std::uint64_t end = std::min<std::uint64_t>(run.End, buffer.size());
        for (std::uint64_t at = run.Start; at < end && error == 0;) {
            const ssize_t n = ::pread(fd, buffer.data() + at, end - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = errno;
            } else if (n == 0) {
                std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                          buffer.begin() + static_cast<std::ptrdiff_t>(end), 0);
                at = end;
            } else {
                at += static_cast<std::uint64_t>(n);
            }
        }
    }
    ::close(fd);
    // After a failed read, every later run is skipped, and the first error is returned.
    return error;
}
