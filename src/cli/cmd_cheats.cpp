#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/commands.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_engine.h"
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
