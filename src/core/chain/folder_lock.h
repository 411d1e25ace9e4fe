#pragma once

#include <string>

// Only one command at a time may change the chain of a dump folder, whoever runs it: the lock is
// ".trawler.lock" in the folder, held for as long as this object lives.
class FolderLock {
  public:
    // where names the command in the message ("CMD_CS_SEARCH", "Undo Search", ...).
    FolderLock(const std::string& folder, const std::string& where);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    bool held() const { return held_; }
    // Why it is not held: another command running, or what failed.
    const std::string& problem() const { return problem_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    std::string problem_;
};
