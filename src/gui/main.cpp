#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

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
    QApplication::setApplicationVersion(QStringLiteral(TRAWLER_VERSION));

    // Qt's own options (-platform, -style...) are taken by QApplication above; anything left
    // that is not ours is refused rather than ignored.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Memory search and cheat tool for console emulators.\n"
                       "trawler-cli does the same work from the command line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QString wrong;
    if (!parser.parse(QApplication::arguments())) {
        wrong = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        wrong = QStringLiteral("takes no file or name: \"%1\"")
                    .arg(parser.positionalArguments().first());
    }
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "trawler: %s\n%s", qUtf8Printable(wrong),
                     qUtf8Printable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }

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
