/*
 * Finds pointer paths that lead from the emulator's process memory to the start of the game's RAM,
 * narrows them across emulator restarts, and turns a chosen path into the working preset. The RAM
 * start is derived from the typed process address, console address, system and RAM size. The scan
 * runs on a worker thread that reports progress and its result back to the GUI thread through
 * queued calls, and it must be cancelled and joined before the dialog closes or dies. setBusy
 * gates the inputs and buttons while a scan runs, and paths_ holds the list the table shows, row
 * for row.
 */
#include "gui/hook/pointer_paths_dialog.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/pointer_preset.h"
#include "core/hook/ram_access.h"
#include "core/hook/ram_address.h"
#include "core/platform/user_dialogs.h"
#include "gui/app_state.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/qt_text.h"

PointerPathsDialog::PointerPathsDialog(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("PointerPathsDialog"));
    setWindowTitle(QStringLiteral("Find pointer paths"));
    processAddress_ = Named(new QLineEdit, "ProcessAddress");
    // The process address takes up to 16 hex digits, a full 64-bit pointer; the console address
    // and RAM size take up to 8.
    InstallHexFilter(processAddress_, 16);
    consoleAddress_ = Named(new QLineEdit, "ConsoleAddress");
    InstallHexFilter(consoleAddress_, 8);
    system_ = Named(new QComboBox, "PathSystem");
    AddGameSystems(system_);
    ramSize_ = Named(new QLineEdit, "PathRamSize");
    InstallHexFilter(ramSize_, 8);
    ramStart_ = Named(new QLabel, "RamStartFound");
    find_ = Named(new QPushButton(QStringLiteral("Find")), "Find");
    cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel")), "Cancel");
    progress_ = Named(new QProgressBar, "ScanProgress");
    table_ = Named(new QTableWidget, "Paths");
    MakeReportList(table_);
    ListViewAddCol(table_, QStringLiteral("Path"), COL_PATH, 380);
    ListViewAddCol(table_, QStringLiteral("Levels"), COL_LEVELS, 50);
    check_ = Named(new QPushButton(QStringLiteral("Check after restart")), "CheckAfterRestart");
    makePreset_ = Named(new QPushButton(QStringLiteral("Make preset")), "MakePreset");
    status_ = Named(new QLabel, "ScanStatus");
    status_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Process address of a value (hex)"), processAddress_);
    form->addRow(QStringLiteral("Its console address (hex)"), consoleAddress_);
    form->addRow(QStringLiteral("Game System"), system_);
    form->addRow(QStringLiteral("RAM Size (hex)"), ramSize_);
    form->addRow(QStringLiteral("RAM start"), ramStart_);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(find_);
    scanRow->addWidget(cancelButton_);
    scanRow->addWidget(progress_, 1);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(check_);
    pathRow->addWidget(makePreset_);
    pathRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(scanRow);
    layout->addWidget(table_, 1);
    layout->addLayout(pathRow);
    layout->addWidget(status_);
    resize(560, 420);

    connect(processAddress_, &QLineEdit::textChanged, this, &PointerPathsDialog::onInputChanged);
    connect(consoleAddress_, &QLineEdit::textChanged, this, &PointerPathsDialog::onInputChanged);
    connect(ramSize_, &QLineEdit::textChanged, this, &PointerPathsDialog::onInputChanged);
    connect(system_, &QComboBox::activated, this, &PointerPathsDialog::onSystemChosen);
    // The hooked preset's system; a PC preset (the whole process) says nothing of the game's, so
    // the user chooses it.
    if (const Preset& p = state_.Settings.CurrPreset; p.GameSystem != SYSTEM_PC) {
        ComboSelFromData(system_, static_cast<int>(p.GameSystem));
        // Choosing the preset's system here also fills RAM Size from it, just as a user pick
        // would.
        onSystemChosen();
    } else {
        system_->setCurrentIndex(-1);
    }
    // A result picked elsewhere fills an empty process address before the first input check, so
    // the RAM start may already show when the dialog opens.
    TakePickedResult();
    connect(find_, &QPushButton::clicked, this, &PointerPathsDialog::onFind);
    // The button only raises the flag; the worker sees it through control.cancel and ends the scan
    // on its own.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(check_, &QPushButton::clicked, this, &PointerPathsDialog::onCheckAfterRestart);
    connect(makePreset_, &QPushButton::clicked, this, &PointerPathsDialog::onMakePreset);
    // setBusy(false) and then onInputChanged set the buttons and the RAM start label for the
    // starting inputs.
    setBusy(false);
    onInputChanged();
    status_->setText(QStringLiteral(
        "Find a value with a full-process search, type its process address and the address the "
        "game uses for it, then Find."));
}

