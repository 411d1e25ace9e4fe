#include "core/hook/launch.h"

#include <unistd.h>

#include <filesystem>

#include "core/base/values.h"

bool IsWindowsProgram(std::string_view path) {
    constexpr std::string_view suffix = ".exe";
    return path.size() > suffix.size() &&
           StringCompareCI(path.substr(path.size() - suffix.size()), suffix) == 0;
}

std::string FolderOf(std::string_view path) {
    const auto cut = path.find_last_of('/');
    if (cut == std::string_view::npos) {
        return {};
    }
    return std::string(cut == 0 ? path.substr(0, 1) : path.substr(0, cut));
}

std::string FileNameOf(std::string_view path) {
    const auto cut = path.find_last_of('/');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FindProgram(std::string_view name, std::string_view searchPath) {
    while (!searchPath.empty()) {
        const auto cut = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, cut);
        searchPath =
            cut == std::string_view::npos ? std::string_view() : searchPath.substr(cut + 1);
        if (folder.empty()) {
            continue;  // an empty entry would mean our own working folder: never trust that
        }
        const std::string candidate = std::string(folder) + "/" + std::string(name);
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::optional<LaunchPlan> PlanLaunch(const std::string& path, const std::string& winePath) {
    LaunchPlan plan{path, {}, FolderOf(path)};
    if (IsWindowsProgram(path)) {
        if (winePath.empty()) {
            return std::nullopt;
        }
        plan.Program = winePath;
        plan.Arguments = {path};
    }
    return plan;
}
