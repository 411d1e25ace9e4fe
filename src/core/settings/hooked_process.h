#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The process trawler-cli hooked, kept in a small text file beside Trw.cfg (whose record has no
// room for it), so the commands after a hook go to that process and no other of its name.
struct HookedRecord {
    int Pid = 0;
    std::uint64_t StartTime = 0;  // ProcessStartTime: tells it from a later one with its id
    std::string Process;          // its program, for the message once it has ended
    std::string Preset;           // the working preset it was hooked with
};

// The file beside iniFile.
std::string HookedRecordFile(const std::string& iniFile);

// nullopt when there is no file; a file that is not one of ours is nullopt with problem set.
std::optional<HookedRecord> LoadHookedRecord(const std::string& path, std::string& problem);
// Saved whole or not at all; false with problem set.
bool SaveHookedRecord(const std::string& path, const HookedRecord& record, std::string& problem);
