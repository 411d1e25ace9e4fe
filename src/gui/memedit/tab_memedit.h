#pragma once

#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "core/memview/mem_view.h"

struct AppState;
class UserDialogs;
class HeaderMenuBar;

// The "Memory Editor" page: a screenful of the emulated RAM as 32-bit groups and text, refilled
// on a timer, moved by scroll bar, keys and wheel, edited in place.
class MemoryEditorTab : public QWidget {
    Q_OBJECT
  public:
    // Command ids of menu 1536.
    enum {
        ID_SAVE_DUMP = 1537,
        ID_BYTESWAPPED = 1538,
        ID_RATE_OFF = 1539,
        ID_RATE_LAST = 1546,
    };
    enum { COL_ADDRESS, COL_GROUP0, COL_GROUP3 = 4, COL_ASCII };

    MemoryEditorTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

    // RAM offset of the first row shown; a process address above 4 GiB in full-process mode.
    std::uint64_t CurrMemAddress = 0;
    QTimer MemEditRefreshTimer;

    // Rows the view shows completely.
    int PageRows() const;
    // Off while a search step runs, which owns the dump files.
    void setSaveDumpEnabled(bool enabled);
    // The template's 396 x 333 dialog units.
    QSize sizeHint() const override;

    // Shows the row of a typed address (with or without its console's prefix); an address past
    // the RAM says so and leaves the view where it is.
    void GoToAddress(std::uint64_t address);

  public slots:
    // Shows the RAM from offset on; an offset beyond the RAM leaves the view where it is.
    void ShowRAM(quint64 offset);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void onCommand(int id);
    void onSaveDump();
    void onByteswapped();
    void onRefreshRate(int id);
    void onTimer();
    void onScrollBar(int value);
    // Refills the view from CurrMemAddress (kept inside the RAM).
    void Refresh();
    // Refills from address, which must lie inside the RAM, and stores it as CurrMemAddress.
    void ShowAt(std::uint64_t address);
    // Moves the view by delta bytes, keeping the highlighted screen row.
    void MoveBy(std::int64_t delta);
    void FillList();
    // Columns as wide as their texts, widened alike to fill the view.
    void fitColumns();
    void UpdateScrollBar();
    void ArmTimer();
    void BeginEdit(int row, int column);  // command 773
    void EndEdit(int commit);             // command 774
    // Writes the edited group's bytes; false when the RAM took none of them.
    bool WriteGroup(int row, int column);
    bool onListKey(int key, bool ctrl);
    bool onEditorKey(int key, bool ctrl);
    const Preset& preset() const;
    std::uint32_t SystemMask() const;

    AppState& state_;
    UserDialogs& dialogs_;
    MemView view_;
    HeaderMenuBar* header_ = nullptr;
    QTableWidget* list_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QLineEdit* address_ = nullptr;
    // The edited group's text when the editor opened, and a bit for each digit typed over.
    std::string editShown_;
    std::uint32_t editTyped_ = 0;
    bool settingScroll_ = false;
    // Rows per scroll bar step: a whole process has more rows than the bar's int can count.
    std::uint64_t scrollUnit_ = 1;
    struct {
        bool Editing = false;
        int Item = 0;
        int SubItem = 0;
    } lvMemEditedItem;
};
