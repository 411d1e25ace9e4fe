#include "settings/settings_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "settings/defaults.h"
#include "settings/dump_folder.h"
#include "shell/fileio.h"
#include "shell/fixed_text.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsWritableFolder(std::string_view folder) {
    return !folder.empty() && ::access(std::string(folder).c_str(), W_OK) == 0;
}

// Reads at most sizeof(ConfigData) bytes into a zeroed record; false when the file cannot be
// opened or read, so that an unreadable file counts as missing.
bool ReadConfigFile(const std::string& path, ConfigData& Settings) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    std::memset(&Settings, 0, sizeof Settings);
    std::fread(&Settings, 1, sizeof Settings, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::memset(&Settings, 0, sizeof Settings);
    }
    return !failed;
}

}  // namespace

XdgDirs XdgDirs::FromEnvironment() {
    return {Env("XDG_CONFIG_HOME"), Env("XDG_DATA_HOME"), Env("HOME")};
}

SettingsLocation LocateSettings(std::string_view programFolder, const XdgDirs& xdg) {
    if (programFolder.empty()) {
        return {"Trw.cfg", "Searches/"};
    }
    const std::string beside = WithTrailingSlash(programFolder);
    if (IsWritableFolder(beside) && DumpFolderFits(beside + "Searches/")) {
        return {beside + "Trw.cfg", beside + "Searches/"};
    }
    // XDG says relative paths in these variables are to be ignored.
    auto base = [&](const std::string& value, const char* fallback) {
        if (!value.empty() && value.front() == '/') {
            return WithTrailingSlash(value);
        }
        return WithTrailingSlash(xdg.home.empty() ? std::string(".") : xdg.home) + fallback;
    };
    SettingsLocation where{base(xdg.configHome, ".config/") + "trawler/Trw.cfg",
                           base(xdg.dataHome, ".local/share/") + "trawler/Searches/"};
    if (!DumpFolderFits(where.DumpFolder)) {
        where.DumpFolder = "Searches/";
    }
    return where;
}

int LoadSettings(ConfigData& Settings, ConfigData& Defaults, const SettingsLocation& where) {
    FillDefaults(Defaults, where.DumpFolder);
    int result = 0;
    if (!ReadConfigFile(where.INIFile, Settings)) {
        std::memcpy(&Settings, &Defaults, sizeof Settings);
        result = 1;
    }
    // Our font lives in the GUI, made from Defaults.FontInfo; the handle field has no use here.
    Settings.hFont = 0;
    const std::string_view folder = FieldText(Settings.DumpFolder);
    if (!folder.empty()) {
        MakeFolders(std::string(folder));  // failure shows when the folder is used
    }
    return result;
}

int SaveSettings(UserDialogs& dialogs, const ConfigData& Settings, const std::string& INIFile) {
    const std::filesystem::path folder = std::filesystem::path(INIFile).parent_path();
    if (!folder.empty()) {
        MakeFolders(folder.string());
    }
    SaveStruct(dialogs, Settings, INIFile);
    return 0;
}
