#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/search/search_params.h"

struct AppState;
class UserDialogs;
class CellEditor;
class HeaderMenuBar;
class StepRunner;

// The "Search" page: the choices of one search step, the extended options list, and the chain's
// commands. A step runs on a worker thread; the page shows its progress and its messages.
class CodeSearchTab : public QWidget {
    Q_OBJECT
  public:
    // Columns of the extended options list; an option's flag is its first cell's Qt::UserRole.
    enum { EX_OPTION, EX_VALUE1, EX_VALUE2 };
    // Menu command ids.
    enum {
        IDM_CHANGE_FOLDER = 1793,
        IDM_HEX = 1794,
        IDM_DEC = 1795,
        IDM_FLOAT = 1796,
        IDM_FOLDER = 1797
    };

    CodeSearchTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~CodeSearchTab() override;

    // Cancels a search step running on its worker and waits for it; the step's files stay as
    // they were before it began.
    void StopRunningStep();
    bool stepRunning() const { return worker_.joinable(); }
    // "Cancel" was pressed, or the window closes, during the running step.
    bool cancelRequested() const { return cancel_; }

    // Entries of the Compare To list: "New Search" and one per step of the chain.
    int compareToCount() const { return compareTo_->count(); }
    // Size and Type as last chosen.
    const SearchData& search() const { return Search; }
    HeaderMenuBar* optionsHeader() const { return header_; }

    // For tests: runs on the worker just before its command.
    void setWorkerStartHook(std::function<void()> hook) { workerStartHook_ = std::move(hook); }

  signals:
    // A step began or ended: whatever would touch the hooked process or the chain waits.
    void stepRunningChanged(bool running);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildMenu();
    // Names the Input Type beside the value boxes and in them.
    void showInputBase();
    void fillLists();
    void fillExOptions();
    void onSizeChanged();
    void onTypeChanged();
    void onQuick(std::uint32_t type);
    void onCommand(int id);
    void onExItemChanged(QTableWidgetItem* item);
    void onExDoubleClicked(int row, int column);
    void onExStored(int row, int column, const QString& text);
    void BeginExEdit(int row, int column);
    void onSearch();
    void onDumpOnly();
    void onLoadSearch();
    void onUndoSearch();
    // Runs work on the worker; FinishStep shows the outcome on the GUI thread.
    void StartWorker(std::function<void()> work);
    void FinishStep(unsigned generation);
    // Reads the dump folder's chain again and shows it; tell: a damaged chain's problem is shown.
    void ReloadChain(bool tell);
    void ShowChain();
    void EmptyTrash();
    void setBusy(bool busy);
    std::uint32_t exFlag(int row) const;

    AppState& state_;
    UserDialogs& dialogs_;
    std::unique_ptr<StepRunner> runner_;
    SearchData Search{};

    std::thread worker_;
    unsigned generation_ = 0;  // of the last step started, so a late report of another is ignored
    std::atomic<bool> cancel_{false};
    std::atomic<int> progressSteps_{0};
    std::function<void()> workerStartHook_;

    HeaderMenuBar* header_ = nullptr;
    QMenu* options_ = nullptr;
    QComboBox* sizes_ = nullptr;
    QComboBox* compareTo_ = nullptr;
    QComboBox* types_ = nullptr;
    QLineEdit* value1_ = nullptr;
    QLineEdit* value2_ = nullptr;
    QLabel* inputBase_ = nullptr;  // the Input Type the values are typed in
    int valueLimit_ = 0;           // characters a value box takes, set with the size or type chosen
    QTableWidget* exList_ = nullptr;
    CellEditor* exEditor_ = nullptr;
    QLabel* counter_ = nullptr;
    // What the counter showed before a running step counted: shown again if the step then fails.
    std::optional<QString> counterBefore_;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QList<QWidget*> stepControls_;  // disabled while a step runs
    bool checkingRule_ = false;
    // Why the dump folder's chain cannot go on, until the user chooses "New Search".
    std::string chainProblem_;
};
