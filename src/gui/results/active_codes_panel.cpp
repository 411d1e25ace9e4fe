/*
 * Keeps a table of active codes (address, hex value and size, each with a tick box) and the fields
 * and buttons under it, and writes the ticked codes to the hooked process on a timer. Results come
 * in through TakeResult, which only fills the fields, or ActivateResult, which adds and ticks a
 * code at once; the Add button, the table's in-place editor and the other buttons also change
 * codes_. Each change ends in ShowCodes, which redraws the whole table from codes_. The
 * single-shot write timer starts when a code is appended and runs again after each pass while Tick
 * reports more to do.
 */
#include "gui/results/active_codes_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <algorithm>

#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/hook/ram_address.h"
#include "core/platform/user_dialogs.h"
#include "gui/app_state.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

// Sixteen hex digits hold a full 64-bit value.
constexpr int kValueDigits = 16;

// Uppercase hex, zero-padded to at least digits: Hex(255, 4) gives "00FF". Longer values are not
// cut.
QString Hex(std::uint64_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

ActiveCodesPanel::ActiveCodesPanel(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("ActiveCodesPanel"));
    // Single-shot: onResWriteTimer decides after each pass whether to start it again.
    ResWriteTimer.setSingleShot(true);
    connect(&ResWriteTimer, &QTimer::timeout, this, &ActiveCodesPanel::onResWriteTimer);
    buildControls();
    (void)hookedGame_.changed(state_);
}

void ActiveCodesPanel::FollowHook() {
    // With no codes there is nothing to untick, so the note is not shown.
    if (!hookedGame_.changed(state_) || codes_.Rows().empty()) {
        return;
    }
    // Codes written to the previous game are unticked rather than deleted, so they can be ticked
    // again for the new one.
    codes_.SetAll(false);
    ShowCodes();
    codesNote_->setText(QStringLiteral(
        "Active codes unticked: another game was hooked. Tick them again to write them there."));
    codesNote_->show();
}

void ActiveCodesPanel::buildControls() {
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);
    codeList_ = Named(new QTableWidget, "ActiveCodes");
    codeList_->setMinimumHeight(60);
    MakeReportList(codeList_);
    codeList_->setFont(fixed);
    ListViewAddCol(codeList_, QStringLiteral("Address"), CODE_ADDRESS, 112);
    // The codes' values are typed and shown in hexadecimal, whatever the search's Input Type.
    ListViewAddCol(codeList_, QStringLiteral("Value (hex)"), CODE_VALUE, 128);
    ListViewAddCol(codeList_, QStringLiteral("Size"), CODE_SIZE, 48);
    codeList_->horizontalHeader()->setStretchLastSection(true);
    // The cell editor works only on the value and size columns; onCodeDoubleClicked opens it and
    // onCodeEdited receives its text.
    codeEditor_ = new CellEditor(codeList_);
    connect(codeList_, &QTableWidget::itemChanged, this, &ActiveCodesPanel::onCodeChanged);
    connect(codeList_, &QTableWidget::cellDoubleClicked, this,
            &ActiveCodesPanel::onCodeDoubleClicked);
    connect(codeEditor_, &CellEditor::stored, this, &ActiveCodesPanel::onCodeEdited);

    // The list takes the room; the fields stay under it.
    auto* codesFrame = Named(new QGroupBox(QStringLiteral("Active Codes")), "ActiveCodesFrame");
    codesNote_ = Named(new QLabel, "ActiveCodesNote");
    codesNote_->setWordWrap(true);
    codesNote_->hide();
    auto* codesBox = new QVBoxLayout(codesFrame);
    codesBox->addWidget(codeList_);
    codesBox->addWidget(codesNote_);
    auto* codes = new QVBoxLayout(this);
    codes->setContentsMargins(0, 0, 0, 0);
    codes->addWidget(codesFrame, 1);
    codes->addLayout(buildFields());
}

QGridLayout* ActiveCodesPanel::buildFields() {
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);
    auto label = [&](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    address_ = Named(new QLineEdit, "CodeAddress");
    address_->setFont(fixed);
    InstallHexFilter(address_, ADDRESS_DIGITS);
    SelectAllOnFocus(address_);
    FitText(address_, QString(ADDRESS_DIGITS, QLatin1Char('D')));
    value_ = Named(new QLineEdit, "CodeValue");
    value_->setFont(fixed);
    value_->setPlaceholderText(QStringLiteral("hex"));
    value_->setToolTip(QStringLiteral("Hexadecimal: type 63 for 99."));
    SelectAllOnFocus(value_);
    FitText(value_, QStringLiteral("DDDDDDDD"));
    size_ = Named(new QComboBox, "CodeSize");
    // The size combo's item data is the byte count (1, 2, 4 or 8), which onAdd and onSizeChosen
    // read back.
    size_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboAddItem(size_, QStringLiteral("8-Bit (1 Byte)"), 1);
    ComboAddItem(size_, QStringLiteral("16-Bit (2 Bytes)"), 2);
    ComboAddItem(size_, QStringLiteral("32-Bit (4 Bytes)"), 4);
    ComboAddItem(size_, QStringLiteral("64-Bit (8 Bytes)"), 8);
    size_->setCurrentIndex(0);
    // The value box takes every digit until the user first chooses a size.
    setValueLimit(kValueDigits);
    connect(size_, &QComboBox::activated, this, &ActiveCodesPanel::onSizeChosen);

    auto* fields = new QGridLayout;
    fields->addWidget(label("Address"), 0, 0);
    fields->addWidget(label("Value (hex)"), 0, 1);
    fields->addWidget(label("Size"), 0, 2);
    fields->addWidget(address_, 1, 0);
    fields->addWidget(value_, 1, 1);
    fields->addWidget(size_, 1, 2);
    addButtons(fields);
    return fields;
}

