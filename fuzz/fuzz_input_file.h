/*
 * Writes each fuzz input to a fresh mkstemp file, gives out its path, and unlinks that file on
 * destruction; copying is deleted so the file is unlinked once.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The loaders read files, so each input is written to a file of its own first.
class FuzzInputFile {
  public:
    FuzzInputFile(const std::uint8_t* data, std::size_t size) {
        char name[] = "/tmp/trawler-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        path_ = name;
        std::size_t done = 0;
        // write may take fewer bytes than asked, so the loop runs until all are written; a zero or
        // failed write aborts.
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;
    ~FuzzInputFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
