/*
 * File helpers for the core. Whole-file and record saves go through AtomicFile, which writes a
 * uniquely named temporary beside the target. It renames that file over the target only after a
 * close and an optional fsync, so readers see the old file or the complete new one. Reads go
 * through OpenToRead, which refuses directories and anything not a regular file, and loads fill
 * fresh buffers that reach the caller only on full success. Failures go to UserDialogs as
 * errno-based text, or come back as errno where no dialogs are passed.
 */
#include "core/base/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>
#include <string_view>

namespace {

// SaveFile passes header and data, and SaveStruct passes record and trailer; a chunk of length 0
// writes nothing.
struct Chunk {
    const void* data;
    std::size_t length;
};

// Tells Report whether the open or the write failed, so it can pick the matching message.
enum class WriteStep { Done, Open, Write };

// Closes its descriptor on every return path of the readers below. A negative value holds nothing.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// write may take fewer bytes than asked for, so it loops; EINTR retries. On failure errno is left
// for the caller to read.
bool WriteAll(int fd, const void* data, std::size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until length bytes or the end of the file; returns the count, or -1 on an error.
long long ReadAll(int fd, void* data, std::size_t length) {
    // A file shorter than length gives a short count, not an error; asking 100 bytes of a 60-byte
    // file returns 60.
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, p + done, length - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// The pid separates processes and the counter separates calls within one process, giving for
// example "a.cfg.tmp1234_0" and then "a.cfg.tmp1234_1".
std::string TempNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Writes the chunks to a new file beside path and renames it over path once it is safely on disk.
WriteStep WriteFileAtomic(const std::string& path, std::span<const Chunk> chunks, int& error,
                          bool sync = true) {
    AtomicFile file;
    if (!file.open(path)) {
        error = file.error();
        return WriteStep::Open;
    }
    for (const Chunk& chunk : chunks) {
        // Write results are not checked here: a failure sticks in the file's error and makes
        // commit fail with it.
        file.write(chunk.data, chunk.length);
    }
    if (!file.commit(sync)) {
        error = file.error();
        return WriteStep::Write;
    }
    return WriteStep::Done;
}

bool Report(UserDialogs& dialogs, WriteStep step, int error, const char* openText,
            const char* writeText) {
    if (step == WriteStep::Done) {
        return true;
    }
    dialogs.error(
        ErrorText(step == WriteStep::Open ? openText : writeText, static_cast<unsigned>(error)));
    return false;
}

std::string NotRegularText(const std::string& path, const char* where) {
    return path + " is not a regular file: it was not read. (" + where + ")";
}

// A chosen path gives 1; a cancel empties path and gives 0.
int ChooseWith(std::optional<std::string> chosen, std::string& path) {
    path = chosen.value_or(std::string());
    return chosen ? 1 : 0;
}

}  // namespace

// An uncommitted temporary is closed and deleted; the target is left as it was.
AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const std::string& path) {
    discard();
    path_ = path;
    error_ = 0;
    // O_EXCL never opens an existing file, so a name collision tries a fresh name, up to 100
    // times. Any error other than EEXIST stops at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = TempNameFor(path);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return false;
    }
    struct stat old {};
    // Copies the permission bits of an existing regular target. A new file keeps 0666 as limited
    // by the umask.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd_, old.st_mode & 07777);  // keep the old file's permissions; best effort
    }
    return true;
}

bool AtomicFile::write(const void* data, std::size_t length) {
    // Errors stick: after one failure, every later write, writeAt, setLength and commit fails with
    // the first error. No open file gives EBADF.
    if (fd_ < 0 || error_ != 0) {
        error_ = error_ ? error_ : EBADF;
        return false;
    }
    if (!WriteAll(fd_, data, length)) {
        error_ = errno;
        return false;
    }
    return true;
}

