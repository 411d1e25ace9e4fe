/*
 * Works on a cheat database from the command line: listing or applying its codes, importing,
 * exporting and adding one code. Each command checks its options first and returns a usage status
 * before it touches files or the process. It then loads the database, whose fixed array of
 * MAX_CODES slots counts a slot as used when NumLines is above zero. Code names are matched
 * without regard to case, both for --enable and when refusing a duplicate name. Import and add
 * write the database back with SaveCheatDB. Applying needs an attached session and repeats at a
 * write rate until the --for time runs out.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
#include "core/cheats/code_text.h"
#include "core/platform/key_state.h"
#include "core/settings/systems.h"

int CmdCheats(Session& s, const Args& args) {
    double seconds = 0;
    std::string error;
    if (!OptSeconds(args, "--for", seconds, error))
        return Usage(error);
    // --list prints and returns before attaching, so --for or --enable would have no effect with
    // it; refusing them makes that plain.
    if (args.has("--list") && (args.has("--for") || args.has("--enable")))
        return Usage("--list goes alone: it applies nothing");
    if (!RegularFile(args.positional[0], "cheat database"))
        return kFailed;
    auto db = NewCheatDB();
    if (!LoadCheatDB(s.dialogs, *db, args.positional[0]))
        return kFailed;
    if (args.has("--list")) {
        // Slots with NumLines 0 are empty and skipped. The mark shows each code's Enabled flag as
        // stored in the file.
        for (int slot = 0; slot < MAX_CODES; ++slot) {
            if (db->Codes[slot].NumLines > 0) {
                std::printf("[%c] %s\n", db->Codes[slot].Enabled ? 'x' : ' ',
                            std::string(FieldText(db->Codes[slot].CodeName)).c_str());
            }
        }
        return kOk;
    }
    // Each --enable name ticks every slot whose name matches without case, so two codes of the
    // same name are both enabled. A name that matches nothing stops the command before attaching.
    // The ticks are never saved to the file.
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
    // With no --for, seconds stays 0, so until is now and the loop returns after exactly one pass.
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
    for (;;) {
        {
            // Each pass runs inside one OneCheck scope. The command fails only when the tick is
            // unhooked and StillHooked also says the process is gone.
            RamAccess::OneCheck tick(*s.ram);
            if (!tick.hooked() && !s.StillHooked())
                return kFailed;
            ApplyCheats(*s.ram, s.preset(), *db, keys, s.settings->CheatButton);
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero())
            return kOk;
        // The sleep is the rate or only the time left, whichever is shorter, so the loop never
        // sleeps past the deadline.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(left, std::chrono::milliseconds(rate)));
    }
}

namespace {

// form changes only on a match, so the caller's default survives a miss.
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
    // Without --form the optional stays empty and is passed to ImportCodes that way.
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
    // A database file that does not exist yet starts from the empty NewCheatDB and is created by
    // the save. One that exists but fails to load stops the import.
    if (!CheatDBMissing(dbFile) && !LoadCheatDB(s.dialogs, *db, dbFile))
        return kFailed;
    std::uint8_t changed = 0;
    ImportReport report;
    // Import and save both report failure as 0. The report is printed only after the file has been
    // written.
    if (ImportCodes(s.dialogs, *db, changed, system, file, form, args.get("--game"), {}, report) ==
            0 ||
        SaveCheatDB(s.dialogs, *db, dbFile) == 0)
        return kFailed;
    std::printf("%s\n", ImportReportText(report, file).c_str());
    return kOk;
}

int CmdCheatsExport(Session& s, const Args& args) {
    // Without --form the export uses the RetroArch form.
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

int CmdCheatsAdd(Session& s, const Args& args) {
    std::uint32_t system = 0;
    if (args.has("--system") && !FindSystem(args.get("--system"), system))
        return Usage("--system takes " + SystemNames() + ", not \"" + args.get("--system") + "\"");
    const std::string& dbFile = args.positional[0];
    const std::string& name = args.positional[1];
    // field has the exact type of CodeName, so the length check here and the memcpy below use the
    // same size. The stated limit is one byte less than the field.
    decltype(CheatCode::CodeName) field;
    if (name.empty() || !SetFieldText(field, name))
        return Usage("a code's NAME has 1 to " + std::to_string(sizeof field - 1) + " bytes");
    // One argument a line, or lines in one argument.
    std::string code;
    // Positionals from the third on are joined with newlines, so the arguments "a" "b" and a
    // single "a\nb" give the same code text.
    for (std::size_t i = 2; i < args.positional.size(); ++i)
        code += (code.empty() ? "" : "\n") + args.positional[i];
    auto db = NewCheatDB();
    // A new database takes its system from --system. An existing one keeps its own system, and a
    // different --system is refused instead of converting.
    if (CheatDBMissing(dbFile)) {
        if (!args.has("--system"))
            return Usage("a new database needs --system (" + SystemNames() +
                         "): the codes' system is never guessed");
        db->CodeSystem = system;
    } else {
        if (!RegularFile(dbFile, "cheat database") || !LoadCheatDB(s.dialogs, *db, dbFile))
            return kFailed;
        if (args.has("--system") && system != db->CodeSystem) {
            std::fprintf(stderr, "trawler-cli: %s holds %s codes, not %s; nothing was added\n",
                         dbFile.c_str(), SystemName(db->CodeSystem).c_str(),
                         SystemName(system).c_str());
            return kFailed;
        }
    }
    // Every used slot is checked, with case ignored, so the name stays unique before anything is
    // parsed or saved.
    for (const CheatCode& c : db->Codes) {
        if (c.NumLines > 0 && StringCompareCI(FieldText(c.CodeName), name) == 0) {
            std::fprintf(stderr,
                         "trawler-cli: %s already holds a code named \"%s\"; nothing was added\n",
                         dbFile.c_str(), name.c_str());
            return kFailed;
        }
    }
    // FindEmptyCode returns NO_CODE_SLOT when every slot is in use.
    const int slot = FindEmptyCode(*db);
    if (slot == NO_CODE_SLOT) {
        std::fprintf(stderr, "trawler-cli: %s holds %d codes, as many as a database can\n",
                     dbFile.c_str(), MAX_CODES);
        return kFailed;
    }
    // The Cheat page's "Set Code": the same reading of the lines, the same refusals.
    if (const ParsedCode parsed = ParseCodeText(db->CodeSystem, code); !parsed.message.empty()) {
        std::fprintf(stderr, "trawler-cli: \"%s\" was not added to %s: %s\n", name.c_str(),
                     dbFile.c_str(), parsed.message.c_str());
        return kFailed;
    }
    std::uint8_t changed = 0;
    if (ParseCode(s.dialogs, *db, changed, code, "", slot) == 0)
        return kFailed;
    // ParseCode was given an empty name, so the checked name is copied into the slot afterwards
    // and before the save.
    std::memcpy(db->Codes[slot].CodeName, field, sizeof field);
    if (SaveCheatDB(s.dialogs, *db, dbFile) == 0)
        return kFailed;
    // The line count is read back from the slot after parsing, so it reports what ParseCode
    // stored.
    const int lines = db->Codes[slot].NumLines;
    std::printf("added \"%s\" (%d code line%s, %s) to %s\n", name.c_str(), lines,
                lines == 1 ? "" : "s", CodeTypeName(db->CodeSystem).c_str(), dbFile.c_str());
    return kOk;
}
