#include "core/chain/step_trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr const char* kTrash = ".trawler-trash";
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioIdle = 3 << 13;  // class idle, level 0

// The trash folder opened, made when missing; -1 when it cannot be used: it is no folder of
// ours (never through a link).
int OpenTrash(const std::string& folder, bool make) {
    const std::string path = TrashFolder(folder);
    if (make) {
        ::mkdir(path.c_str(), 0700);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Deletes every file in the open folder; a folder inside stays. System calls only, so it may
// run in a child forked from a program with threads.
void DeleteAllIn(int dirFd) {
    alignas(dirent64) char buffer[16384];
    for (bool removed = true; removed;) {
        // Entries may be skipped while the folder changes under the walk: again until none goes.
        removed = false;
        ::lseek(dirFd, 0, SEEK_SET);
        for (ssize_t n; (n = ::getdents64(dirFd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (entry->d_type != DT_DIR && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
                    removed = true;
                }
            }
        }
    }
}

void LowestPriority() {
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, self, 19);
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(self), kIoprioIdle);
}

// Closes every descriptor from first to last.
void CloseRange(int first, int last) {
    if (first > last) {
        return;
    }
    if (::syscall(SYS_close_range, first, last, 0) != 0) {
        for (int fd = first; fd <= last && fd < 65536; ++fd) {
            ::close(fd);
        }
    }
}

// Closes every descriptor from 3 on but a and b (both 3 or more).
void CloseAllBut(int a, int b) {
    if (a > b) {
        std::swap(a, b);
    }
    CloseRange(3, a - 1);
    CloseRange(a + 1, b - 1);
    CloseRange(b + 1, 0x7FFFFFFF);
}

// Empties the trash in a grandchild that no one waits for. It drops every inherited descriptor
// (the folder lock's among them, so the next command is never refused by it) before the caller
// goes on; its own lock is never taken.
void EmptyInProcess(int trashFd) {
    int done[2];
    if (::pipe2(done, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) {
            ::_exit(0);
        }
        const int trash = ::fcntl(trashFd, F_DUPFD, 3);
        const int told = ::fcntl(done[1], F_DUPFD, 3);
        if (trash < 0 || told < 0) {
            ::_exit(1);
        }
        CloseAllBut(trash, told);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3 && null >= 0; ++fd) {
            ::dup2(null, fd);
        }
        if (null > 2 && null != trash && null != told) {
            ::close(null);
        }
        ::close(told);  // tells the caller that nothing it holds is held here any more
        LowestPriority();
        DeleteAllIn(trash);
        ::_exit(0);
    }
    ::close(done[1]);
    if (child > 0) {
        char byte;
        while (::read(done[0], &byte, 1) < 0 && errno == EINTR) {
        }
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(done[0]);
}

}  // namespace

std::string TrashFolder(const std::string& folder) {
    return folder + kTrash + "/";
}

int MoveToTrash(const std::string& folder, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;  // a folder of that name stays
    }
    const int trash = OpenTrash(folder, true);
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    int error = EEXIST;
    for (unsigned n = 0; trash >= 0 && error == EEXIST && n < 1000; ++n) {
        const std::string aside = name + "." + std::to_string(::getpid()) + "." + std::to_string(n);
        error = ::renameat2(AT_FDCWD, path.c_str(), trash, aside.c_str(), RENAME_NOREPLACE) == 0
                    ? 0
                    : errno;
    }
    if (trash >= 0) {
        ::close(trash);
    }
    if (error == 0 || error == ENOENT) {
        return error;
    }
    // No trash here: deleted now, as before there was one.
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool TrashHasFiles(const std::string& folder) {
    const int trash = OpenTrash(folder, false);
    if (trash < 0) {
        return false;
    }
    alignas(dirent64) char buffer[4096];
    bool any = false;
    for (ssize_t n; !any && (n = ::getdents64(trash, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n && !any;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            any = entry->d_type != DT_DIR && std::strcmp(entry->d_name, ".") != 0 &&
                  std::strcmp(entry->d_name, "..") != 0;
        }
    }
    ::close(trash);
    return any;
}

void EmptyTrashInBackground(const std::string& folder, TrashEmptier how) {
    if (!TrashHasFiles(folder)) {
        return;
    }
    const int trash = OpenTrash(folder, false);
    if (trash < 0) {
        return;
    }
    if (how == TrashEmptier::Process) {
        EmptyInProcess(trash);
        ::close(trash);
        return;
    }
    try {
        std::thread([trash] {
            LowestPriority();
            DeleteAllIn(trash);
            ::close(trash);
        }).detach();
    } catch (const std::system_error&) {
        ::close(trash);  // left for the next start
    }
}
