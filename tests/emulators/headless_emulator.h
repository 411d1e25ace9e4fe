#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
        int fds[2];
        if (::pipe(fds) != 0) {
            return "pipe";
        }
        const std::string fd = std::to_string(fds[1]);
        // Xvfb picks a free display and writes its number to the pipe end it inherits.
        xvfb_ = spawn(
            {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp"},
            {});
        ::close(fds[1]);
        std::string display;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        ::close(fds[0]);
        if (xvfb_ <= 0 || display.empty()) {
            return "Xvfb did not start (Debian package xvfb; scripts/setup.sh installs it)";
        }
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = spawn(argv, {"DISPLAY=:" + display, "HOME=" + home.string(),
                            "XDG_CONFIG_HOME=" + (home / ".config").string(),
                            "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=xcb",
                            // With no session bus (no dbus-launch), RetroArch's GameMode and
                            // screensaver calls trip libdbus assertions, fatal by default.
                            "DBUS_FATAL_WARNINGS=0"});
        return pid_ > 0 ? "" : "cannot start " + program;  // a failed exec ends the child: 127
    }
    HeadlessEmulator() = default;
    HeadlessEmulator(const HeadlessEmulator&) = delete;
    HeadlessEmulator& operator=(const HeadlessEmulator&) = delete;
    ~HeadlessEmulator() { stop(); }

    int pid() const { return pid_; }

    void stop() {
        for (pid_t* p : {&pid_, &xvfb_}) {
            if (*p > 0) {
                ::kill(*p, SIGKILL);
                ::waitpid(*p, nullptr, 0);
                *p = -1;
            }
        }
    }

  private:
    static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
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
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    pid_t pid_ = -1;
    pid_t xvfb_ = -1;
};
