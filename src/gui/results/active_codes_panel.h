#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "core/results/active_codes.h"
#include "gui/widgets/hooked_game.h"

struct AppState;
class UserDialogs;
class CellEditor;
class QGridLayout;

// The Results page's "Active Codes": the list of codes, the fields that add one, and the timer
// that writes the ticked codes into the game at the Activation Speed.
class ActiveCodesPanel : public QWidget {
    Q_OBJECT
  public:
    // Columns of the active codes list.
    enum { CODE_ADDRESS, CODE_VALUE, CODE_SIZE };

    ActiveCodesPanel(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

    // A result was clicked: its address, value and size go into the fields.
    void TakeResult(std::uint64_t address, std::uint64_t value, std::uint32_t size);
    // A result was double-clicked: it becomes a ticked code.
    void ActivateResult(std::uint64_t address, std::uint64_t value, std::uint32_t size);

    // A process was hooked or let go: a hook of another game unticks every code.
    void FollowHook();

    const ActiveCodes& codes() const { return codes_; }

  private:
    void buildControls();
    QGridLayout* buildFields();
    void addButtons(QGridLayout* fields);
    void onAdd();
    void onDelete();
    void onSizeChosen();
    void setValueLimit(int digits);
    void onCodeChanged(QTableWidgetItem* item);
    void onCodeDoubleClicked(int row, int column);
    void onCodeEdited(int row, int column, const QString& text);
    void StartTimerIfAdded(bool appended);
    void onResWriteTimer();
    void ShowCodes();

    AppState& state_;
    UserDialogs& dialogs_;
    ActiveCodes codes_;
    QTimer ResWriteTimer;
    HookedGame hookedGame_;  // the game the ticked codes are for

    QTableWidget* codeList_;
    QLabel* codesNote_ = nullptr;  // why the active codes stopped
    CellEditor* codeEditor_;
    QLineEdit* address_;
    QLineEdit* value_;
    QComboBox* size_;
};
