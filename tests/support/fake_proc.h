#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/hook/permission_doctor.h"

// A /proc tree in a folder, holding what the permission doctor reads. No test framework here, so
// the GUI tests use it too.
class FakeProc {
  public:
    static constexpr int kOurPid = 100;
    static constexpr std::uint32_t kOurUid = 1000;
    static constexpr const char* kPidNamespace = "pid:[4026531836]";

    explicit FakeProc(std::filesystem::path root) : root_(std::move(root)) {
        std::filesystem::create_directories(root_);
        process(1, 0, 0, 0);
        process(kOurPid, kOurUid, kOurUid, 1);
        file("self/status", "Name:\ttrawler\nPPid:\t1\nNSpid:\t100\n");
        link("self/ns/pid", kPidNamespace);
    }

    // Unprivileged, as a desktop user runs it.
    SystemView view() const {
        SystemView v;
        v.ProcRoot = root_.string();
        v.Pid = kOurPid;
        v.Uid = v.Gid = v.Euid = kOurUid;
        v.CapEff = 0;
        v.ProgramPath = "/opt/trawler/trawler";
        return v;
    }

    void file(const std::string& relative, const std::string& text) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void link(const std::string& relative, const std::string& target) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::create_symlink(target, path);
    }
    void remove(const std::string& relative) const {
        std::error_code ec;
        std::filesystem::remove_all(root_ / relative, ec);
    }
    // A process's status, namespace link and owners as the kernel shows a dumpable one.
    // False when the owner cannot be given (not root).
    bool process(int pid, std::uint32_t uid, std::uint32_t gid, int ppid,
                 const std::string& nspid = {}) const {
        const std::string id = std::to_string(pid);
        const std::string u = std::to_string(uid), g = std::to_string(gid);
        file(id + "/status", "Name:\temu\nPPid:\t" + std::to_string(ppid) + "\nUid:\t" + u + "\t" +
                                 u + "\t" + u + "\t" + u + "\nGid:\t" + g + "\t" + g + "\t" + g +
                                 "\t" + g + "\nNSpid:\t" + (nspid.empty() ? id : nspid) + "\n");
        link(id + "/ns/pid", kPidNamespace);
        return own(id, uid) && own(id + "/status", uid);
    }
    bool own(const std::string& relative, std::uint32_t uid) const {
        const auto path = root_ / relative;
        if (::geteuid() == 0) {
            return ::lchown(path.c_str(), uid, static_cast<gid_t>(-1)) == 0;
        }
        return ::geteuid() == uid;
    }

    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};
