#include "core/cheats/cheat_db.h"

#include <cerrno>
#include <cstring>

#include "core/base/fileio.h"

namespace {

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// What is wrong with a loaded image, or empty when it is sound. Later code indexes the line
// arrays by NumLines and reads the texts as C strings, so both must be in bounds.
std::string Flaw(const CheatDBData& db) {
    if (!Terminated(db.GameName)) {
        return "the game name is not terminated";
    }
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        const CheatCode& code = db.Codes[slot];
        const std::string where = " of code slot " + std::to_string(slot);
        if (code.NumLines < 0 || code.NumLines > MAX_CODE_LINES) {
            return "the line count" + where + " is " + std::to_string(code.NumLines) +
                   ", not 0 to " + std::to_string(MAX_CODE_LINES);
        }
        if (!Terminated(code.CodeName)) {
            return "the name" + where + " is not terminated";
        }
        if (!Terminated(code.CodeNotes)) {
            return "the notes" + where + " are not terminated";
        }
    }
    return {};
}

}  // namespace

std::unique_ptr<CheatDBData> NewCheatDB() {
    return std::make_unique<CheatDBData>();
}

int LoadCheatDB(UserDialogs& dialogs, CheatDBData& CheatDB, const std::string& path) {
    const long long length = FileLength(path);
    if (length < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (length != static_cast<long long>(sizeof(CheatDBData))) {
        dialogs.error("Not a code database file: a code database file is exactly " +
                      std::to_string(sizeof(CheatDBData)) + " bytes long, this one has " +
                      std::to_string(length) + ". (LoadCheatDB)");
        return 0;
    }
    auto loaded = NewCheatDB();
    if (LoadStruct(dialogs, loaded.get(), sizeof(CheatDBData), path) == 0) {
        return 0;
    }
    if (const std::string flaw = Flaw(*loaded); !flaw.empty()) {
        dialogs.error("Not a code database file: " + flaw + ". (LoadCheatDB)");
        return 0;
    }
    std::memcpy(&CheatDB, loaded.get(), sizeof CheatDB);
    return 1;
}

std::size_t SaveCheatDB(UserDialogs& dialogs, const CheatDBData& CheatDB, const std::string& path) {
    return SaveStruct(dialogs, CheatDB, path);
}
