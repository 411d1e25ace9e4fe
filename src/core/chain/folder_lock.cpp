/*
 * Takes an exclusive, non-blocking flock on the folder's lock file and keeps its descriptor open
 * for the object's lifetime, so the lock lasts exactly as long as the object. Every failure leaves
 * held_ false and puts a message in problem_ that ends with the caller's command name.
 */
#include "core/chain/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/settings/dump_folder.h"

FolderLock::FolderLock(const std::string& folder, const std::string& where) {
    // Plain concatenation, so folder must end with its separator for the lock file to land inside
    // it.
    const std::string path = folder + ".trawler.lock";
    // The folder is checked before the open, so a refused folder gets no lock file created in it.
    if (const std::string why = UnsafeDumpFolder(folder); !why.empty()) {
        problem_ = why + " Nothing was changed. (" + where + ")";
        return;
    }
    // Never through a link: anyone who can write the folder could point it anywhere.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int error = errno;
        problem_ = "Unable to open the lock file " + path + ": " + std::strerror(error) +
                   " -- Error " + std::to_string(error) + ". Nothing was changed. (" + where + ")";
        return;
    }
    // LOCK_NB returns at once instead of waiting, so EWOULDBLOCK means another holder exists.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        problem_ = "Another search is running in the dump folder " + folder +
                   ". Wait for it to end. (" + where + ")";
    } else {
        problem_ = "Unable to lock " + path + ": " + std::strerror(error) + " -- Error " +
                   std::to_string(error) + ". Nothing was changed. (" + where + ")";
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // drops the lock
    }
}
