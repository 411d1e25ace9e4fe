#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cheats/add_code.h"
#include "core/cheats/cheat_db.h"
#include "core/platform/key_state.h"
#include "gui/widgets/hooked_game.h"

struct AppState;
class UserDialogs;
class HeaderMenuBar;
class CellEditor;

// Command ids of the page's menu (kept for the settings' CheatWriteRateMenuId and for tests).
enum CheatMenuId : int {
    IDM_CHEATWRITE_OFF = 2049,
    IDM_CHEATWRITE_30S = 2057,
    IDM_NEWDB = 2058,
    IDM_OPENDB = 2059,
    IDM_SAVEDB = 2060,
    IDM_SAVEDBAS = 2061,
    IDM_ALLCODESOFF = 2062,
    IDM_ALLCODESON = 2063,
    IDM_IMPORTCODES = 2064,
    IDM_EXPORTCODES = 2065,
};

// The "Cheat" page: one code database for one game, its codes switched on and off, and the
// enabled ones written into the emulator on timer 4.
class CheatTab : public QWidget {
    Q_OBJECT
  public:
    // Columns of the code list; the hidden one holds each row's slot index as "%x".
    enum { COL_NAME, COL_SLOT };

    CheatTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~CheatTab() override;

    // "New DB": offers to save a changed code database, then starts an empty one.
    void NewDB();
    // At shut-down: offers to save a changed database and keeps its path, so that it opens again
    // at the next start. False when the user cancels: nothing may close.
    bool ShutDown();

    // A process was hooked or let go: a hook of another process, or of the same one as another
    // system, unticks every code.
    void FollowHook();

    // "Add as code" of results: each code in a free slot, unticked, for a game of system. Stops
    // at the first refusal, which it shows; the number added.
    int AddCodes(const std::vector<NamedCode>& codes, std::uint32_t system);

    // The keyboard the cheat device button is polled on; tests hand in a scripted one.
    void useKeyState(KeyState& keys) { keys_ = &keys; }
    const CheatDBData& db() const { return *CheatDB; }

  private:
    void buildControls();
    void buildMenu();
    void onCommand(int id);
    void onHeaderClicked(int index);
    void onOpenDB(bool atStart);
    void ImportCodesFromFile();
    void ExportCodesToFile();
    void ShowList();
    int AddCodeRow(const QString& name, int slot, bool enabled);
    int RowSlot(int row) const;
    void ShowCode(int slot);
    void EmptyBoxes();
    void SetAllCodes(bool on);
    void SetWriteSpeed(int id);
    void ArmTimer();
    void onCheatWriteTimer();
    void onCodeType();
    void onSetCode();
    void onItemChanged(QTableWidgetItem* item);
    void BeginNaming(int row);
    void onNameStored(int row, int column, const QString& text);
    void DeleteSelected();
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::string GameNameText() const;

    AppState& state_;
    UserDialogs& dialogs_;
    std::unique_ptr<CheatDBData> CheatDB;
    std::unique_ptr<KeyState> ownKeys_;
    KeyState* keys_;
    QTimer CheatWriteTimer;
    // The process and system last hooked: the game the ticked codes are for.
    HookedGame hookedGame_;

    HeaderMenuBar* header_;
    QMenu* hCheatMenu_ = nullptr;  // the "Options" pop-up, holding "Write Speed"
    QLineEdit* gameName_;
    QComboBox* codeType_;
    QTableWidget* codeList_;
    CellEditor* lvCodeNameEdit_;
    QPlainTextEdit* codeText_;
    QPlainTextEdit* notes_;
    QPushButton* setCode_;
};
