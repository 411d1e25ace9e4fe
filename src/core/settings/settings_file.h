#pragma once

#include <string>
#include <string_view>

#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"
#include "core/settings/preset_ext.h"

// Where "Trw.cfg" and the default dump folder live.
struct SettingsLocation {
    std::string INIFile;
    std::string DumpFolder;  // ends in '/'
};

struct XdgDirs {
    std::string configHome;  // $XDG_CONFIG_HOME, or empty
    std::string dataHome;    // $XDG_DATA_HOME, or empty
    std::string home;        // $HOME, or empty
    static XdgDirs FromEnvironment();
};

// Beside the program when its folder is writable and not an installed layout (portable use),
// else the XDG folders: an installed program never writes beside itself, even as root. The
// program folder is empty when the program's own path is unknown: then both are relative.
SettingsLocation LocateSettings(std::string_view programFolder, const XdgDirs& xdg);

// The window's size and place are kept beside the configuration file, in "window.ini".
std::string WindowSettingsFile(const SettingsLocation& where);

// 0 when the configuration file was read, 1 when there is none and the built-in defaults were
// taken, 2 when the caller must not save over it (SaveSettings with an empty path), and problem
// says why: it is there but cannot be read (no permission, not a regular file) or is no settings
// file (shorter than the record, or failing CheckConfigRecord), and the defaults are taken; or the
// record is followed by more bytes than any extension block, and the record is taken. A dump
// folder of a sound file that cannot be used here (UnusableDumpFolder) is replaced by the default
// one, and problem says so. Bytes beyond the record are the presets' extension block: it fills
// ext when given; what of it this program cannot read (another version's block, entries of an
// unknown kind, a block cut short, stray bytes) is kept in ext to be written back unchanged, and
// problem says so, while the presets it can read load.
int LoadSettings(ConfigData& Settings, ConfigData& Defaults, const SettingsLocation& where,
                 PresetExts* ext = nullptr, std::string* problem = nullptr);

// Writes the whole record to INIFile, creating its folder, followed by the extension block when a
// preset has one; 0 always, failures are reported. An empty INIFile saves nothing; a file there
// that cannot be read, or no plain file, is reported and left as it is.
int SaveSettings(UserDialogs& dialogs, const ConfigData& Settings, const std::string& INIFile,
                 const PresetExts* ext = nullptr);
