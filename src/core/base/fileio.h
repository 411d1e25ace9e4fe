#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/huge_pages.h"
#include "core/platform/user_dialogs.h"

// Whole-file reads and writes. Each function reports its own failure to the user (caption
// "Error", the last error code in the text) and returns 0, so callers only test the result.
// Every save writes a temporary file beside the target, flushes and syncs it and only then
// renames it over the old file: a failed or interrupted save leaves the old file as it was.

// Whether path names a regular file that can be opened for reading; a folder, a FIFO or a device
// is none.
int FileExists(const std::string& path);

// Opens path to read, refusing what is not a regular file: a FIFO or a device could keep the
// program waiting, or reading, forever, and a folder is no file. flags adds to O_RDONLY (e.g.
// O_NOFOLLOW). The descriptor, or -1 with errno set: EISDIR for a folder, kNotRegularFile for
// anything else that is no regular file.
int OpenToRead(const std::string& path, int flags = 0);
// Outside the range of the system's error numbers.
constexpr int kNotRegularFile = 0x10000;
// Why an open failed, in words: "it is not a regular file", or the system's text and number.
std::string OpenErrorText(int error);
// The same opening as a stream ("rb"); nullptr with errno set.
std::FILE* OpenStreamToRead(const std::string& path);
// Reads up to limit bytes of a regular file into text: 0, or the error that stopped it.
int ReadFileText(const std::string& path, std::size_t limit, std::string& text);

// The system's file dialogs. Each returns 1 with the chosen path, 0 when cancelled (path is then
// empty).
int DoFileOpen(UserDialogs& dialogs, std::string& path, FileKind kind = FileKind::Any);
int DoFileSave(UserDialogs& dialogs, std::string& path, FileKind kind = FileKind::Any);
int BrowseForFolder(UserDialogs& dialogs, std::string& path);
// path with "." + extension added when its file name has no extension of its own.
std::string WithExtension(const std::string& path, std::string_view extension);

// A header file: headerLength header bytes followed directly by the data.
std::size_t SaveFile(UserDialogs& dialogs, const void* data, std::size_t length,
                     const std::string& path, std::size_t headerLength, const void* header,
                     bool sync = true);
// Replaces data (and header when given) with what the file holds; returns the data length.
std::size_t LoadFile(UserDialogs& dialogs, std::vector<std::uint8_t>& data, const std::string& path,
                     std::size_t headerLength, std::vector<std::uint8_t>* header = nullptr);
// The same for a dump, into a buffer on huge pages.
std::size_t LoadFile(UserDialogs& dialogs, DumpBuffer& data, const std::string& path,
                     std::size_t headerLength);

std::size_t SaveStruct(UserDialogs& dialogs, const void* record, std::size_t length,
                       const std::string& path);
// The record followed by trailing bytes that readers of the bare record ignore.
std::size_t SaveStruct(UserDialogs& dialogs, const void* record, std::size_t length,
                       const std::string& path, const std::vector<std::uint8_t>& trailer);
// Reads up to length bytes; a shorter file leaves the rest of the record as it was.
std::size_t LoadStruct(UserDialogs& dialogs, void* record, std::size_t length,
                       const std::string& path);

template <typename Record>
std::size_t SaveStruct(UserDialogs& dialogs, const Record& record, const std::string& path) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return SaveStruct(dialogs, &record, sizeof record, path);
}

// Writes a file beside its target and puts it in place only at commit(), once it is safely on
// disk; dropped without a commit, it leaves the old file as it was.
class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Each returns false with error() set; the first failure sticks.
    bool open(const std::string& path);
    bool write(const void* data, std::size_t length);
    // Writes at an offset; with setLength, a file of holes where nothing was written.
    bool writeAt(const void* data, std::size_t length, std::uint64_t offset);
    bool setLength(std::uint64_t length);
    // sync false skips the flush to disk: for a file whose loss in a crash costs nothing older.
    bool commit(bool sync = true);
    int error() const { return error_; }

  private:
    void discard();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
};

// Waits until a file's data is on disk; false with errno set when it cannot be.
bool SyncToDisk(const std::string& path);

// Size of the file at path, or -1 (errno set) when it cannot be examined.
long long FileLength(const std::string& path);
// The same for a file to be read: -1 with errno as OpenToRead sets it for what is no regular file.
long long RegularFileLength(const std::string& path);

// Creates a folder and all its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// Formats a message whose "%u" takes the last error code, as every failure report does.
std::string ErrorText(const char* format, unsigned code);