// The worker captures this and the dialog's members, so it is cancelled and joined before they are
// destroyed.
PointerPathsDialog::~PointerPathsDialog() {
    StopScan();
}

// Closing stops a running scan so a hidden dialog never keeps reading the process; the dialog
// lives on, and the result the worker already queued still reaches onScanFinished.
void PointerPathsDialog::closeEvent(QCloseEvent* event) {
    StopScan();
    event->accept();
}

void PointerPathsDialog::StopScan() {
    if (worker_.joinable()) {
        cancel_ = true;
        worker_.join();
    }
}

void PointerPathsDialog::TakePickedResult() {
    // Fills only an empty, enabled field, so a typed address is never overwritten and nothing
    // changes during a scan, when setBusy disables the field.
    if (state_.PickedResult && processAddress_->text().isEmpty() && processAddress_->isEnabled()) {
        processAddress_->setText(Text(AddressText(*state_.PickedResult)));
    }
}

// With a whole-process preset the result is already a process address. Otherwise it is a console
// address, and the process address is the RAM base plus the result's offset within RAM.
void PointerPathsDialog::TakeResult(std::uint64_t address) {
    if (scanning()) {
        return;
    }
    const Preset& preset = state_.Settings.CurrPreset;
    if (ReadsWholeProcess(preset)) {
        processAddress_->setText(Text(AddressText(address)));
        return;
    }
    // The bits set in mask are cleared to leave the offset. For example, if the mask were
    // 0xFF000000, the address 0x80123456 would add 0x123456 to the base.
    const std::uint64_t mask = GetSystemAddressMask(preset.GameSystem, 4);
    // Only the low 32 bits fit the 8-digit console field.
    consoleAddress_->setText(Text(HexText(address & 0xFFFFFFFF, 8)));
    std::uint64_t base = 0;
    // Without a RAM reader or a found base, the process address is cleared rather than left
    // pointing at the previous game.
    if (state_.Ram && state_.Ram->RamBase(base)) {
        processAddress_->setText(Text(AddressText(base + (address & ~mask))));
    } else {
        processAddress_->clear();
    }
}

// A system with a known RAM size (a nonzero size) sets the field; an unknown one falls back to the
// working preset's RAM size.
void PointerPathsDialog::onSystemChosen() {
    const auto system = static_cast<std::uint32_t>(ComboSelData(system_));
    const std::uint32_t size = SystemRamSize(system);
    SetHexWindow(ramSize_, size != 0 ? size : state_.Settings.CurrPreset.RamSize);
    onInputChanged();
}

// Gives no start until both addresses and a system are given. RamStartFromValue may still give
// none, which onInputChanged explains as a process address below the console address's place in
// RAM.
std::optional<std::uint64_t> PointerPathsDialog::ramStart() const {
    if (processAddress_->text().isEmpty() || consoleAddress_->text().isEmpty() ||
        system_->currentIndex() < 0) {
        return std::nullopt;
    }
    return RamStartFromValue(GetHexWindow(processAddress_),
                             static_cast<std::uint32_t>(GetHexWindow(consoleAddress_)),
                             static_cast<std::uint32_t>(ComboSelData(system_)),
                             static_cast<std::uint32_t>(GetHexWindow(ramSize_)));
}

void PointerPathsDialog::onInputChanged() {
    const std::optional<std::uint64_t> start = ramStart();
    ramStart_->setText(
        start ? Text(AddressText(*start))
        : system_->currentIndex() < 0
            ? QStringLiteral("(choose the game's system)")
            : QStringLiteral("(a process address at or above the console address's place in "
                             "RAM)"));
    // Find also stays off during a scan, even if this runs then.
    find_->setEnabled(start.has_value() && !scanning());
}

// This is the one place that switches the controls between scanning and idle. Check and Make
// preset also need a non-empty path list.
void PointerPathsDialog::setBusy(bool busy) {
    find_->setEnabled(!busy && ramStart().has_value());
    cancelButton_->setEnabled(busy);
    check_->setEnabled(!busy && !paths_.empty());
    makePreset_->setEnabled(!busy && !paths_.empty());
    for (QWidget* w :
         {static_cast<QWidget*>(processAddress_), static_cast<QWidget*>(consoleAddress_),
          static_cast<QWidget*>(system_), static_cast<QWidget*>(ramSize_)}) {
        w->setEnabled(!busy);
    }
}

