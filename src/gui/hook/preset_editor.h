#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <optional>
#include <string>

struct AppState;
class QButtonGroup;
class QGridLayout;
class UserDialogs;
class PointerPathsDialog;

// The Hook page's preset form: the working preset field by field, the preset store (Add,
// Update, Delete, Export, Import, Reset ALL) and the pointer paths finder.
class PresetEditor : public QWidget {
    Q_OBJECT
  public:
    PresetEditor(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Copies every control into CurrPreset (command 769).
    void ReadControls();
    // Shows CurrPreset in the controls.
    void ShowPreset();
    // Chooses the store's first preset.
    void ChooseFirstPreset();
    // As the page opens: shows the working preset the settings hold (the last run's, or the one
    // trawler-cli made) and hooks it; with none, chooses the store's first.
    void ChooseWorkingPreset();
    // "Run Preset": the Program Path when that file exists; otherwise says so.
    std::optional<std::string> ProgramToRun();
    // "Auto Find EXE" shows "Off": the polling was stopped.
    void ShowAutoFindOff();
    // "Find pointer paths" from the value of a result at address.
    void FindPointerPaths(std::uint64_t address);
    // The hook found the process under this name.
    void setProcessName(const QString& name) { processName_->setText(name); }

  signals:
    // CurrPreset was replaced by a chosen, added, updated or imported preset.
    void presetChosen();
    // "Auto Find EXE" was set to poll every ms (0: off).
    void autoFindChosen(int ms);

  private:
    void buildFields();
    QGridLayout* buildForm();
    void connectFields();
    void fillCombos();
    void ShowPresetList(int slot);
    int SelectedSlot() const;
    void onPresetSelected();
    void onHookTypeProcess();
    void onHookTypeFile();
    void onFullProcess();
    void onGameSystem();
    // The RAM Path box serves the module-based start types, the RAM Start box the others.
    void ShowRamStartBoxes();
    // Reads the RAM Path or the RAM Start into the working preset, or says why not.
    void ReadRamStart();
    void onFindPointerPaths();
    void onSet();
    void onAddPreset();
    void onUpdatePreset();
    void onDeletePreset();
    void onResetAll();
    void onExportPreset();
    void onImportPreset();

    AppState& state_;
    UserDialogs& dialogs_;

    QComboBox* presets_;
    QLineEdit* presetName_;
    QRadioButton* hookProcess_;
    QRadioButton* hookFile_;
    QButtonGroup* hookType_;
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
    PointerPathsDialog* pointerPaths_ = nullptr;
};
