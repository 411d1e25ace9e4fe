#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a program file is started: directly, or a Windows program through wine. Either way it runs
// in its own folder.
struct LaunchPlan {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string WorkingFolder;
};

bool IsWindowsProgram(std::string_view path);
// The folder part of a path, before its last slash ("/" for the root); empty for a bare name.
std::string FolderOf(std::string_view path);
// The file name after the last slash.
std::string FileNameOf(std::string_view path);
// The first executable file called name in the colon-separated folders of searchPath; empty when
// there is none.
std::string FindProgram(std::string_view name, std::string_view searchPath);
// nullopt for a Windows program when winePath is empty.
std::optional<LaunchPlan> PlanLaunch(const std::string& path, const std::string& winePath);
