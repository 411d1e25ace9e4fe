/*
 * Keeps the hooked process as a small text file of "key value" lines (pid, start, process,
 * preset). HookedRecordFile puts it beside the config file, SaveHookedRecord writes it whole
 * through AtomicFile, and LoadHookedRecord reads at most kLongest bytes back and returns a record
 * only when a usable pid and start line were found.
 */
#include "core/settings/hooked_process.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/base/fileio.h"

namespace {

// The longest record file accepted; the read buffer gets one byte more, so a longer file shows up
// as got > kLongest.
constexpr std::size_t kLongest = 4096;

// True only when all of text is one unsigned decimal number that fits: "", "12x", " 7", "-1" and
// values beyond the uint64 range fail.
bool Number(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end && !text.empty();
}

}  // namespace

std::string HookedRecordFile(const std::string& iniFile) {
    // A bare name such as "Trw.cfg" has no parent, so this gives just "trawler-cli.hook", relative
    // to the working directory.
    const std::string folder = std::filesystem::path(iniFile).parent_path().string();
    return (folder.empty() ? "" : folder + "/") + "trawler-cli.hook";
}

std::optional<HookedRecord> LoadHookedRecord(const std::string& path, std::string& problem) {
    const int fd = OpenToRead(path);
    if (fd < 0) {
        // A missing file is the normal no-record case: nullopt, with problem left untouched.
        if (errno != ENOENT) {
            problem = path + " cannot be read: " + OpenErrorText(errno);
        }
        return std::nullopt;
    }
    std::string text(kLongest + 1, '\0');
    std::size_t got = 0;
    // Reads until end of file or a full buffer, and retries a read that was interrupted.
    for (ssize_t n; got < text.size() && (n = ::read(fd, &text[got], text.size() - got)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = path + " cannot be read: " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    HookedRecord r;
    std::uint64_t pid = 0;
    bool havePid = false, haveStart = false;
    std::istringstream lines(text);
    // Each line splits at its first space; unknown keys are skipped, and a repeated key keeps its
    // last value.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "pid") {
            // Kept within 1 to 0x7FFFFFFF so that the cast to int below stays positive.
            havePid = Number(value, pid) && pid > 0 && pid <= 0x7FFFFFFF;
        } else if (key == "start") {
            haveStart = Number(value, r.StartTime);
        } else if (key == "process") {
            r.Process = value;
        } else if (key == "preset") {
            r.Preset = value;
        }
    }
    if (got > kLongest || !havePid || !haveStart) {
        problem = path + " holds no hooked process (a pid and start line); it is not used";
        return std::nullopt;
    }
    r.Pid = static_cast<int>(pid);
    return r;
}

bool SaveHookedRecord(const std::string& path, const HookedRecord& r, std::string& problem) {
    // One line each: a name with a line end no longer matches, and the next command asks again.
    auto line = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    // An empty process or preset writes "process " with nothing after it, which the loader reads
    // back as empty.
    const std::string text = "pid " + std::to_string(r.Pid) + "\nstart " +
                             std::to_string(r.StartTime) + "\nprocess " + line(r.Process) +
                             "\npreset " + line(r.Preset) + "\n";
    AtomicFile file;
    // Losing it in a crash costs only a hook again.
    if (!file.open(path) || !file.write(text.data(), text.size()) || !file.commit(false)) {
        problem = "cannot write " + path + ": " + std::strerror(file.error());
        return false;
    }
    return true;
}