bool AtomicFile::writeAt(const void* data, std::size_t length, std::uint64_t offset) {
    if (fd_ < 0 || error_ != 0) {
        error_ = error_ ? error_ : EBADF;
        return false;
    }
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd_, p, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A pwrite that writes 0 bytes becomes EIO; otherwise the loop would never end.
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::setLength(std::uint64_t length) {
    if (fd_ < 0 || error_ != 0) {
        error_ = error_ ? error_ : EBADF;
        return false;
    }
    // Grows the file with zero bytes or cuts it to length.
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool AtomicFile::commit(bool sync) {
    if (fd_ < 0 || error_ != 0) {
        error_ = error_ ? error_ : EBADF;
        discard();
        return false;
    }
    // Order matters: data reaches the disk, then the file closes, and only then does the rename
    // expose it. A failed close counts as a failure.
    const bool ok = (!sync || ::fsync(fd_) == 0) && ::close(fd_) == 0;
    // Cleared before the rename, so discard never closes the descriptor a second time.
    fd_ = -1;
    if (!ok || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        discard();
        return false;
    }
    // Cleared on success, so a later discard or the destructor never unlinks that name again.
    temp_.clear();
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// O_NOFOLLOW refuses a symbolic link. errno is kept across close, so the caller sees the fdatasync
// error.
bool SyncToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

std::string ErrorText(const char* format, unsigned code) {
    // The first call only measures. size()+1 leaves room for the terminator that snprintf counts;
    // "Error %u" with 13 gives length 8 and a 9-byte write.
    const int length = std::snprintf(nullptr, 0, format, code);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, code);
    return text;
}

// Callers may add flags such as O_NOFOLLOW. The fstat checks the very file that was opened, not a
// name that could change in between.
int OpenToRead(const std::string& path, int flags) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        // kNotRegularFile stands apart from system errno values, so OpenErrorText and LoadFileInto
        // can give it their own text.
        error = kNotRegularFile;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);  // no effect on a file's reads; tidy only
    }
    return fd;
}

std::string OpenErrorText(int error) {
    if (error == kNotRegularFile) {
        return "it is not a regular file";
    }
    return std::string(std::strerror(error)) + " -- Error " + std::to_string(error);
}

