/*
 * Finds the running program's folder from the /proc/self/exe link, and from that folder the data
 * folder that a fixed relative path names. Both results end in '/' and are empty when not found.
 */
#include "core/platform/paths.h"

#include <filesystem>
#include <system_error>

#ifndef TRAWLER_DATA_FROM_BIN
#define TRAWLER_DATA_FROM_BIN "../share/trawler"
#endif

std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) {
        return {};
    }
    std::string folder = exe.parent_path().string();
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string InstalledDataFolder(std::string_view programFolder) {
    if (programFolder.empty()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path data = std::filesystem::path(programFolder) / TRAWLER_DATA_FROM_BIN;
    if (!std::filesystem::is_directory(data, ec)) {
        return {};
    }
    // lexically_normal folds the relative path's '..' parts, and appending an empty part adds the
    // trailing '/'.
    return (data.lexically_normal() / "").string();
}
