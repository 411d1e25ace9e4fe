#include <QApplication>

#include "platform/linux_process_memory.h"
#include "platform/paths.h"
#include "platform/qt_user_dialogs.h"
#include "settings/settings_file.h"
#include "shell/app_state.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trawler"));

    auto state = AppState::Create();
    const SettingsLocation where = LocateSettings(ProgramFolder(), XdgDirs::FromEnvironment());
    state->INIFile = where.INIFile;
    LoadSettings(state->Settings, state->Defaults, where);

    QtUserDialogs dialogs;
    LinuxProcessMemory memory;
    state->OpenHookSession(memory, dialogs);
    MainWindow window(*state, dialogs);
    dialogs.setOwner(&window);
    window.show();
    return QApplication::exec();
}