std::FILE* OpenStreamToRead(const std::string& path) {
    const int fd = OpenToRead(path);
    if (fd < 0) {
        return nullptr;
    }
    // If fdopen fails, the descriptor is closed and the fdopen errno is kept.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

// Reads at most limit bytes, so a longer file is cut at limit; a 100-byte file with limit 4096
// gives 100 characters. text changes only on success, and the result is 0 or an errno.
int ReadFileText(const std::string& path, std::size_t limit, std::string& text) {
    const Fd file(OpenToRead(path));
    if (file.get() < 0) {
        return errno;
    }
    std::string read(limit, '\0');
    const long long count = ReadAll(file.get(), read.data(), limit);
    if (count < 0) {
        return errno;
    }
    read.resize(static_cast<std::size_t>(count));
    text = std::move(read);
    return 0;
}

// Only a regular file that can be opened for reading counts; a directory gives 0.
int FileExists(const std::string& path) {
    const int fd = OpenToRead(path);
    if (fd < 0) {
        return 0;
    }
    ::close(fd);
    return 1;
}

int DoFileOpen(UserDialogs& dialogs, std::string& path, FileKind kind) {
    return ChooseWith(dialogs.openFile(kind), path);
}

int DoFileSave(UserDialogs& dialogs, std::string& path, FileKind kind) {
    return ChooseWith(dialogs.saveFile(kind), path);
}

int BrowseForFolder(UserDialogs& dialogs, std::string& path) {
    return ChooseWith(dialogs.browseFolder(), path);
}

// "dir/save" gains the extension and "x.txt" is kept. In "dir/.hidden" the dot sits at the name's
// start, not after it, so the extension is added. In "a.b/c" the dot is in the folder, so the
// extension is added too.
std::string WithExtension(const std::string& path, std::string_view extension) {
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0.
    const std::size_t name = path.find_last_of('/') + 1;  // 0 when there is no folder
    const std::size_t dot = path.find_last_of('.');
    // ".hidden" is a name, not an extension.
    if (extension.empty() || (dot != std::string::npos && dot > name)) {
        return path;
    }
    return path + "." + std::string(extension);
}

// The header is written before the data. The result counts only the data, and 0 also means
// failure.
std::size_t SaveFile(UserDialogs& dialogs, const void* data, std::size_t length,
                     const std::string& path, std::size_t headerLength, const void* header,
                     bool sync) {
    const Chunk chunks[] = {{header, headerLength}, {data, length}};
    int error = 0;
    const WriteStep step = WriteFileAtomic(path, chunks, error, sync);
    if (!Report(dialogs, step, error, "Unable to open/create file (SaveFile,1) -- Error %u",
                "Unable to write file (SaveFile,2) -- Error %u")) {
        return 0;
    }
    return length;
}

namespace {

// Reads a header file into fresh buffers and hands them over only when all went well.
template <typename Buffer>
std::size_t LoadFileInto(UserDialogs& dialogs, Buffer& data, const std::string& path,
                         std::size_t headerLength, std::vector<std::uint8_t>* header) {
    Fd file(OpenToRead(path));
    struct stat st {};
    // A non-regular file gets its own message, before the generic open error.
    if (file.get() < 0 && errno == kNotRegularFile) {
        dialogs.error(NotRegularText(path, "LoadFile,1"));
        return 0;
    }
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0) {
        dialogs.error(ErrorText("Unable to open file (LoadFile,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    // The length comes from fstat of the open descriptor, so it is the length of the file being
    // read.
    const auto fileLength = static_cast<std::size_t>(st.st_size);
    if (headerLength > fileLength) {
        dialogs.error("Header length greater than file size. WTF? Idiot. (LoadFile,1)");
        return 0;
    }
    const std::size_t dataLength = fileLength - headerLength;
    Buffer newData;
    std::vector<std::uint8_t> newHeader;
    // Each allocation failure is caught on its own, and the caller's buffers are untouched.
    try {
        newData.resize(dataLength);
    } catch (const std::bad_alloc&) {
        dialogs.error(
            ErrorText("Unable to allocate buffer memory (LoadFile, 1) -- Error %u", ENOMEM));
        return 0;
    }
    try {
        newHeader.resize(header ? headerLength : 0);
    } catch (const std::bad_alloc&) {
        dialogs.error(
            ErrorText("Unable to allocate header memory (LoadFile, 1) -- Error %u", ENOMEM));
        return 0;
    }
    bool ok = true;
    // Without a header buffer, the header bytes are skipped with lseek instead of read.
    if (header) {
        ok = ReadAll(file.get(), newHeader.data(), headerLength) ==
             static_cast<long long>(headerLength);
    } else {
        ok = ::lseek(file.get(), static_cast<off_t>(headerLength), SEEK_SET) >= 0;
    }
    // A file that shrank while being read counts as a failed read, not as a short success.
    ok =
        ok && ReadAll(file.get(), newData.data(), dataLength) == static_cast<long long>(dataLength);
    if (!ok) {
        dialogs.error(ErrorText("Unable to read file (LoadFile,2) -- Error %u",
                                static_cast<unsigned>(errno ? errno : EIO)));
        return 0;
    }
    // The only point where the caller's buffers change.
    data = std::move(newData);
    if (header) {
        *header = std::move(newHeader);
    }
    return dataLength;
}

}  // namespace

std::size_t LoadFile(UserDialogs& dialogs, std::vector<std::uint8_t>& data, const std::string& path,
                     std::size_t headerLength, std::vector<std::uint8_t>* header) {
    return LoadFileInto(dialogs, data, path, headerLength, header);
}

std::size_t LoadFile(UserDialogs& dialogs, DumpBuffer& data, const std::string& path,
                     std::size_t headerLength) {
    return LoadFileInto(dialogs, data, path, headerLength, nullptr);
}

// The same record save with no trailer.
std::size_t SaveStruct(UserDialogs& dialogs, const void* record, std::size_t length,
                       const std::string& path) {
    return SaveStruct(dialogs, record, length, path, {});
}

std::size_t SaveStruct(UserDialogs& dialogs, const void* record, std::size_t length,
                       const std::string& path, const std::vector<std::uint8_t>& trailer) {
    const Chunk chunks[] = {{record, length}, {trailer.data(), trailer.size()}};
    int error = 0;
    const WriteStep step = WriteFileAtomic(path, chunks, error);
    if (!Report(dialogs, step, error, "Unable to open/create file (SaveStruct,1) -- Error %u",
                "Unable to write file (SaveStruct,2) -- Error %u")) {
        return 0;
    }
    return length;
}

std::size_t LoadStruct(UserDialogs& dialogs, void* record, std::size_t length,
                       const std::string& path) {
    Fd file(OpenToRead(path));
    if (file.get() < 0 && errno == kNotRegularFile) {
        dialogs.error(NotRegularText(path, "LoadStruct,1"));
        return 0;
    }
    if (file.get() < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    // Read aside first, so a read error leaves the record untouched.
    std::vector<char> buffer(length);
    const long long count = ReadAll(file.get(), buffer.data(), length);
    if (count < 0) {
        dialogs.error(ErrorText("Unable to read file (LoadStruct,2) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    // A file shorter than length fills only its first count bytes of record and leaves the rest as
    // it was; the result is still length.
    std::memcpy(record, buffer.data(), static_cast<std::size_t>(count));
    return length;
}

// stat follows links, and any file type counts. -1 leaves errno set.
long long FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

long long RegularFileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        // errno is set so OpenErrorText can describe the failure: EISDIR for a folder,
        // kNotRegularFile for anything else.
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

// A folder that already exists is a success. The is_directory check gives false when the path
// exists as something else.
bool MakeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        errno = ec.value();  // callers report errno, as for every other failure
        return false;
    }
    return std::filesystem::is_directory(path, ec);
}
