#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/process_memory.h"

struct AppState;
class QButtonGroup;
class UserDialogs;
class GuiHookEvents;
class HookSession;
class PointerPathsDialog;
class PermissionPanel;

// The "Hook" page: the running processes, the working preset field by field, the preset store,
// and hooking the emulator at once, by a click, or by polling ("Auto Find EXE").
class HookTab : public QWidget {
    Q_OBJECT
  public:
    // Columns of the process list.
    enum { COL_NAME, COL_SIZE, COL_HANDLE, COL_PATH };

    HookTab(AppState& state, UserDialogs& dialogs, GuiHookEvents& events,
            QWidget* parent = nullptr);

    // Copies every control into CurrPreset (command 769).
    void ReadControls();
    // Shows CurrPreset in the controls and hooks the first process of its executable (772).
    void ShowPresetAndHook();
    // Only the showing part.
    void ShowPreset();
    // 0, or 1 when the processes cannot be listed.
    int ListProcesses();
    // Id of the first listed process of that name, ignoring case; 0 for none.
    std::uint32_t SearchProcList(const std::string& name) const;
    // Every listed process of that name (kernel threads aside), in list order.
    std::vector<std::uint32_t> MatchingProcesses(const std::string& name) const;

    // Stops "Auto Find EXE" polling, as closing the program does.
    void StopHookTimer() { HookTimer.stop(); }

    // Where the wine program is looked for ("Run Preset" of a Windows program).
    void setProgramSearchPath(const std::string& searchPath) { searchPath_ = searchPath; }

  signals:
    // The hooked process ended and the hook was let go; its name.
    void hookedProcessEnded(const QString& name);

  protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void fillCombos();
    void ShowPresetList(int slot);
    void onPresetSelected();
    void onAutoFindChanged();
    void onHookTimer();
    void onProcessPressed(int row);
    void onHookTypeProcess();
    void onHookTypeFile();
    void onFullProcess();
    void onGameSystem();
    // The RAM Path box serves the module-based start types, the RAM Start box the others.
    void ShowRamStartBoxes();
    void onFindPointerPaths();
    void onSet();
    void onLaunchHook();
    void onRunPreset();
    void onAddPreset();
    void onUpdatePreset();
    void onDeletePreset();
    void onResetAll();
    void onExportPreset();
    void onImportPreset();
    void onHooked(const QString& title, const QString& processName);
    // Lets go of any session and hooks process pid.
    void HookProcess(std::uint32_t pid);
    void Launch(const std::string& program);
    int SelectedSlot() const;
    void ShowHookState(const QString& title);
    // Hooks the first listed process of that name and says so when there are more.
    void HookByName(const std::string& name);
    void FilterProcesses();
    ProcessListing RowListing(int row) const;
    void onLifeTimer();

    AppState& state_;
    UserDialogs& dialogs_;
    HookSession& hook_;
    GuiHookEvents& events_;
    std::string searchPath_;
    QTimer HookTimer;
    QTimer lifeTimer_;   // notices the hooked process ending
    QString matchNote_;  // more than one process matched the preset
    QString endedNote_;  // the hooked process ended
    QString hookedName_;
    PermissionPanel* doctor_ = nullptr;

    QTableWidget* processList_;
    QPushButton* refresh_;
    QPushButton* launchHook_;
    QPushButton* runPreset_;
    QLineEdit* processFilter_;
    QCheckBox* showAll_;
    QComboBox* presets_;
    QLineEdit* presetName_;
    QRadioButton* hookProcess_;
    QRadioButton* hookFile_;
    QButtonGroup* hookType_;
    Qt::MouseButton processPress_ = Qt::NoButton;  // the button of the last press on the list
    QLineEdit* programPath_;
    QPushButton* set_;
    QLineEdit* processName_;
    QLineEdit* ramStart_;
    QComboBox* ramStartType_;
    QLineEdit* ramPath_;
    QLineEdit* ramSize_;
    QCheckBox* fullProcess_;
    QComboBox* byteOrder_;
    QComboBox* autoFind_;
    QComboBox* searchAccess_;
    QComboBox* gameSystem_;
    QLineEdit* ndsOffset_;
    QLabel* hookState_;
    PointerPathsDialog* pointerPaths_ = nullptr;
};
