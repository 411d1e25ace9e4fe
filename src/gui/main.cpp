#include <QApplication>

#include "core/platform/linux_process_memory.h"
#include "core/platform/paths.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/main_window.h"
#include "gui/widgets/qt_user_dialogs.h"
#include "gui/window_place.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trawler"));
    QApplication::setOrganizationName(QStringLiteral("Trawler"));
    // Wayland desktops match the window to its menu entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.trawler.Trawler"));

    auto state = AppState::Create();
    const SettingsLocation where = LocateSettings(ProgramFolder(), XdgDirs::FromEnvironment());
    state->INIFile = where.INIFile;
    std::string problem;
    if (LoadSettings(state->Settings, state->Defaults, where, &state->SettingsExt, &problem) == 2) {
        state->INIFile.clear();  // there but unreadable: never saved over in this run
    }

    QtUserDialogs dialogs;
    LinuxProcessMemory memory;
    state->OpenHookSession(memory, dialogs);
    MainWindow window(*state, dialogs);
    dialogs.setOwner(&window);
    // The window opens at the size and place it was closed with.
    const std::string placeFile = WindowSettingsFile(where);
    RestoreWindowPlace(window, placeFile);
    QObject::connect(&app, &QApplication::aboutToQuit, &window,
                     [&window, placeFile] { SaveWindowPlace(window, placeFile); });
    window.show();
    if (!problem.empty()) {
        dialogs.error(problem);
    }
    return QApplication::exec();
}
