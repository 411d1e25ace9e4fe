/*
 * Loads, saves and makes code database images. Loading reads the whole file into a fresh heap
 * record, checks its size and then its fields with Flaw, and only then copies it over the caller's
 * database, so any refusal leaves that database untouched. Saving is handed to SaveStruct.
 */
#include "core/cheats/cheat_db.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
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

bool CheatDBMissing(const std::string& path) {
    struct stat st {};
    // Only ENOENT counts: a stat that fails for any other reason, such as no permission, does not
    // make the database missing.
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

int LoadCheatDB(UserDialogs& dialogs, CheatDBData& CheatDB, const std::string& path) {
    auto cannot = [&](int error) {
        dialogs.error("The code database " + path + " cannot be read: " + OpenErrorText(error) +
                      ". Nothing was changed. (LoadCheatDB)");
        return 0;
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenStreamToRead(path),
                                                               &std::fclose);
    struct stat st {};
    if (!file || ::fstat(::fileno(file.get()), &st) != 0) {
        return cannot(errno);
    }
    // The file must be exactly one record long; a shorter or longer file is refused before
    // anything is read.
    if (st.st_size != static_cast<off_t>(sizeof(CheatDBData))) {
        dialogs.error("Not a code database file: a code database file is exactly " +
                      std::to_string(sizeof(CheatDBData)) + " bytes long, this one has " +
                      std::to_string(st.st_size) + ". (LoadCheatDB)");
        return 0;
    }
    // Reading into a separate record keeps a short read or a flawed image from ever reaching
    // CheatDB.
    auto loaded = NewCheatDB();
    // errno is cleared so that a short read which sets no error reports EIO rather than a stale
    // code.
    errno = 0;
    if (std::fread(loaded.get(), 1, sizeof(CheatDBData), file.get()) != sizeof(CheatDBData)) {
        return cannot(errno != 0 ? errno : EIO);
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
