#pragma once

// trawler-cli run as a user runs it: a copy of the program in a folder of its own, so its
// Trw.cfg and dump folder are the test's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/config.h"
#include "support/temp_dir.h"

struct CliRun {
    int status;
    std::string out, err;
};

inline std::string Drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

class Cli {
  public:
    Cli() {
        program_ = dir_.file("trawler-cli");
        std::filesystem::copy_file(TRAWLER_CLI_PATH, program_);
    }
    const TempDir& dir() const { return dir_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Runs it without the power to write where the file modes forbid it: as root, without
    // CAP_DAC_OVERRIDE, so a read-only folder is read-only to it too.
    void honourFileModes(bool on) { honour_ = on; }

    pid_t start(std::vector<std::string> args, int* out, int* err) {
        args.insert(args.begin(), program_);
        if (honour_ && ::geteuid() == 0) {
            args.insert(args.begin(), {"/usr/bin/setpriv",
                                       "--bounding-set=-dac_override,-dac_read_search", "--"});
        }
        int o[2], e[2];
        EXPECT_EQ(::pipe2(o, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(e, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, o[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, e[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(o[1]);
        ::close(e[1]);
        *out = o[0];
        *err = e[0];
        return pid;
    }
    CliRun run(std::vector<std::string> args) {
        int out = -1, err = -1;
        const pid_t pid = start(std::move(args), &out, &err);
        return finish(pid, out, err);
    }
    // A run that may hang: killed after ms milliseconds, with status -1.
    CliRun runWithin(std::vector<std::string> args, int ms) {
        int out = -1, err = -1;
        const pid_t pid = start(std::move(args), &out, &err);
        CliRun r{};
        std::thread errReader([&] { r.err = Drain(err); });
        std::thread outReader([&] { r.out = Drain(out); });
        int status = 0;
        bool ended = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        outReader.join();
        errReader.join();
        r.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    // Collects what a started run printed and how it ended.
    static CliRun finish(pid_t pid, int out, int err) {
        CliRun r{};
        std::thread errReader([&] { r.err = Drain(err); });
        r.out = Drain(out);
        errReader.join();
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

  private:
    TempDir dir_;
    std::string program_;
    bool honour_ = false;
};

inline std::string PresetFile(const char* file) {
    return std::string(TRAWLER_PRESET_FOLDER) + "/" + file;
}

// A practice preset file changed by change, written into the CLI's folder as name.
inline std::string ChangedPreset(const Cli& cli, const char* from, const std::string& name,
                                 const std::function<void(Preset&)>& change) {
    std::vector<std::uint8_t> bytes = ReadBytes(PresetFile(from));
    EXPECT_GE(bytes.size(), sizeof(Preset));
    Preset p;
    std::memcpy(&p, bytes.data(), sizeof p);
    change(p);
    std::memcpy(bytes.data(), &p, sizeof p);
    WriteBytes(cli.file(name), bytes);
    return cli.file(name);
}

// Waits up to a few seconds for test to hold.
inline bool Eventually(const std::function<bool()>& test, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!test()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
