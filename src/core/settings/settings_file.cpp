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
#include "core/settings/config_check.h"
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

// Reads at most sizeof(ConfigData) bytes into a zeroed record (got: how many), and what follows
// into tail. 0, or the error that kept the file from being read (ENOENT when there is none).
int ReadConfigFile(const std::string& path, ConfigData& Settings, std::size_t& got,
                   std::string& tail) {
    std::FILE* f = OpenStreamToRead(path);
    if (!f) {
        return errno;
    }
    std::memset(&Settings, 0, sizeof Settings);
    errno = 0;
    got = std::fread(&Settings, 1, sizeof Settings, f);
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
    return OpenErrorText(error);
}

// Why the bytes read are no settings record, or empty.
std::string NotARecord(const ConfigData& Settings, std::size_t got, const std::string& path) {
    if (got != sizeof Settings) {
        return path + " is " + std::to_string(got) + " bytes, not the " +
               std::to_string(sizeof Settings) + " of a settings file";
    }
    const std::string why = CheckConfigRecord(Settings);
    return why.empty() ? why : path + " is no settings file (" + why + ")";
}

// Takes the block's entries for the presets whose records still carry them. What this program
// cannot read is kept to be written back as it was: entries of a later version's kind and bytes
// after the last entry in ext.Extra, blocks of other versions and whatever is no whole block in
// ext.Unknown. A tail too long for any block is not read: the caller must not save over it.
void ApplyExtBlock(const ConfigData& Settings, const std::string& tail, PresetExts& ext,
                   std::string* problem) {
    std::vector<ExtEntry> entries;
    ExtBlockExtra extra;
    std::vector<std::uint8_t> unknown;
    std::vector<std::string> kept;
    for (std::string_view rest = tail; !rest.empty();) {
        std::uint32_t version = 0;
        const std::size_t frame = ExtBlockFrame(rest, version);
        std::vector<ExtEntry> read;
        ExtBlockExtra more;
        std::string why;
        if (frame == 0) {
            why = DecodeExtBlock(rest, read);
        } else if (version != EXT_BLOCK_VERSION) {
            why = "a block of version " + std::to_string(version) +
                  ", which this program does not know";
        } else {
            why = DecodeExtBlock(rest.substr(0, frame), read, more);
        }
        if (!why.empty()) {
            // Beyond a piece that is no whole block, nothing can be told apart: all of it stays.
            const std::size_t length = frame == 0 ? rest.size() : frame;
            unknown.insert(unknown.end(), rest.begin(), rest.begin() + length);
            kept.push_back(why);
            rest.remove_prefix(length);
            continue;
        }
        if (!more.empty()) {
            kept.push_back(std::to_string(more.Entries.size()) +
                           " entries of a kind it does not know" +
                           (more.Trailer.empty() ? "" : ", and bytes after the last entry"));
        }
        entries.insert(entries.end(), read.begin(), read.end());
        for (auto& entry : more.Entries) {
            extra.Entries.push_back(std::move(entry));
        }
        extra.Trailer.insert(extra.Trailer.end(), more.Trailer.begin(), more.Trailer.end());
        rest.remove_prefix(frame);
    }
    if (!kept.empty() && problem) {
        std::string list;
        for (const std::string& why : kept) {
            list += (list.empty() ? "" : "; ") + why;
        }
        *problem =
            "The extension block at the end of the configuration file holds what this "
            "program cannot read (" +
            list +
            "). It is kept and written back as it is; the presets it describes show as "
            "\"Static\" at 0 here. (LoadSettings)";
    }
    ext.Unknown = std::move(unknown);
    ext.Extra = std::move(extra);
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
    std::size_t got = 0;
    const int error = ReadConfigFile(where.INIFile, Settings, got, tail);
    // A file cut short or of other bytes still may be someone's presets: never replaced either.
    const std::string notRecord = error == 0 ? NotARecord(Settings, got, where.INIFile) : "";
    if (error != 0 || !notRecord.empty()) {
        std::memcpy(&Settings, &Defaults, sizeof Settings);
        if (ext) {
            FillDefaultExts(ext->Presets);
        }
        result = error == ENOENT ? 1 : 2;
        if (problem && error != 0 && error != ENOENT) {
            // A file that is there but cannot be read holds someone's presets: never replaced.
            *problem = "The configuration file " + where.INIFile +
                       " cannot be read: " + SystemError(error) +
                       ". The built-in settings are used, and nothing is saved to it while "
                       "the program runs. (LoadSettings)";
        } else if (problem && error == 0) {
            *problem = notRecord +
                       ": it was not read and will not be saved over. The built-in settings "
                       "are used. (LoadSettings)";
        }
    } else {
        if (const std::string why = UnusableDumpFolder(Settings); !why.empty()) {
            if (problem) {
                *problem = "The dump folder " + std::string(FieldText(Settings.DumpFolder)) +
                           " in " + where.INIFile + " cannot be used here (" + why +
                           "); the dump folder is now " + where.DumpFolder + ". (LoadSettings)";
            }
            std::memcpy(Settings.DumpFolder, Defaults.DumpFolder, sizeof Settings.DumpFolder);
        }
        std::string extProblem;
        if (tail.size() > kMaxExtBlock) {
            // Not read, so never written back: the file is kept as it is.
            result = 2;
            extProblem = where.INIFile + " holds more bytes after the settings than any " +
                         "extension block: the settings loaded, but the file will not be saved "
                         "over, so those bytes stay. (LoadSettings)";
        } else if (ext && !tail.empty()) {
            ApplyExtBlock(Settings, tail, *ext, &extProblem);
        }
        if (problem && !extProblem.empty()) {
            *problem += (problem->empty() ? "" : "\n") + extProblem;
        }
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
        MakeDumpFolder(std::string(folder));  // failure shows when the folder is used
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
    // Without extended presets the file is the bare record, as it always was. Entries of a kind
    // this program does not know stay, but not beside a known one for the same slot.
    ExtBlockExtra extra;
    if (ext) {
        extra.Trailer = ext->Extra.Trailer;
        for (const std::vector<std::uint8_t>& entry : ext->Extra.Entries) {
            const std::uint32_t slot = entry[0] | entry[1] << 8 | entry[2] << 16 |
                                       static_cast<std::uint32_t>(entry[3]) << 24;
            if (std::none_of(entries.begin(), entries.end(),
                             [&](const ExtEntry& e) { return e.Slot == slot; })) {
                extra.Entries.push_back(entry);
            }
        }
    }
    std::vector<std::uint8_t> tail = entries.empty() && extra.empty()
                                         ? std::vector<std::uint8_t>{}
                                         : EncodeExtBlock(entries, extra);
    if (ext) {
        tail.insert(tail.end(), ext->Unknown.begin(), ext->Unknown.end());
    }
    SaveStruct(dialogs, &Settings, sizeof Settings, INIFile, tail);
    return 0;
}
