#pragma once

// scanmem driven as a player drives it: one interactive session on a pipe, each command timed
// from its line sent to the prompt that follows its output, so no start or attach is counted.
// Limited to one region (the practice target's RAM), as Trawler reads only that.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

class ScanmemSession {
  public:
    explicit ScanmemSession(pid_t target) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        const std::string pid = std::to_string(target);
        std::vector<char*> argv{const_cast<char*>("/usr/bin/scanmem"), const_cast<char*>("-p"),
                                const_cast<char*>(pid.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        const bool started =
            ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        if (!started) {
            pid_ = 0;
            return;
        }
        ok_ = waitPrompt();
    }
    ~ScanmemSession() {
        if (pid_ > 0) {
            send("exit");
            ::close(to_);
            for (int i = 0; i < 500 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
                ::usleep(10000);
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        } else if (to_ >= 0) {
            ::close(to_);
        }
        if (from_ >= 0) {
            ::close(from_);
        }
    }
    bool ok() const { return ok_; }
    // What the last command printed, and why the session failed when it did.
    const std::string& output() const { return output_; }

    // Seconds from the command's line sent to scanmem's next prompt; negative when it ended.
    double Do(const std::string& command) {
        if (!ok_) {
            return -1;
        }
        const auto start = std::chrono::steady_clock::now();
        send(command);
        ok_ = waitPrompt();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return ok_ ? took.count() : -1;
    }

    // Scans only the region that starts at start, values of dataType (int8, int32, ...): the
    // level takes effect at a reset, which reads the regions anew; then the others are dropped.
    bool OnlyRegion(std::uint64_t start, const std::string& dataType) {
        Do("option scan_data_type " + dataType);
        Do("option region_scan_level 2");
        Do("reset");
        Do("lregions");
        const std::string id = regionId(start);
        if (id.empty()) {
            output_ = "scanmem lists no region at " + hex(start) + ":\n" + output_;
            ok_ = false;
            return false;
        }
        Do("dregion !" + id);
        Do("lregions");
        if (!ok_ || regionCount() != 1) {
            output_ = "scanmem keeps other regions than the one at " + hex(start) + ":\n" + output_;
            ok_ = false;
        }
        return ok_;
    }

    // The candidates scanmem's prompt shows ("N> "); 0 before a first scan.
    std::uint64_t Matches() const { return matches_; }

    // scanmem's peak resident size so far, in KiB.
    long PeakKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::strtol(line.c_str() + 6, nullptr, 10);
            }
        }
        return 0;
    }

  private:
    static std::string hex(std::uint64_t v) {
        std::ostringstream s;
        s << std::hex << v;
        return s.str();
    }
    void send(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ok_ = false;
        }
    }
    // Reads until the output ends in a prompt line ("> " or "123> "), scanmem's sign that it
    // waits for the next command.
    bool waitPrompt() {
        output_.clear();
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            output_.append(chunk, static_cast<std::size_t>(n));
            const std::size_t lineStart = output_.rfind('\n') + 1;  // npos + 1 is 0
            const std::string last = output_.substr(lineStart);
            if (last.size() >= 2 && last.compare(last.size() - 2, 2, "> ") == 0 &&
                last.find_first_not_of("0123456789") == last.size() - 2) {
                matches_ = std::strtoull(last.c_str(), nullptr, 10);
                return true;
            }
        }
    }
    // lregions lines: "[ 3]       10000000, 536870912 bytes,   misc, ..."
    std::string regionId(std::uint64_t start) const {
        std::istringstream lines(output_);
        std::string line;
        const std::string address = hex(start) + ",";
        while (std::getline(lines, line)) {
            const auto open = line.find('['), close = line.find(']');
            if (open == std::string::npos || close == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(close + 1));
            std::string first;
            rest >> first;
            if (first == address) {
                return std::to_string(std::strtoul(line.c_str() + open + 1, nullptr, 10));
            }
        }
        return {};
    }
    int regionCount() const {
        int n = 0;
        std::istringstream lines(output_);
        std::string line;
        while (std::getline(lines, line)) {
            n += line.find(" bytes,") != std::string::npos;
        }
        return n;
    }

    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    bool ok_ = false;
    std::string output_;
    std::uint64_t matches_ = 0;
};