void ActiveCodesPanel::addButtons(QGridLayout* fields) {
    auto button = [&](const char* text) {
        return Named(new QPushButton(QString::fromLatin1(text)), text);
    };
    auto* add = button("Add");
    auto* remove = button("Delete");
    auto* clearAll = button("Clear All");
    auto* allOn = button("All On");
    auto* allOff = button("All Off");
    connect(add, &QPushButton::clicked, this, &ActiveCodesPanel::onAdd);
    connect(remove, &QPushButton::clicked, this, &ActiveCodesPanel::onDelete);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        // The open cell editor is closed first, so it cannot later store its text into a row that
        // Clear All has removed.
        codeEditor_->End(0);
        codes_.ClearAll();
        ShowCodes();
    });
    connect(allOn, &QPushButton::clicked, this, [this] {
        codes_.SetAll(true);
        ShowCodes();
    });
    connect(allOff, &QPushButton::clicked, this, [this] {
        codes_.SetAll(false);
        ShowCodes();
    });
    fields->addWidget(add, 2, 0);
    fields->addWidget(remove, 2, 1);
    // Clear All spans rows 2 and 3 of column 2 and grows to fill that height.
    fields->addWidget(clearAll, 2, 2, 2, 1);
    clearAll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    fields->addWidget(allOn, 3, 0);
    fields->addWidget(allOff, 3, 1);
}

void ActiveCodesPanel::TakeResult(std::uint64_t address, std::uint64_t value, std::uint32_t size) {
    ComboSelFromData(size_, static_cast<int>(size));
    // Two hex digits per byte: a 2-byte result allows 4 digits, so the value 0x63 shows as "0063".
    setValueLimit(static_cast<int>(2 * size));
    address_->setText(QString::fromStdString(AddressText(address)));
    value_->setText(Hex(value, static_cast<int>(2 * size)));
}

void ActiveCodesPanel::ActivateResult(std::uint64_t address, std::uint64_t value,
                                      std::uint32_t size) {
    bool appended = false;
    // appended reports whether a new row was made, as opposed to an existing one being reused;
    // only a new row starts the timer.
    const int code = codes_.Result2ActiveList(address, value, size, &appended);
    codes_.SetEnabled(code, true);
    ShowCodes();
    StartTimerIfAdded(appended);
}

void ActiveCodesPanel::setValueLimit(int digits) {
    // A shorter limit cuts the text already typed, as a shorter edit limit would not.
    QObject* old = const_cast<QValidator*>(value_->validator());
    InstallHexFilter(value_, digits);
    delete old;
}

void ActiveCodesPanel::onSizeChosen() {
    // Falls back to 1 byte if the selection has no data, which gives a 2-digit limit.
    setValueLimit(2 * ComboSelData(size_, 1));
}

void ActiveCodesPanel::onAdd() {
    const std::uint64_t address = GetHexWindow(address_);
    const u64 value = GetHexWindow(value_);
    const auto size = static_cast<std::uint32_t>(ComboSelData(size_, 1));
    bool appended = false;
    // A negative index means Add refused the code, so the table is left as it is.
    if (codes_.Add(dialogs_, address, value, size, &appended) < 0) {
        return;
    }
    ShowCodes();
    StartTimerIfAdded(appended);
}

void ActiveCodesPanel::onDelete() {
    // The editor is closed before the delete so that it cannot write into the row that moves up.
    codeEditor_->End(0);
    codes_.Delete(codeList_->currentRow());
    ShowCodes();
    // The row that moved up is not chosen: a second press must not delete another code.
    codeList_->setCurrentCell(-1, -1);
    codeList_->clearSelection();
}

void ActiveCodesPanel::StartTimerIfAdded(bool appended) {
    if (!appended) {
        return;
    }
    ResWriteTimer.stop();
    // A rate of 0 turns timed writes off; the codes are still added and ticked.
    if (state_.Settings.ResWriteRate != 0) {
        ResWriteTimer.start(static_cast<int>(state_.Settings.ResWriteRate));
    }
}

