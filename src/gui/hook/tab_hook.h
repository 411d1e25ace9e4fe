#pragma once

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

struct AppState;
class UserDialogs;
class GuiHookEvents;
class HookSession;
class PermissionPanel;
class PresetEditor;
class ProcessPicker;

// The "Hook" page: the process picker beside the preset editor, and hooking the emulator at
// once, by a click on a process, by launching it, or when auto-find sees it.
class HookTab : public QWidget {
    Q_OBJECT
  public:
    HookTab(AppState& state, UserDialogs& dialogs, GuiHookEvents& events,
            QWidget* parent = nullptr);

    // Shows CurrPreset in the controls and hooks the first process of its executable (772).
    void ShowPresetAndHook();
    // Only the showing part.
    void ShowPreset();

    // Opens "Find pointer paths" on the value of a result at address.
    void FindPointerPaths(std::uint64_t address);

    // Stops "Auto Find EXE" polling, as closing the program does.
    void StopHookTimer();

    // Where the wine program is looked for ("Run Preset" of a Windows program).
    void setProgramSearchPath(const std::string& searchPath) { searchPath_ = searchPath; }

  signals:
    // The hooked process ended and the hook was let go; its name.
    void hookedProcessEnded(const QString& name);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void buildControls();
    void connectParts();
    void onLaunchHook();
    void onRunPreset();
    void onHooked(const QString& title, const QString& processName);
    // Lets go of any session and hooks process pid; false when it was refused or has gone.
    bool HookProcess(std::uint32_t pid);
    void Launch(const std::string& program);
    void ShowHookState(const QString& title);
    enum class HookOutcome { NoneFound, Hooked, Refused };
    // Hooks the process of that name the user picked, else the first listed, and says so when
    // there are more.
    HookOutcome HookByName(const std::string& name);
    void onAutoFindPolled();
    void onLifeTimer();

    AppState& state_;
    UserDialogs& dialogs_;
    HookSession& hook_;
    GuiHookEvents& events_;
    std::string searchPath_;
    QTimer lifeTimer_;              // notices the hooked process ending
    QString matchNote_;             // more than one process matched the preset
    QString endedNote_;             // the hooked process ended
    QString refusedNote_;           // Auto Find EXE stopped at a refused hook
    std::uint32_t refusedPid_ = 0;  // the process of the last refused hook
    std::uint32_t chosenPid_ = 0;   // the process the user last picked from the list
    QString hookedName_;

    ProcessPicker* picker_;
    PermissionPanel* doctor_;
    PresetEditor* editor_;
    QPushButton* refresh_;
    QPushButton* launchHook_;
    QPushButton* runPreset_;
};