void PointerPathsDialog::onFind() {
    const std::optional<std::uint64_t> start = ramStart();
    const int pid = state_.Hook->pid();
    // A second press while a scan runs does nothing.
    if (!start || scanning()) {
        return;
    }
    // A zero pid or a VerifyHook result of 0 counts as no live hook.
    if (pid == 0 || state_.Hook->VerifyHook() == 0) {
        dialogs_.error(
            "Hook the emulator first: pointer paths are found in a running process. "
            "(FindPointerPaths)");
        return;
    }
    // Asked before the scan: the paths are checked against it, and the preset needs it.
    if (GetHexWindow(ramSize_) == 0) {
        dialogs_.error(
            "Type the game's RAM Size first: its highest offset in hex, such as 7FFFFF for 8 "
            "MiB. The paths must lead to that much mapped memory, and the preset made of one "
            "needs it. (FindPointerPaths)");
        ramSize_->setFocus();
        return;
    }
    // The start is kept apart from the fields, so the reports and the restart check refer to what
    // was scanned even if the fields change later.
    scannedStart_ = start;
    paths_.clear();
    // The old list is cleared before the scan, so a failed scan leaves Check and Make preset
    // disabled.
    ShowPaths(paths_);
    cancel_ = false;
    progress_->setRange(0, 100);
    progress_->setValue(0);
    status_->setText(QStringLiteral("Reading the process's writable memory..."));
    setBusy(true);
    ProcessMemory& memory = state_.Hook->memory();
    const std::uint64_t target = *start;
    // The worker touches only memory, the cancel flag and queued calls; every widget change goes
    // back to the GUI thread through invokeMethod.
    worker_ = std::thread([this, &memory, pid, target] {
        PointerScanControl control;
        control.cancel = &cancel_;
        // For example, reading 40 of 100 regions gives 32, and 1 of 4 levels done gives 85. A zero
        // total gives the stage's lowest percentage instead of dividing by zero.
        control.progress = [this](PointerScanStage stage, std::uint64_t done, std::uint64_t total) {
            // Reading is most of the time: 0-80, indexing 80, levels up to 100.
            const int percent = stage == PointerScanStage::Reading
                                    ? static_cast<int>(total ? done * 80 / total : 0)
                                : stage == PointerScanStage::Indexing
                                    ? 80
                                    : 80 + static_cast<int>(total ? done * 20 / total : 0);
            QMetaObject::invokeMethod(
                this, [this, percent] { progress_->setValue(percent); }, Qt::QueuedConnection);
        };
        PointerScanResult result = FindPointerPaths(memory, pid, target, {}, control);
        // The result is moved into the queued call, so onScanFinished runs on the GUI thread with
        // the only copy.
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable { onScanFinished(std::move(result)); },
            Qt::QueuedConnection);
    });
}

void PointerPathsDialog::onScanFinished(PointerScanResult result) {
    // The worker queued this call as its last step, so the join waits at most for its lambda to
    // return. After a StopScan the thread is already joined and this is skipped.
    if (worker_.joinable()) {
        worker_.join();
    }
    progress_->setValue(100);
    switch (result.Status) {
        case PointerScanStatus::Done: {
            // Only a finished scan refills paths_; every other status keeps the list that onFind
            // emptied.
            paths_ = std::move(result.Paths);
            ShowPaths(paths_);
            QString text =
                QStringLiteral(
                    "%1 paths lead to %2 (%3 MiB read%4). Restart the "
                    "emulator, hook it again and Check after restart to "
                    "keep the paths that last.")
                    .arg(paths_.size())
                    .arg(Text(AddressText(*scannedStart_)))
                    .arg(result.BytesRead >> 20)
                    .arg(result.Truncated ? QStringLiteral(", only the shortest kept") : QString());
            if (paths_.empty()) {
                text = QStringLiteral(
                           "No path of up to 3 pointers with offsets up to 0x1000 "
                           "leads to %1. Check the addresses, or try another value.")
                           .arg(Text(AddressText(*scannedStart_)));
            }
            status_->setText(text);
            break;
        }
        case PointerScanStatus::Cancelled:
            status_->setText(QStringLiteral("Cancelled."));
            break;
        case PointerScanStatus::NoProcess:
            status_->setText(
                QStringLiteral("The emulator is not running any more, or its memory map cannot "
                               "be read."));
            break;
        case PointerScanStatus::NoAccess:
            status_->setText(QStringLiteral(
                "Reading the emulator's memory was refused; the Hook tab says how to fix that."));
            break;
        case PointerScanStatus::TargetUnmapped:
            status_->setText(QStringLiteral("Nothing is mapped at %1 in the emulator: check the "
                                            "process address.")
                                 .arg(Text(AddressText(*scannedStart_))));
            break;
    }
    // This re-enables the inputs and sets Check and Make preset by the new list.
    setBusy(false);
}

