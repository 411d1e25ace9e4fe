#include "cli/session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/permission_doctor.h"
#include "core/platform/paths.h"
#include "core/settings/settings_file.h"

Session::Session() {
    const SettingsLocation where = LocateSettings(ProgramFolder(), XdgDirs::FromEnvironment());
    iniFile = where.INIFile;
    std::string problem;
    LoadSettings(*settings, *defaults, where, ext.get(), &problem);
    if (!problem.empty()) {
        dialogs.error(problem);
    }
    hook = std::make_unique<HookSession>(memory, dialogs, events, settings->CurrPreset);
    hook->CurrPresetExt = &ext->CurrPreset;
    ram = std::make_unique<RamAccess>(*hook);
}

bool Session::Attach(const Args& args) {
    int pid = std::atoi(args.get("--pid", "0").c_str());
    const std::string name(FieldText(preset().ProcessName));
    if (pid == 0) {
        for (const ProcessEntry& e : memory.listProcesses()) {
            if (!name.empty() && StringCompareCI(e.Name, name) == 0 && e.Pid != ::getpid()) {
                pid = e.Pid;
                break;
            }
        }
    }
    if (pid <= 0) {
        std::fprintf(stderr, "trawler-cli: no running process of \"%s\"; hook a preset first\n",
                     name.c_str());
        return false;
    }
    hook->HookedProcess = {0, 0, static_cast<std::uint32_t>(pid), 0};
    if (const int refused = hook->InitHook(); refused != 0) {
        if (refused != 1) {
            return false;  // the message is out
        }
        std::fputs(DoctorReport(pid, DiagnoseAccess(RealSystemView(), pid)).c_str(), stderr);
        return false;
    }
    if (!hook->VerifyHook()) {
        std::fprintf(stderr, "trawler-cli: process %d is not \"%s\"\n", pid, name.c_str());
        return false;
    }
    return true;
}
