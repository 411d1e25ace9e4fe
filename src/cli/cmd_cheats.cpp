#include "cli/commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_engine.h"
#include "core/platform/key_state.h"

int CmdCheats(Session& s, const Args& args) {
    if (args.positional.empty())
        return Usage("cheats needs a DBFILE");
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
    auto it = args.options.find("--enable");
    if (it != args.options.end()) {
        for (const std::string& name : it->second) {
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
    }
    if (!s.Attach(args))
        return kFailed;
    const double seconds = std::atof(args.get("--for", "0").c_str());
    const std::uint32_t rate = s.settings->CheatWriteRate ? s.settings->CheatWriteRate : 100;
    NoKeysHeld keys;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        RamAccess::OneCheck tick(*s.ram);
        ApplyCheats(*s.ram, s.preset(), *db, keys, s.settings->CheatButton);
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(rate));
    } while (std::chrono::steady_clock::now() < until);
    return kOk;
}
