/*
 * Starts the practice target paused, with RAM of the requested size and its stdin and stderr on
 * /dev/null, then polls /proc/<pid>/maps until a mapping begins at 10000000. The destructor sends
 * SIGTERM and reaps the child, and callers use only pid.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

// The practice target with RAM of the given size, paused, stopped at the end of the benchmark.
class Target {
  public:
    explicit Target(std::size_t ramSize) {
        std::string size = std::to_string(ramSize);
        std::vector<char*> argv{const_cast<char*>(TRAWLER_PRACTICE_PATH),
                                const_cast<char*>("--paused"), const_cast<char*>("--ram-size"),
                                size.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Ready once its RAM is mapped.
        for (int i = 0; i < 500; ++i) {
            std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
            std::string text((std::istreambuf_iterator<char>(maps)), {});
            if (text.find("10000000-") != std::string::npos) {
                break;
            }
            ::usleep(10000);
        }
    }
    ~Target() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = 0;
};
