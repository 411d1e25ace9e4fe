#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// An emulator started under its own Xvfb display with a throw-away home folder, both stopped by
// their ids when the object goes. (SDL's dummy video driver stops mGBA's emulation after a few
// hundred frames, so a real X server it is.)
class HeadlessEmulator {
  public:
    // Empty when the program and Xvfb started, else why not.
    std::string start(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& home) {
        // Display numbers of our own, away from the low ones Xvfb's "-displayfd" picks for the
        // servers of every other program.
        std::string display;
        for (int attempt = 0; attempt < 20 && display.empty(); ++attempt) {
            display = startXvfb(std::to_string(200 + (::getpid() * 20 + attempt) % 800));
        }
        if (display.empty()) {
            return "Xvfb did not start (Debian package xvfb; scripts/setup.sh installs it)";
        }
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        // With no session bus (no dbus-launch), RetroArch's GameMode and screensaver calls trip
        // libdbus assertions, fatal by default; a bus address that cannot be reached also keeps
        // libdbus from starting a bus of its own.
        log_ = home / "emulator.log";
        ended_.clear();
        pid_ = spawn(argv,
                     {"DISPLAY=:" + display, "HOME=" + home.string(),
                      "XDG_CONFIG_HOME=" + (home / ".config").string(), "SDL_AUDIODRIVER=dummy",
                      "QT_QPA_PLATFORM=xcb", "DBUS_FATAL_WARNINGS=0",
                      "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
                     log_);
        return pid_ > 0 ? "" : "cannot start " + program;  // a failed exec ends the child: 127
    }
    HeadlessEmulator() = default;
    HeadlessEmulator(const HeadlessEmulator&) = delete;
    HeadlessEmulator& operator=(const HeadlessEmulator&) = delete;
    ~HeadlessEmulator() { stop(); }

    int pid() const { return pid_; }

    // Empty while the program runs (or never started), else how it ended and the end of what
    // it printed, for a failure message.
    std::string ended() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) {
            return ended_;
        }
        pid_ = -1;  // reaped: its id may be reused
        ended_ = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                     : "ended with status " + std::to_string(WEXITSTATUS(status));
        int xvfb = 0;
        if (xvfb_ > 0 && ::waitpid(xvfb_, &xvfb, WNOHANG) == xvfb_) {
            ended_ += ", and so did its Xvfb";
            xvfb_ = -1;
        }
        std::string output;
        if (std::FILE* f = std::fopen(log_.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
                output.append(buffer, n);
            }
            std::fclose(f);
        }
        ended_ +=
            "; it printed: ..." + output.substr(output.size() > 300 ? output.size() - 300 : 0);
        return ended_;
    }

    // Starts Xvfb on display number; it writes the number to a pipe once clients can connect,
    // and ends at once when the number is taken. The number, or empty.
    std::string startXvfb(const std::string& number) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return {};
        }
        // By default the server resets when its last client leaves, and refuses connections
        // while it does: a program that opens a display to probe it, closes it and opens it
        // again then fails ("Couldn't open X11 display"), often on a loaded machine.
        xvfb_ = spawn({"/usr/bin/Xvfb", ":" + number, "-displayfd", std::to_string(fds[1]),
                       "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                      {});
        ::close(fds[1]);
        std::string display;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        ::close(fds[0]);
        if (display.empty() && xvfb_ > 0) {
            ::kill(xvfb_, SIGKILL);
            ::waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
        return display;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (xvfb_ > 0) {
            // Asked to end, Xvfb removes its lock and socket, so its number is free again.
            ::kill(xvfb_, SIGTERM);
            bool ended = false;
            for (int i = 0; i < 100 && !ended; ++i) {
                ended = ::waitpid(xvfb_, nullptr, WNOHANG) == xvfb_;
                if (!ended) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            if (!ended) {
                ::kill(xvfb_, SIGKILL);
                ::waitpid(xvfb_, nullptr, 0);
            }
            xvfb_ = -1;
        }
    }

  private:
    // The program's output goes to log, or nowhere.
    static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::filesystem::path& log = {}) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('=') + 1);
            bool overridden = false;
            for (const auto& mine : env) {
                overridden = overridden || mine.rfind(key, 0) == 0;
            }
            if (!overridden) {
                environment.push_back(entry);
            }
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        for (const auto& e : environment) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        // A child that outlives a crashed test would hold on to its display and CPU: it gets
        // SIGKILL when the test process ends.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = log.empty() ? ::open("/dev/null", O_WRONLY)
                                         : ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    pid_t pid_ = -1;
    pid_t xvfb_ = -1;
    std::filesystem::path log_;
    std::string ended_;
};
