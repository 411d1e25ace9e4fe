#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// The practice target as a real process, started paused so that nothing depends on its clock,
// and driven through its command channel. Stopped by its id when the test ends.
class PracticeTarget {
  public:
    // program: another copy of the target, for a user who may not enter the build folder.
    explicit PracticeTarget(std::vector<std::string> args = {},
                            std::string program = TRAWLER_PRACTICE_PATH) {
        args.insert(args.begin(), {std::move(program), "--paused"});
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toTarget_ = in[1];
        fromTarget_ = out[0];
        send("status");  // its RAM is mapped once it answers
    }
    PracticeTarget(const PracticeTarget&) = delete;
    PracticeTarget& operator=(const PracticeTarget&) = delete;
    ~PracticeTarget() {
        stop();
        ::close(toTarget_);
        ::close(fromTarget_);
    }

    int pid() const { return pid_; }

    // Sends one command and returns the lines of its answer, the closing "ok" excluded.
    std::vector<std::string> send(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(toTarget_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ADD_FAILURE() << "target gone";
            return {};
        }
        std::vector<std::string> lines;
        std::string current;
        char c;
        while (::read(fromTarget_, &c, 1) == 1) {
            if (c != '\n') {
                current += c;
                continue;
            }
            if (current == "ok") {
                return lines;
            }
            if (current.rfind("error", 0) == 0) {
                ADD_FAILURE() << command << ": " << current;
                return lines;
            }
            lines.push_back(current);
            current.clear();
        }
        ADD_FAILURE() << "no answer to " << command;
        return lines;
    }

    std::map<std::string, std::string> status() {
        std::map<std::string, std::string> values;
        for (const std::string& line : send("status")) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) {
                values[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        return values;
    }
    std::uint64_t value(const std::string& key) {
        return std::strtoull(status()[key].c_str(), nullptr, 0);
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int toTarget_ = -1;
    int fromTarget_ = -1;
};