// Rebuilds the table in list order, so row i shows paths_[i], which onMakePreset relies on. The
// first row is selected so a preset can be made at once.
void PointerPathsDialog::ShowPaths(const std::vector<PointerPath>& paths) {
    table_->setRowCount(0);
    for (const PointerPath& path : paths) {
        ListViewAddRow(table_, {Text(DescribePresetExt(PresetExtFromPath(path))),
                                QString::number(path.Offsets.size())});
    }
    if (!paths.empty()) {
        table_->selectRow(0);
    }
}

void PointerPathsDialog::onCheckAfterRestart() {
    const int pid = state_.Hook->pid();
    if (paths_.empty() || scanning()) {
        return;
    }
    if (pid == 0 || state_.Hook->VerifyHook() == 0) {
        dialogs_.error("Hook the restarted emulator first. (FindPointerPaths)");
        return;
    }
    // A RAM start typed anew for this run is checked exactly; else the paths vote.
    const std::optional<std::uint64_t> start = ramStart();
    // This compares optionals, so an unchanged or empty field leaves the target to the paths'
    // vote.
    const bool typedAnew = start && start != scannedStart_;
    // A path that leads where the RAM Size is not all mapped read garbage on its way.
    const RestartCheck check =
        CheckPathsAfterRestart(state_.Hook->memory(), pid, paths_, typedAnew ? start : std::nullopt,
                               static_cast<std::uint32_t>(GetHexWindow(ramSize_)));
    // When nothing matches, the old list stays, so a check against the wrong process loses no
    // paths.
    if (check.Kept.empty()) {
        status_->setText(QStringLiteral("No path leads anywhere common in process %1; the list "
                                        "was kept. Is this the restarted emulator?")
                             .arg(pid));
        return;
    }
    const std::size_t before = paths_.size();
    std::vector<PointerPath> kept;
    // Kept holds indices into paths_, and they are copied in that order.
    for (const std::size_t i : check.Kept) {
        kept.push_back(paths_[i]);
    }
    paths_ = std::move(kept);
    ShowPaths(paths_);
    status_->setText(QStringLiteral("%1 of %2 paths lead to %3 in process %4.")
                         .arg(paths_.size())
                         .arg(before)
                         .arg(Text(AddressText(check.Target)))
                         .arg(pid));
    // This refreshes the buttons for the shortened list.
    setBusy(false);
}

void PointerPathsDialog::onMakePreset() {
    const int row = table_->currentRow();
    // currentRow is -1 with no selection, and the row must index paths_, which ShowPaths keeps in
    // step with the table.
    if (row < 0 || static_cast<std::size_t>(row) >= paths_.size()) {
        dialogs_.error("Pick a path in the list first. (FindPointerPaths)");
        return;
    }
    const auto ramSize = static_cast<std::uint32_t>(GetHexWindow(ramSize_));
    if (system_->currentIndex() < 0 || ramSize == 0) {
        dialogs_.error("Choose the game's system and its RAM Size first. (FindPointerPaths)");
        return;
    }
    Preset& preset = state_.Settings.CurrPreset;
    // This writes the working preset and its extension in place, with the chosen path, system and
    // RAM size; nothing is stored in the preset list here.
    MakePathPreset(preset, state_.SettingsExt.CurrPreset, paths_[static_cast<std::size_t>(row)],
                   static_cast<std::uint32_t>(ComboSelData(system_)), ramSize);
    (void)SetFieldText(preset.Name, PathPresetName(preset, state_.SettingsExt.CurrPreset));
    // The name is marked %4 but supplied last: each arg call fills the lowest-numbered marker
    // left, so the calls run %1 to %4. RAM Size holds the highest offset, so the byte count is one
    // more: 7FFFFF shows as 0x800000.
    status_->setText(QStringLiteral("The working preset \"%4\" now starts its RAM at %1, a %2 "
                                    "RAM of 0x%3 bytes. Add Preset on the Hook tab keeps it.")
                         .arg(Text(DescribePresetExt(state_.SettingsExt.CurrPreset)))
                         .arg(system_->currentText())
                         .arg(Text(HexText(std::uint64_t{ramSize} + 1, 1)))
                         .arg(Text(FieldText(preset.Name))));
    // This tells listeners that the working preset changed.
    emit presetMade();
}
