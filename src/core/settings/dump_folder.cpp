#include "core/settings/dump_folder.h"

#include <cerrno>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"

std::string WithTrailingSlash(std::string_view folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

bool DumpFolderFits(std::string_view folderWithSlash) {
    return folderWithSlash.size() <= MAX_DUMP_FOLDER_LEN;
}

int SetDumpFolder(UserDialogs& dialogs, ConfigData& Settings, std::string_view folder) {
    const std::string text = WithTrailingSlash(folder);
    if (!DumpFolderFits(text)) {
        dialogs.error("Dump folder path too long: it can have at most " +
                      std::to_string(MAX_DUMP_FOLDER_LEN) +
                      " characters so that the search files fit. (SetDumpFolder)");
        return 0;
    }
    if (!MakeFolders(text)) {
        dialogs.error(ErrorText("Unable to create the dump folder (SetDumpFolder,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    return SetFieldText(Settings.DumpFolder, text) ? 1 : 0;
}
