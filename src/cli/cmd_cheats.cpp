#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_db_commands.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/cheat_files.h"
#include "core/platform/key_state.h"

int CmdCheats(Session& s, const Args& args) {
    double seconds = 0;
    std::string error;
    if (!OptSeconds(args, "--for", seconds, error))
        return Usage(error);
    if (args.has("--list") && (args.has("--for") || args.has("--enable")))
        return Usage("--list goes alone: it applies nothing");
    if (!RegularFile(args.positional[0], "cheat database"))
        return kFailed;
    auto db = NewCheatDB();
    if (!LoadCheatDB(s.dialogs, *db, args.positional[0]))
        return kFailed;
    if (args.has("--list")) {
        for (int slot = 0; slot < MAX_CODES; ++slot) {
            if (db->Codes[slot].NumLines > 0) {
                std::printf("[%c] %s\n", db->Codes[slot].Enabled ? 'x' : ' ',
                            std::string(FieldText(db->Codes[slot].CodeName)).c_str());
            }
        }
        return kOk;
    }
    for (const std::string& name : args.all("--enable")) {
        bool found = false;
        for (int slot = 0; slot < MAX_CODES; ++slot) {
            if (db->Codes[slot].NumLines > 0 &&
                StringCompareCI(FieldText(db->Codes[slot].CodeName), name) == 0) {
                db->Codes[slot].Enabled = 1;
                found = true;
            }
        }
        if (!found)
            return Usage("no code named \"" + name + "\"");
    }
    if (!s.Attach())
        return kFailed;
    // One pass, or passes at the Cheat page's Write Speed until the time is up.
    const std::uint32_t rate = s.settings->CheatWriteRate ? s.settings->CheatWriteRate : 100;
    NoKeysHeld keys;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
    for (;;) {
        {
            RamAccess::OneCheck tick(*s.ram);
            if (!tick.hooked() && !s.StillHooked())
                return kFailed;
            ApplyCheats(*s.ram, s.preset(), *db, keys, s.settings->CheatButton);
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero())
            return kOk;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(left, std::chrono::milliseconds(rate)));
    }
}

namespace {

bool FindForm(const std::string& typed, CheatFileForm& form) {
    const std::optional<CheatFileForm> found = CheatFileFormByShortName(typed);
    if (found) {
        form = *found;
    }
    return found.has_value();
}

}  // namespace

int CmdCheatsImport(Session& s, const Args& args) {
    std::uint32_t system = 0;
    if (!args.has("--system"))
        return Usage("cheats import needs --system (" + SystemNames() +
                     "): the codes' system is never guessed");
    if (!FindSystem(args.get("--system"), system))
        return Usage("--system takes " + SystemNames() + ", not \"" + args.get("--system") + "\"");
    std::optional<CheatFileForm> form;
    if (args.has("--form")) {
        CheatFileForm f{};
        if (!FindForm(args.get("--form"), f))
            return Usage("--form takes " + CheatFileFormShortNames() + ", not \"" +
                         args.get("--form") + "\"");
        form = f;
    }
    const std::string& file = args.positional[0];
    const std::string& dbFile = args.positional[1];
    if (!RegularFile(file, "cheat file"))
        return kFailed;
    auto db = NewCheatDB();
    if (!CheatDBMissing(dbFile) && !LoadCheatDB(s.dialogs, *db, dbFile))
        return kFailed;
    std::uint8_t changed = 0;
    ImportReport report;
    if (ImportCodes(s.dialogs, *db, changed, system, file, form, args.get("--game"), {}, report) ==
            0 ||
        SaveCheatDB(s.dialogs, *db, dbFile) == 0)
        return kFailed;
    std::printf("%s\n", ImportReportText(report, file).c_str());
    return kOk;
}

int CmdCheatsExport(Session& s, const Args& args) {
    CheatFileForm form = CheatFileForm::RetroArch;
    if (args.has("--form") && !FindForm(args.get("--form"), form))
        return Usage("--form takes " + CheatFileFormShortNames() + ", not \"" + args.get("--form") +
                     "\"");
    if (!CheatFileFormNeedsRom(form) && args.has("--rom"))
        return Usage("--rom goes with --form mupen64plus only");
    const std::string& dbFile = args.positional[0];
    const std::string& file = args.positional[1];
    if (!RegularFile(dbFile, "cheat database"))
        return kFailed;
    auto db = NewCheatDB();
    if (!LoadCheatDB(s.dialogs, *db, dbFile))
        return kFailed;
    ExportReport report;
    if (ExportCodes(s.dialogs, *db, form, args.has("--ticked"), file, args.get("--rom"), report) ==
        0)
        return kFailed;
    std::printf("%s\n", ExportReportText(report, form, file).c_str());
    return kOk;
}
