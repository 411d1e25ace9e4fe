#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "core/hook/pointer_scan.h"

struct AppState;
class UserDialogs;

// "Find pointer paths": from a value found in the whole process, the paths through the
// emulator's modules that lead to its RAM start, checked against a restart and made a preset.
class PointerPathsDialog : public QDialog {
    Q_OBJECT
  public:
    enum { COL_PATH, COL_LEVELS };

    PointerPathsDialog(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~PointerPathsDialog() override;

    const std::vector<PointerPath>& paths() const { return paths_; }
    // Takes the process address of the result last picked on the Results tab, unless one was
    // typed already.
    void TakePickedResult();
    // Takes the value of a result at address, as the user asked from the Results tab: a
    // whole-process result by its process address, a console's by its console address and
    // where its RAM is now. Not while a scan runs.
    void TakeResult(std::uint64_t address);
    bool scanning() const { return worker_.joinable(); }

  signals:
    // The working preset now starts its RAM at the chosen path.
    void presetMade();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void onInputChanged();
    void onSystemChosen();
    void onFind();
    void onCheckAfterRestart();
    void onMakePreset();
    void onScanFinished(PointerScanResult result);
    void ShowPaths(const std::vector<PointerPath>& paths);
    void StopScan();
    std::optional<std::uint64_t> ramStart() const;
    void setBusy(bool busy);

    AppState& state_;
    UserDialogs& dialogs_;
    QLineEdit* processAddress_;
    QLineEdit* consoleAddress_;
    QComboBox* system_;
    QLineEdit* ramSize_;
    QLabel* ramStart_;
    QPushButton* find_;
    QPushButton* cancelButton_;
    QProgressBar* progress_;
    QTableWidget* table_;
    QPushButton* check_;
    QPushButton* makePreset_;
    QLabel* status_;

    std::vector<PointerPath> paths_;
    std::optional<std::uint64_t> scannedStart_;  // the RAM start the paths were found for
    std::thread worker_;
    std::atomic<bool> cancel_{false};
};
