#include "core/hook/hook_session.h"

#include <cerrno>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/launch.h"
#include "core/hook/preset_fit.h"
#include "core/hook/ram_reach.h"
#include "core/settings/preset_store.h"

int HookSession::InitHook() {
    if (const std::string why = CheckPreset(CurrPreset); !why.empty()) {
        dialogs_.error("The preset " + std::string(FieldText(CurrPreset.Name)) +
                       " cannot hook: " + why + ". (InitHook)");
        return 1;
    }
    const int pid = static_cast<int>(HookedProcess.dwProcessId);
    int access = memory_.checkAccess(pid);
    // A process that ends while it is checked refuses everything: it is gone, and the front end
    // says so once, rather than a privilege or a preset problem.
    const auto ended = [&] { return !memory_.isRunning(pid); };
    if ((access == EPERM || access == EACCES) && !ended()) {
        dialogs_.error("Cannot get required privilege");
        events_.hookRefused(pid);
        return 1;
    }
    Located.reset();
    std::string why;
    if (access == 0 && CurrPresetExt && CurrPresetExt->used() && StillExtended(CurrPreset)) {
        why = CheckPresetFits(memory_, pid, *CurrPresetExt, CurrPreset.GameSystem);
        // Not where this build keeps it: the emulator's locator looks for the RAM by what it is.
        if (!why.empty() && !ended()) {
            const BuildFit* fit = BuiltinFitOf(*CurrPresetExt);
            const LocateOutcome found =
                fit ? LocateRam(memory_, pid, fit->Locator, CurrPreset.GameSystem)
                    : LocateOutcome{};
            if (found.PointerAt) {
                Located = LocatedRam{pid, *CurrPresetExt, *found.PointerAt};
                why.clear();
            } else {
                why = CheckPresetFits(memory_, pid, *CurrPresetExt, CurrPreset.GameSystem,
                                      found.Problem);
            }
        }
    }
    if (access == 0 && why.empty() && !Located) {
        if (why = CheckRamReachable(memory_, pid, CurrPreset, CurrPresetExt); !why.empty()) {
            why = "The preset " + std::string(FieldText(CurrPreset.Name)) + " cannot hook: " + why +
                  ". (InitHook)";
        }
    }
    if (!why.empty() && ended()) {
        why.clear();
        access = ESRCH;
    }
    if (!why.empty()) {
        dialogs_.error(why);
        ResetHook();
        return 2;
    }
    HookedProcess.hProcess = access == 0 ? HookedProcess.dwProcessId : 0;
    std::string name = access == 0 ? memory_.moduleName(pid) : std::string();
    name = name.substr(0, 79);
    events_.hookChanged(std::string(APP_TITLE) + " - " + name, name);
    return 0;
}

int HookSession::VerifyHook() {
    if (HookedProcess.hProcess == 0 || HookedProcess.dwProcessId == 0) {
        return 0;
    }
    const std::string name = memory_.moduleName(pid());
    // A name that cannot be read does not match.
    if (name.empty()) {
        return 0;
    }
    return StringCompareCI(name, FieldText(CurrPreset.ProcessName)) == 0 ? 1 : 0;
}

int HookSession::ResetHook() {
    HookedProcess = {};
    Located.reset();
    events_.hookChanged(APP_TITLE, std::string());
    return 0;
}

int HookSession::LaunchAndHook(const std::string& program, const std::string& winePath) {
    const std::optional<LaunchPlan> plan = PlanLaunch(program, winePath);
    if (!plan) {
        dialogs_.error("Cannot start " + FileNameOf(program) +
                       ": it is a Windows program and wine is not installed. Install wine "
                       "(apt-get install wine) to run it. (LaunchAndHook)");
        return 0;
    }
    const int pid = memory_.launch(plan->Program, plan->Arguments, plan->WorkingFolder);
    if (pid <= 0) {
        dialogs_.error(
            ErrorText("Unable to start the program -- Error %u", static_cast<unsigned>(-pid)));
        return 0;
    }
    const auto id = static_cast<std::uint32_t>(pid);
    HookedProcess = {id, id, id, id};
    // The preset stays as it was: the "Process Name" box is not touched.
    events_.hookChanged(std::string(APP_TITLE) + " - " + FileNameOf(program), std::string());
    // A launch is a hook without asking; a program that drops its rights (setuid, a sandbox
    // launcher) can still refuse us, and then the page says why.
    const int access = memory_.checkAccess(pid);
    if (access == EPERM || access == EACCES) {
        events_.hookRefused(pid);
    }
    return 1;
}
