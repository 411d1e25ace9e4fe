#include "core/settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/platform/paths.h"
#include "core/settings/defaults.h"
#include "core/settings/dump_folder.h"
#include "core/settings/preset_store.h"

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

// Reads at most sizeof(ConfigData) bytes into a zeroed record, and what follows into tail. 0, or
// the error that kept the file from being read (ENOENT when there is none).
int ReadConfigFile(const std::string& path, ConfigData& Settings, std::string& tail) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        return errno;
    }
    std::memset(&Settings, 0, sizeof Settings);
    errno = 0;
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
    const int error = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (error != 0) {
        std::memset(&Settings, 0, sizeof Settings);
        tail.clear();
    }
    return error;
}

std::string SystemError(int error) {
    return std::string(std::strerror(error)) + " -- Error " + std::to_string(error);
}

// Takes the block's entries for the presets whose records still carry them. Blocks of a version
// this program does not know are kept whole in ext.Unknown, to be written back.
void ApplyExtBlock(const ConfigData& Settings, const std::string& tail, PresetExts& ext,
                   std::string* problem) {
    std::vector<ExtEntry> entries;
    std::vector<std::uint8_t> unknown;
    std::uint32_t unknownVersion = 0;
    std::string why;
    if (tail.size() > kMaxExtBlock) {
        why = "it is larger than any we write";
    }
    for (std::string_view rest = tail; why.empty() && !rest.empty();) {
        std::uint32_t version = 0;
        const std::size_t frame = ExtBlockFrame(rest, version);
        if (frame == 0 || version == EXT_BLOCK_VERSION) {
            std::vector<ExtEntry> read;
            why = DecodeExtBlock(frame == 0 ? rest : rest.substr(0, frame), read);
            entries.insert(entries.end(), read.begin(), read.end());
        } else {
            unknown.insert(unknown.end(), rest.begin(), rest.begin() + frame);
            unknownVersion = version;
        }
        rest.remove_prefix(frame == 0 ? rest.size() : frame);
    }
    if (!why.empty()) {
        if (problem) {
            *problem = "The extension block at the end of the configuration file was ignored (" +
                       why +
                       "). Your settings loaded; presets of the types \"Module + Offset\" and "
                       "\"Pointer Path\" now show as \"Static\" at 0. (LoadSettings)";
        }
        return;
    }
    if (!unknown.empty() && problem) {
        *problem = "The extension block at the end of the configuration file has version " +
                   std::to_string(unknownVersion) +
                   ", which this program does not know. It is "
                   "kept and written back as it is; the presets it describes show as \"Static\" "
                   "at 0 here. (LoadSettings)";
    }
    ext.Unknown = std::move(unknown);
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
    if (InstalledDataFolder(beside).empty() && IsWritableFolder(beside) &&
        DumpFolderFits(beside + "Searches/")) {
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

std::string WindowSettingsFile(const SettingsLocation& where) {
    const std::string folder = std::filesystem::path(where.INIFile).parent_path().string();
    return (folder.empty() ? "" : folder + "/") + "window.ini";
}

int LoadSettings(ConfigData& Settings, ConfigData& Defaults, const SettingsLocation& where,
                 PresetExts* ext, std::string* problem) {
    FillDefaults(Defaults, where.DumpFolder);
    if (ext) {
        *ext = PresetExts{};
    }
    int result = 0;
    std::string tail;
    if (const int error = ReadConfigFile(where.INIFile, Settings, tail); error != 0) {
        std::memcpy(&Settings, &Defaults, sizeof Settings);
        if (ext) {
            FillDefaultExts(ext->Presets);
        }
        result = 1;
        if (error != ENOENT) {
            // A file that is there but cannot be read holds someone's presets: never replaced.
            result = 2;
            if (problem) {
                *problem = "The configuration file " + where.INIFile +
                           " cannot be read: " + SystemError(error) +
                           ". The built-in settings are used, and nothing is saved to it while "
                           "the program runs. (LoadSettings)";
            }
        }
    } else if (ext && !tail.empty()) {
        ApplyExtBlock(Settings, tail, *ext, problem);
    }
    // A preset that cannot hook stays, so nothing is lost, but the user hears of it now.
    if (problem) {
        auto check = [&](const Preset& preset) {
            const std::string why = SlotInUse(preset) ? CheckPreset(preset) : std::string();
            if (!why.empty()) {
                *problem += (problem->empty() ? "" : "\n") + std::string("The preset ") +
                            std::string(FieldText(preset.Name)) + " in " + where.INIFile +
                            " cannot hook: " + why + ". (LoadSettings)";
            }
        };
        check(Settings.CurrPreset);
        for (const Preset& preset : Settings.Presets) {
            check(preset);
        }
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
    if (INIFile.empty()) {
        return 0;  // the load found a file it could not read, and said so
    }
    // Whatever is there must at least be a file this program could have read.
    struct stat st {};
    if (::lstat(INIFile.c_str(), &st) == 0) {
        const int fd = S_ISREG(st.st_mode) ? ::open(INIFile.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        const int error = S_ISREG(st.st_mode) ? errno : EISDIR;
        if (fd < 0) {
            dialogs.error("The configuration file " + INIFile + " was not saved: " +
                          (S_ISDIR(st.st_mode) ? "it is a folder"
                           : S_ISREG(st.st_mode)
                               ? "the file there cannot be read (" + SystemError(error) + ")"
                               : "it is not a plain file") +
                          ", and it is not replaced. (SaveSettings)");
            return 0;
        }
        ::close(fd);
    }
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
    std::vector<std::uint8_t> tail =
        entries.empty() ? std::vector<std::uint8_t>{} : EncodeExtBlock(entries);
    if (ext) {
        tail.insert(tail.end(), ext->Unknown.begin(), ext->Unknown.end());
    }
    SaveStruct(dialogs, &Settings, sizeof Settings, INIFile, tail);
    return 0;
}
