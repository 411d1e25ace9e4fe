#include "core/settings/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/settings/defaults.h"
#include "core/settings/dump_folder.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsWritableFolder(std::string_view folder) {
    return !folder.empty() && ::access(std::string(folder).c_str(), W_OK) == 0;
}

// The block is small; anything larger is not ours.
constexpr std::size_t kMaxExtBlock = 1 << 20;

// Reads at most sizeof(ConfigData) bytes into a zeroed record, and what follows into tail; false
// when the file cannot be opened or read, so that an unreadable file counts as missing.
bool ReadConfigFile(const std::string& path, ConfigData& Settings, std::string& tail) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    std::memset(&Settings, 0, sizeof Settings);
    const std::size_t got = std::fread(&Settings, 1, sizeof Settings, f);
    tail.clear();
    struct stat st {};
    if (got == sizeof Settings && ::fstat(::fileno(f), &st) == 0 &&
        st.st_size > static_cast<off_t>(sizeof Settings)) {
        // Only what the file holds past the record, and one byte past the most we accept.
        const auto rest = static_cast<std::uint64_t>(st.st_size) - sizeof Settings;
        tail.resize(static_cast<std::size_t>(std::min<std::uint64_t>(rest, kMaxExtBlock + 1)));
        tail.resize(std::fread(tail.data(), 1, tail.size(), f));
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::memset(&Settings, 0, sizeof Settings);
        tail.clear();
    }
    return !failed;
}

// Takes the block's entries for the presets whose records still carry them.
void ApplyExtBlock(const ConfigData& Settings, const std::string& tail, PresetExts& ext,
                   std::string* problem) {
    std::vector<ExtEntry> entries;
    std::string why = tail.size() > kMaxExtBlock ? std::string("it is larger than any we write")
                                                 : DecodeExtBlock(tail, entries);
    if (!why.empty()) {
        if (problem) {
            *problem = "The extension block at the end of the configuration file was ignored (" +
                       why +
                       "). Your settings loaded; presets of the types \"Module + Offset\" and "
                       "\"Pointer Path\" now show as \"Static\" at 0. (LoadSettings)";
        }
        return;
    }
    for (ExtEntry& entry : entries) {
        const bool current = entry.Slot == CURRENT_SLOT;
        const Preset& record = current ? Settings.CurrPreset : Settings.Presets[entry.Slot];
        if (StillExtended(record)) {
            (current ? ext.CurrPreset : ext.Presets[entry.Slot]) = std::move(entry.Ext);
        }
    }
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

int LoadSettings(ConfigData& Settings, ConfigData& Defaults, const SettingsLocation& where,
                 PresetExts* ext, std::string* problem) {
    FillDefaults(Defaults, where.DumpFolder);
    if (ext) {
        *ext = PresetExts{};
    }
    int result = 0;
    std::string tail;
    if (!ReadConfigFile(where.INIFile, Settings, tail)) {
        std::memcpy(&Settings, &Defaults, sizeof Settings);
        if (ext) {
            FillDefaultExts(ext->Presets);
        }
        result = 1;
    } else if (ext && !tail.empty()) {
        ApplyExtBlock(Settings, tail, *ext, problem);
    }
    // Our font lives in the GUI, made from Defaults.FontInfo; the handle field has no use here.
    Settings.hFont = 0;
    const std::string_view folder = FieldText(Settings.DumpFolder);
    if (!folder.empty()) {
        MakeFolders(std::string(folder));  // failure shows when the folder is used
    }
    return result;
}

int SaveSettings(UserDialogs& dialogs, const ConfigData& Settings, const std::string& INIFile,
                 const PresetExts* ext) {
    const std::filesystem::path folder = std::filesystem::path(INIFile).parent_path();
    if (!folder.empty()) {
        MakeFolders(folder.string());
    }
    std::vector<ExtEntry> entries;
    if (ext) {
        auto keep = [&](std::uint32_t slot, const Preset& record, const PresetExt& e) {
            if (e.used() && StillExtended(record) && CheckPresetExt(e).empty()) {
                entries.push_back({slot, e});
            }
        };
        keep(CURRENT_SLOT, Settings.CurrPreset, ext->CurrPreset);
        for (std::uint32_t slot = 0; slot < MAX_PRESETS; ++slot) {
            keep(slot, Settings.Presets[slot], ext->Presets[slot]);
        }
    }
    // Without extended presets the file is the bare record, as it always was.
    SaveStruct(dialogs, &Settings, sizeof Settings, INIFile,
               entries.empty() ? std::vector<std::uint8_t>{} : EncodeExtBlock(entries));
    return 0;
}
