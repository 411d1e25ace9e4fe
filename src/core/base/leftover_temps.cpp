/*
 * Clears away temporaries that a killed save left beside a file. It lists the target's folder,
 * keeps regular files named as the target plus ".tmpPID_N", and deletes each one whose writer
 * process no longer exists.
 */
#include "core/base/leftover_temps.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <regex>

bool TempWriterEnded(const std::string& pidText) {
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) {
        return true;
    }
    // Signal 0 only probes. ESRCH means no such process, while EPERM means one exists under
    // another user, so that file stays.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveDeadTemps(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir || name.empty()) {
        if (dir) {
            ::closedir(dir);
        }
        return;
    }
    static const std::regex temp(R"(\.tmp([0-9]+)_[0-9]+)");
    while (const dirent* entry = ::readdir(dir)) {
        const std::string found = entry->d_name;
        std::smatch m;
        if (found.size() > name.size() && found.compare(0, name.size(), name) == 0 &&
            entry->d_type == DT_REG) {
            // For "/d/log.chain" the folder is "/d/", and "log.chain.tmp812_3" leaves the tail
            // ".tmp812_3", whose pid text is "812".
            const std::string tail = found.substr(name.size());
            if (std::regex_match(tail, m, temp) && TempWriterEnded(m[1].str())) {
                ::unlinkat(::dirfd(dir), found.c_str(), 0);
            }
        }
    }
    ::closedir(dir);
}
