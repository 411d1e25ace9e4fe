// Code database files: any bytes either load as a whole, sound database or are refused with one
// message and leave the open database as it was. Loaded databases are shown and run.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/platform/key_state.h"
#include "core/platform/scripted_dialogs.h"
#include "fuzz_bounded_ram.h"
#include "fuzz_input_file.h"

namespace {

// Whole files are 1.7 MB, more than the fuzzer makes up. An input starting with 'P' is a list of
// patches (4-byte offset, 1-byte length, bytes) over an empty database's image instead, so the
// checks on sound files are reached too.
void FileBytes(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& image) {
    if (size == 0 || data[0] != 'P') {
        image.assign(data, data + size);
        return;
    }
    image.assign(sizeof(CheatDBData), 0);
    std::size_t at = 1;
    while (at + 5 <= size) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, data + at, 4);
        const std::size_t length = data[at + 4];
        at += 5;
        for (std::size_t k = 0; k < length && at < size; ++k, ++at) {
            image[(offset + k) % image.size()] = data[at];
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fresh 1.7 MB records on every run cost more in page faults than the load itself, so the
    // open database, its copy and the file image live across runs and are refilled here.
    static const auto db = NewCheatDB();
    static const auto before = NewCheatDB();
    static std::vector<std::uint8_t> bytes;
    FileBytes(data, size, bytes);
    FuzzInputFile input(bytes.data(), bytes.size());
    std::memset(db.get(), 0x5A, sizeof(CheatDBData));
    std::memset(before.get(), 0x5A, sizeof(CheatDBData));

    ScriptedDialogs dialogs;
    if (!LoadCheatDB(dialogs, *db, input.path())) {
        if (dialogs.shown.size() != 1 ||
            std::memcmp(db.get(), before.get(), sizeof(CheatDBData)) != 0) {
            std::abort();
        }
        return 0;
    }
    if (bytes.size() != sizeof(CheatDBData) || !dialogs.shown.empty() ||
        std::memcmp(db.get(), bytes.data(), bytes.size()) != 0) {
        std::abort();
    }
    std::size_t shown = 0;
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        const CodeView view = ShowCode(*db, slot);
        shown += view.codeText.size() + view.notesText.size();
    }
    constexpr std::uint32_t kLimit = 0xFFF;
    Preset preset{};
    preset.RamSize = kLimit;
    BoundedRam ram(kLimit, CheatRam::kPassBudget);
    NoKeysHeld keys;
    ApplyCheats(ram, preset, *db, keys, 0);
    return shown > 1'000'000'000 ? 1 : 0;
}