void ActiveCodesPanel::onResWriteTimer() {
    ResWriteTimer.stop();
    bool more = false;
    const auto enabled = [this] {
        return std::count_if(codes_.Rows().begin(), codes_.Rows().end(),
                             [](const ActiveCode& code) { return code.Enabled; });
    };
    // The count taken before the write lets this pass tell codes that Tick turned off from codes
    // that were already off.
    const auto before = enabled();
    {
        // The OneCheck object exists only for the length of the Tick call.
        RamAccess::OneCheck check(*state_.Ram);
        more = codes_.Tick(*state_.Ram, state_.Settings.CurrPreset);
    }
    // Codes that turn themselves off say why, rather than unticking in silence.
    if (before > 0 && enabled() == 0) {
        // A handle of 0 is taken to mean no process is hooked, and is reported as the process
        // having ended or been let go.
        const auto pid = static_cast<int>(state_.Hook->HookedProcess.hProcess);
        codesNote_->setText(
            pid == 0 || !state_.Hook->memory().isRunning(pid)
                ? QStringLiteral("Active codes stopped: the hooked process ended or was let go. "
                                 "Hook it again, then tick them.")
                : QStringLiteral("Active codes stopped: a write to the hooked process failed."));
        codesNote_->show();
    } else if (enabled() > 0) {
        codesNote_->hide();
    }
    ShowCodes();
    // The timer stops for good when Tick reports nothing more or the rate has been set to 0; the
    // next appended code starts it again.
    if (more && state_.Settings.ResWriteRate != 0) {
        ResWriteTimer.start(static_cast<int>(state_.Settings.ResWriteRate));
    }
}

void ActiveCodesPanel::ShowCodes() {
    // Signals are blocked so that setting the check states does not call onCodeChanged and write
    // back into codes_.
    const QSignalBlocker quiet(codeList_);
    const int current = codeList_->currentRow();
    const auto& rows = codes_.Rows();
    codeList_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ActiveCode& code = rows[static_cast<std::size_t>(r)];
        ListViewSetRow(codeList_, r, 0,
                       {QString::fromStdString(AddressText(code.Address)), Hex(code.Value, 8),
                        QString::number(code.Size)});
        QTableWidgetItem* item = codeList_->item(r, CODE_ADDRESS);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(code.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    // The previous current row is chosen again only if it still exists after a delete or clear.
    if (current >= 0 && current < codeList_->rowCount()) {
        codeList_->setCurrentCell(current, 0);
    }
}

void ActiveCodesPanel::onCodeChanged(QTableWidgetItem* item) {
    // Only the address column has a tick box, and table rows line up one-to-one with
    // codes_.Rows().
    if (item->column() == CODE_ADDRESS) {
        codes_.SetEnabled(item->row(), item->checkState() == Qt::Checked);
    }
}

void ActiveCodesPanel::onCodeDoubleClicked(int row, int column) {
    if (column != CODE_VALUE && column != CODE_SIZE) {
        return;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= codes_.Rows().size()) {
        return;
    }
    // Two digits a byte, as the value box takes: no digit that the write would drop.
    const ActiveCode& code = codes_.Rows()[static_cast<std::size_t>(row)];
    const int digits =
        column == CODE_VALUE ? static_cast<int>(2 * std::clamp(code.Size, 1u, 8u)) : 1;
    // Begin may refuse to open the editor; no filter is then installed.
    if (!codeEditor_->Begin(row, column)) {
        return;
    }
    // The cell shows eight digits; the editor opens on the code's own, not on a cut of them.
    QLineEdit* box = codeEditor_->box();
    if (column == CODE_VALUE) {
        box->setText(Hex(code.Value, digits));
        box->selectAll();
    }
    InstallHexFilter(box, digits);
}

void ActiveCodesPanel::onCodeEdited(int row, int column, const QString& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= codes_.Rows().size()) {
        return;
    }
    // The row is copied, so codes_ changes only through the Result2ActiveList call at the end.
    ActiveCode code = codes_.Rows()[static_cast<std::size_t>(row)];
    bool ok = false;
    const std::uint64_t number = text.toULongLong(&ok, 16);
    // Empty text fails to parse, too. ShowCodes puts the old text back into the cell.
    if (!ok) {
        dialogs_.error("Enter a hexadecimal number. (CodeListProc)");
        ShowCodes();
        return;
    }
    if (column == CODE_VALUE) {
        if (number == code.Value) {
            ShowCodes();  // unchanged: nothing new to write
            return;
        }
        code.Value = number;
    } else {
        if (number != 1 && number != 2 && number != 4 && number != 8) {
            dialogs_.error("Size must be 1, 2, 4 or 8. (CodeListProc)");
            ShowCodes();
            return;
        }
        // Example: address 0x1002 with size 4 leaves a remainder of 2 and is refused; with size 2
        // it is accepted.
        if (code.Address % number != 0) {
            dialogs_.error(
                "Address must be aligned to match the number of bytes being written, fucknut.");
            ShowCodes();
            return;
        }
        code.Size = static_cast<std::uint32_t>(number);
    }
    // The edited copy goes back through the same call that ActivateResult uses. The appended flag
    // is not asked for, so this call never starts the write timer.
    codes_.Result2ActiveList(code.Address, code.Value, code.Size);
    ShowCodes();
}
