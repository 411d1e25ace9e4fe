#include "gui/hook/tab_hook.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QMouseEvent>
#include <cstdlib>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/hook_session.h"
#include "core/hook/launch.h"
#include "core/hook/process_rows.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/preset_store.h"
#include "gui/app_state.h"
#include "gui/hook/gui_hook_events.h"
#include "gui/hook/permission_panel.h"
#include "gui/hook/pointer_paths_dialog.h"
#include "gui/widgets/byte_limits.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

constexpr int kHexDigits = 8;
constexpr int kNameLimit = 1023;
constexpr int kPathLimit = MAX_PATH_LEN - 1;
constexpr int kLifeCheckMs = 500;

}  // namespace

HookTab::HookTab(AppState& state, UserDialogs& dialogs, GuiHookEvents& events, QWidget* parent)
    : QWidget(parent),
      state_(state),
      dialogs_(dialogs),
      hook_(*state.Hook),
      events_(events),
      searchPath_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    setObjectName(QStringLiteral("HookTab"));
    HookTimer.setSingleShot(true);
    lifeTimer_.setInterval(kLifeCheckMs);
    connect(&lifeTimer_, &QTimer::timeout, this, &HookTab::onLifeTimer);
    connect(&HookTimer, &QTimer::timeout, this, &HookTab::onHookTimer);
    connect(&events, &GuiHookEvents::hooked, this, &HookTab::onHooked);
    connect(&events, &GuiHookEvents::presetReplaced, this, &HookTab::ShowPresetAndHook);
    // The RAM Start box holds 32 bits: a DS RAM above 4 GiB is shown in full under the list.
    connect(&events, &GuiHookEvents::wideRamFound, this, [this](quint64 base) {
        ShowHookState(window() != nullptr ? window()->windowTitle() : QString());
        hookState_->setText(hookState_->text() + QStringLiteral(", DS RAM at ") +
                            Text(AddressText(base)));
    });

    buildControls();
    ListProcesses();
    fillCombos();
    ShowHookState(QString());
    ShowPresetList(-1);
    presets_->setCurrentIndex(presets_->count() > 0 ? 0 : -1);
    onPresetSelected();
}

void HookTab::buildControls() {
    UseNarrowFont(this);
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);
    auto label = [&](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    auto button = [&](const char* name, const char* text) {
        return Named(new QPushButton(QString::fromLatin1(text)), name);
    };
    auto combo = [&](const char* name) {
        auto* c = Named(new QComboBox, name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    auto edit = [&](const char* name, int limit) {
        auto* e = Named(new QLineEdit, name);
        LimitBytes(e, limit);
        return e;
    };
    auto hexEdit = [&](const char* name) {
        auto* e = edit(name, kHexDigits);
        e->setFont(fixed);
        InstallHexFilter(e, kHexDigits);
        FitText(e, QStringLiteral("DDDDDDDD"));
        return e;
    };

    processList_ = Named(new QTableWidget, "ProcessList");
    MakeReportList(processList_);
    // The page's own narrower face, so name, id and path all show at the first width.
    const QFontMetrics listMetrics(font());
    ListViewAddCol(processList_, QStringLiteral("Name"), COL_NAME,
                   listMetrics.horizontalAdvance(QStringLiteral("trawler-practice")));
    ListViewAddCol(processList_, QStringLiteral("Size"), COL_SIZE,
                   listMetrics.horizontalAdvance(QStringLiteral("0000.00 ")));
    ListViewAddCol(processList_, QStringLiteral("Handle"), COL_HANDLE,
                   listMetrics.horizontalAdvance(QStringLiteral("Handle  ")));
    ListViewAddCol(processList_, QStringLiteral("Full Path"), COL_PATH, 200);
    processList_->horizontalHeader()->setStretchLastSection(true);
    processList_->verticalHeader()->setDefaultSectionSize(listMetrics.height() + 4);
    processList_->setMinimumSize(160, 80);
    // Only the left button hooks: a right click must not hook again.
    processList_->viewport()->installEventFilter(this);
    connect(processList_, &QTableWidget::pressed, this, [this](const QModelIndex& index) {
        if (processPress_ == Qt::LeftButton) {
            onProcessPressed(index.row());
        }
    });

    refresh_ = button("Refresh", "Refresh");
    launchHook_ = button("LaunchHook", "Launch + Hook");
    runPreset_ = button("RunPreset", "Run Preset");
    // Not in the template: finding one process among hundreds, and the ones we need not see.
    processFilter_ = Named(new QLineEdit, "ProcessFilter");
    processFilter_->setPlaceholderText(QStringLiteral("Filter by name, id or path"));
    processFilter_->setClearButtonEnabled(true);
    showAll_ = Named(new QCheckBox(QStringLiteral("Show all")), "ShowAllProcesses");
    showAll_->setToolTip(
        QStringLiteral("Also list processes without an executable (kernel "
                       "threads)"));

    presets_ = combo("Presets");
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presets_->setMinimumContentsLength(20);
    presetName_ = edit("PresetName", kNameLimit);
    hookProcess_ = Named(new QRadioButton(QStringLiteral("Process")), "HookProcess");
    hookFile_ = Named(new QRadioButton(QStringLiteral("File")), "HookFile");
    hookType_ = new QButtonGroup(this);
    hookType_->addButton(hookProcess_);
    hookType_->addButton(hookFile_);
    programPath_ = edit("ProgramPath", kPathLimit);
    set_ = button("SetPath", "Set");
    set_->setMaximumWidth(set_->minimumSizeHint().width() + 8);
    processName_ = edit("ProcessName", kNameLimit);
    ramStart_ = hexEdit("RamStart");
    // Takes a whole 64-bit address, so one pasted from a 64-bit emulator is refused with a
    // word why rather than cut to its first 8 digits.
    LimitBytes(ramStart_, 16);
    InstallHexFilter(ramStart_, 16);
    FitText(ramStart_, QStringLiteral("DDDDDDDDDDDD"));
    ramStartType_ = combo("RamStartType");
    ramSize_ = hexEdit("RamSize");
    fullProcess_ = Named(new QCheckBox(QStringLiteral("Full Process")), "FullProcess");
    byteOrder_ = combo("ByteOrder");
    autoFind_ = combo("AutoFindExe");
    searchAccess_ = combo("SearchAccess");
    gameSystem_ = combo("GameSystem");
    ndsOffset_ = hexEdit("NdsOffset");
    ndsOffset_->setText(QStringLiteral("0"));

    auto* add = button("AddPreset", "Add Preset");
    auto* update = button("UpdatePreset", "Update Preset");
    auto* remove = button("DeletePreset", "Delete Preset");
    auto* exportPreset = button("ExportPreset", "Export Preset");
    auto* importPreset = button("ImportPreset", "Import Preset");
    auto* resetAll = button("ResetAll", "Reset ALL");

    // Not in the template: where 64-bit emulators keep their RAM, and finding it.
    ramPath_ = edit("RamPath", 1024);
    ramPath_->setFont(fixed);
    FitText(ramPath_, QStringLiteral("[libmgba.so+0x4018]+0x0"));
    ramPath_->setToolTip(QStringLiteral(
        "Module + Offset: module+offset, e.g. libcore.so+4018 (<executable> for the program "
        "itself).\nPointer Path: [[module+offset]+offset]+offset, through a pointer at each "
        "level."));
    auto* findPaths = button("FindPointerPaths", "Find pointer paths");

    // Not in the template: where the user looks for what is hooked.
    hookState_ = Named(new QLabel, "HookState");
    hookState_->setWordWrap(true);
    hookState_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The process list on the left takes the room; the preset form keeps its rows together.
    auto* left = new QVBoxLayout;
    left->addLayout(Row({refresh_, launchHook_, runPreset_}));
    left->addLayout(Row({processFilter_, showAll_}));
    left->addWidget(processList_, 3);
    // Not in the template: why a hook was refused, under the list until a hook works.
    doctor_ = new PermissionPanel(hook_, events_);
    left->addWidget(doctor_, 2);
    left->addWidget(hookState_);

    auto* grid = new QGridLayout;
    FormGrid form(grid);
    form.add(label("Presets"), presets_);
    form.add(label("Preset Name"), presetName_);
    form.add(label("Hook Type"), Row({hookProcess_, hookFile_, nullptr}));
    form.add(label("Program Path"), Row({programPath_, set_}));
    form.add(label("Process Name"), processName_);
    form.add(label("RAM Start"), Row({ramStart_, ramStartType_}));
    form.add(label("RAM Size (hex)"), Row({ramSize_, fullProcess_}));
    form.add(label("Byte Order"), byteOrder_);
    form.add(label("Auto Find EXE"), autoFind_);
    form.add(label("Search Access"), searchAccess_);
    form.add(label("Game System"), gameSystem_);
    form.span(Row({label("Code/Entry Offset (NDS Only)"), ndsOffset_, nullptr}));
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(update, 0, 1);
    buttons->addWidget(remove, 0, 2);
    buttons->addWidget(exportPreset, 1, 0);
    buttons->addWidget(importPreset, 1, 1);
    buttons->addWidget(resetAll, 1, 2);
    form.span(buttons);
    form.add(label("RAM Path"), Row({ramPath_, findPaths}));
    grid->setRowStretch(form.row(), 1);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addSpacing(DialogUnits(font()).x(12));
    page->addLayout(grid, 0);

    connect(refresh_, &QPushButton::clicked, this, [this] { ListProcesses(); });
    connect(processFilter_, &QLineEdit::textChanged, this, &HookTab::FilterProcesses);
    connect(showAll_, &QCheckBox::toggled, this, &HookTab::FilterProcesses);
    connect(launchHook_, &QPushButton::clicked, this, &HookTab::onLaunchHook);
    connect(runPreset_, &QPushButton::clicked, this, &HookTab::onRunPreset);
    connect(presets_, &QComboBox::activated, this, &HookTab::onPresetSelected);
    connect(hookProcess_, &QRadioButton::clicked, this, &HookTab::onHookTypeProcess);
    connect(hookFile_, &QRadioButton::clicked, this, &HookTab::onHookTypeFile);
    connect(set_, &QPushButton::clicked, this, &HookTab::onSet);
    connect(fullProcess_, &QCheckBox::clicked, this, &HookTab::onFullProcess);
    connect(autoFind_, &QComboBox::activated, this, &HookTab::onAutoFindChanged);
    connect(gameSystem_, &QComboBox::activated, this, &HookTab::onGameSystem);
    connect(ramStartType_, &QComboBox::activated, this, &HookTab::ShowRamStartBoxes);
    connect(findPaths, &QPushButton::clicked, this, &HookTab::onFindPointerPaths);
    connect(add, &QPushButton::clicked, this, &HookTab::onAddPreset);
    connect(update, &QPushButton::clicked, this, &HookTab::onUpdatePreset);
    connect(remove, &QPushButton::clicked, this, &HookTab::onDeletePreset);
    connect(exportPreset, &QPushButton::clicked, this, &HookTab::onExportPreset);
    connect(importPreset, &QPushButton::clicked, this, &HookTab::onImportPreset);
    connect(resetAll, &QPushButton::clicked, this, &HookTab::onResetAll);
}

void HookTab::fillCombos() {
    ComboAddItem(ramStartType_, QStringLiteral("Static"), RAMSTART_STATIC);
    ComboAddItem(ramStartType_, QStringLiteral("Pointer"), RAMSTART_POINTER);
    ComboAddItem(ramStartType_, QStringLiteral("Module + Offset"), RAMSTART_MODULE_OFFSET);
    ComboAddItem(ramStartType_, QStringLiteral("Pointer Path"), RAMSTART_POINTER_PATH);
    ComboAddItem(byteOrder_, QStringLiteral("Little Endian (System)"), BYTEORDER_LITTLE);
    ComboAddItem(byteOrder_, QStringLiteral("Little Endian (Big Endian System)"),
                 BYTEORDER_LITTLE_BIG_SYS);
    ComboAddItem(byteOrder_, QStringLiteral("Big Endian"), BYTEORDER_BIG);
    const std::pair<const char*, int> intervals[] = {
        {"Off", 0},          {"100ms", 100},        {"500ms", 500},
        {"1 Second", 1000},  {"10 Seconds", 10000}, {"30 Seconds", 30000},
        {"1 Minute", 60000},
    };
    for (const auto& [text, ms] : intervals) {
        ComboAddItem(autoFind_, QString::fromLatin1(text), ms);
    }
    ComboAddItem(searchAccess_, QStringLiteral("Auto"), ACCESS_AUTO);
    ComboAddItem(searchAccess_, QStringLiteral("Array (faster, more RAM usage)"), ACCESS_ARRAY);
    ComboAddItem(searchAccess_, QStringLiteral("File (might be slightly slower)"), ACCESS_FILE);
    AddGameSystems(gameSystem_);
    ComboSelFromData(byteOrder_, BYTEORDER_LITTLE);
    searchAccess_->setCurrentIndex(ACCESS_AUTO);
}

void HookTab::ReadControls() {
    Preset& p = state_.Settings.CurrPreset;
    // The boxes' limits keep the texts within their fields; a longer one (wide characters) is
    // refused rather than cut.
    const bool fits = SetFieldText(p.Name, presetName_->text().toStdString()) &
                      SetFieldText(p.ProgramPath, programPath_->text().toStdString()) &
                      SetFieldText(p.ProcessName, processName_->text().toStdString());
    if (!fits) {
        dialogs_.error(
            "Preset Name, Program Path or Process Name is too long for a preset; it was not "
            "stored. (ReadControls)");
    }
    p.RamSize = static_cast<std::uint32_t>(GetHexWindow(ramSize_));
    // Neither checked (a preset of another hook type shown): the type stays as it was.
    if (hookProcess_->isChecked() || hookFile_->isChecked()) {
        p.HookType = hookProcess_->isChecked() ? HOOK_PROCESS : HOOK_FILE;
    }
    const auto type = static_cast<std::uint32_t>(std::max(0, ramStartType_->currentIndex()));
    PresetExt& ext = state_.SettingsExt.CurrPreset;
    if (type == RAMSTART_MODULE_OFFSET || type == RAMSTART_POINTER_PATH) {
        PresetExt read;
        std::string why = ParsePresetExt(ramPath_->text().toStdString(), read);
        if (why.empty() && read.RamStartType != type) {
            why = type == RAMSTART_MODULE_OFFSET
                      ? "a Module + Offset is written module+offset, without brackets"
                      : "a Pointer Path has at least one level: [module+offset]+offset";
        }
        if (why.empty()) {
            ext = std::move(read);
            MarkExtended(p);
        } else {
            dialogs_.error("RAM Path: " + why +
                           ". The preset's RAM location was not changed. (ReadControls)");
        }
    } else if (const std::uint64_t start = GetHexWindow(ramStart_); start > 0xFFFFFFFFu) {
        dialogs_.error("RAM Start: " + AddressText(start) +
                       " is above 4 GiB, where a Static or Pointer RAM Start cannot reach; "
                       "choose \"Module + Offset\" or \"Pointer Path\" (Find pointer paths "
                       "finds one). The preset's RAM location was not changed. (ReadControls)");
    } else {
        p.RamStart = static_cast<std::uint32_t>(start);
        p.RamStartType = type;
        ext = {};
    }
    p.FullProcess = fullProcess_->isChecked() ? 1 : 0;
    p.ByteOrder = static_cast<std::uint32_t>(ComboSelData(byteOrder_));
    p.SearchAccess = static_cast<std::uint32_t>(std::max(0, searchAccess_->currentIndex()));
    p.GameSystem = static_cast<std::uint32_t>(ComboSelData(gameSystem_));
    p.NdsOffset = static_cast<std::uint32_t>(GetHexWindow(ndsOffset_));
}

void HookTab::ShowPresetAndHook() {
    ShowPreset();
    endedNote_.clear();
    matchNote_.clear();
    if (hook_.HookedProcess.hProcess != 0) {
        hook_.ResetHook();
    }
    ListProcesses();
    HookByName(std::string(FieldText(state_.Settings.CurrPreset.ProcessName)));
}

void HookTab::ShowPreset() {
    const Preset& p = state_.Settings.CurrPreset;
    presetName_->setText(Text(FieldText(p.Name)));
    programPath_->setText(Text(FieldText(p.ProgramPath)));
    processName_->setText(Text(FieldText(p.ProcessName)));
    ramStart_->setText(Text(HexText(p.RamStart, 8)));
    SetHexWindow(ramSize_, p.RamSize);
    SetHexWindow(ndsOffset_, p.NdsOffset);
    const PresetExt& ext = state_.SettingsExt.CurrPreset;
    if (ext.used() && StillExtended(p)) {
        ramStartType_->setCurrentIndex(static_cast<int>(ext.RamStartType));
        ramPath_->setText(Text(DescribePresetExt(ext)));
    } else {
        ramStartType_->setCurrentIndex(p.RamStartType < 2 ? static_cast<int>(p.RamStartType) : -1);
        ramPath_->clear();
    }
    // An exclusive group keeps one button checked: another hook type must show neither.
    hookType_->setExclusive(false);
    hookFile_->setChecked(p.HookType == HOOK_FILE);
    hookProcess_->setChecked(p.HookType == HOOK_PROCESS);
    hookType_->setExclusive(true);
    if (p.HookType == HOOK_PROCESS) {
        onHookTypeProcess();
    } else {
        onHookTypeFile();
    }
    fullProcess_->setChecked(p.FullProcess != 0);
    onFullProcess();
    ComboSelFromData(byteOrder_, static_cast<int>(p.ByteOrder));
    searchAccess_->setCurrentIndex(p.SearchAccess < 3 ? static_cast<int>(p.SearchAccess) : -1);
    ComboSelFromData(gameSystem_, static_cast<int>(p.GameSystem));
    // The box says "Off", so nothing may go on polling behind it.
    ComboSelFromData(autoFind_, 0);
    HookTimer.stop();
    ndsOffset_->setEnabled(p.GameSystem == SYSTEM_NDS);
}

int HookTab::ListProcesses() {
    processList_->setRowCount(0);
    const std::vector<ProcessRow> rows = ProcessRows(hook_.memory());
    for (const ProcessRow& row : rows) {
        const int at = ListViewAddRow(
            processList_, {Text(row.Name), Text(row.Size), Text(row.Handle), Text(row.FullPath)});
        processList_->item(at, COL_NAME)->setData(Qt::UserRole, static_cast<int>(row.Listing));
        if (row.Listing != ProcessListing::Readable) {
            for (int column = 0; column < processList_->columnCount(); ++column) {
                if (QTableWidgetItem* item = processList_->item(at, column)) {
                    item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
                }
            }
        }
    }
    FilterProcesses();
    return rows.empty() ? 1 : 0;
}

ProcessListing HookTab::RowListing(int row) const {
    const QTableWidgetItem* item = processList_->item(row, COL_NAME);
    return item != nullptr ? static_cast<ProcessListing>(item->data(Qt::UserRole).toInt())
                           : ProcessListing::NoExecutable;
}

void HookTab::FilterProcesses() {
    const QString wanted = processFilter_->text().trimmed();
    for (int row = 0; row < processList_->rowCount(); ++row) {
        bool shown = showAll_->isChecked() || RowListing(row) != ProcessListing::NoExecutable;
        if (shown && !wanted.isEmpty()) {
            shown = false;
            for (int column : {COL_NAME, COL_HANDLE, COL_PATH}) {
                const QTableWidgetItem* item = processList_->item(row, column);
                shown = shown ||
                        (item != nullptr && item->text().contains(wanted, Qt::CaseInsensitive));
            }
        }
        processList_->setRowHidden(row, !shown);
    }
}

std::vector<std::uint32_t> HookTab::MatchingProcesses(const std::string& name) const {
    std::vector<std::uint32_t> found;
    for (int row = 0; row < processList_->rowCount(); ++row) {
        if (RowListing(row) != ProcessListing::NoExecutable &&
            StringCompareCI(ListViewGetText(processList_, row, COL_NAME).substr(0, 499), name) ==
                0) {
            found.push_back(
                static_cast<std::uint32_t>(ListViewGetDec(processList_, row, COL_HANDLE)));
        }
    }
    return found;
}

std::uint32_t HookTab::SearchProcList(const std::string& name) const {
    const std::vector<std::uint32_t> found = MatchingProcesses(name);
    return found.empty() ? 0 : found.front();
}

void HookTab::HookByName(const std::string& name) {
    const std::vector<std::uint32_t> found = MatchingProcesses(name);
    if (found.empty()) {
        return;
    }
    HookProcess(found.front());
    // Never a silent choice between two games: the status line names them all.
    if (found.size() > 1) {
        QStringList ids;
        for (std::uint32_t pid : found) {
            ids << QString::number(pid);
        }
        matchNote_ = QStringLiteral("%1 processes named %2 (%3): hooked %4; pick a row to choose")
                         .arg(found.size())
                         .arg(Text(name), ids.join(QStringLiteral(", ")))
                         .arg(found.front());
        ShowHookState(window() != nullptr ? window()->windowTitle() : QString());
    }
}

void HookTab::hideEvent(QHideEvent* event) {
    ReadControls();
    QWidget::hideEvent(event);
}

void HookTab::ShowPresetList(int slot) {
    presets_->clear();
    for (const PresetEntry& entry : ListPresets(state_.Settings)) {
        ComboAddItem(presets_, Text(entry.Name), entry.Slot);
    }
    presets_->setCurrentIndex(-1);
    if (slot >= 0) {
        ComboSelFromData(presets_, slot);
    }
}

int HookTab::SelectedSlot() const {
    return presets_->currentIndex() >= 0 ? ComboSelData(presets_, -1) : -1;
}

void HookTab::onPresetSelected() {
    HookTimer.stop();
    const int slot = SelectedSlot();
    SelectPreset(state_.Settings, slot, &state_.SettingsExt);
    ShowPresetAndHook();
}

void HookTab::onAutoFindChanged() {
    HookTimer.stop();
    const int interval = ComboSelData(autoFind_);
    if (interval > 0) {
        HookTimer.start(interval);
    }
}

void HookTab::onHookTimer() {
    HookTimer.stop();
    if (hook_.HookedProcess.hProcess != 0) {
        return;
    }
    ListProcesses();
    HookByName(std::string(FieldText(state_.Settings.CurrPreset.ProcessName)));
    if (hook_.HookedProcess.hProcess != 0) {
        return;
    }
    const int interval = ComboSelData(autoFind_);
    if (interval > 0) {
        HookTimer.start(interval);
    }
}

bool HookTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == processList_->viewport() && event->type() == QEvent::MouseButtonPress) {
        processPress_ = static_cast<QMouseEvent*>(event)->button();
    }
    return QWidget::eventFilter(watched, event);
}

void HookTab::onProcessPressed(int row) {
    if (row < 0) {
        return;
    }
    HookProcess(static_cast<std::uint32_t>(ListViewGetDec(processList_, row, COL_HANDLE)));
}

void HookTab::HookProcess(std::uint32_t pid) {
    // Whatever an earlier attempt found out no longer holds.
    matchNote_.clear();
    endedNote_.clear();
    doctor_->Clear();
    if (hook_.HookedProcess.hProcess != 0) {
        hook_.ResetHook();
    }
    hook_.HookedProcess.dwProcessId = pid;
    if (hook_.InitHook() != 0) {
        return;
    }
    if (hook_.HookedProcess.hProcess == 0) {
        // It ended after it was listed: say so rather than show a hook on nothing.
        hook_.ResetHook();
        ListProcesses();
        dialogs_.error("Process " + std::to_string(pid) +
                       " is not running any more, so nothing was hooked. Pick it again from the "
                       "refreshed list. (InitHook)");
    }
}

void HookTab::onHookTypeProcess() {
    // With "Full Process" checked the RAM is the whole process: its size and start type stay off.
    const bool ranged = !fullProcess_->isChecked();
    ramSize_->setEnabled(ranged);
    ramStartType_->setEnabled(ranged);
    fullProcess_->setEnabled(true);
    set_->setEnabled(true);
    autoFind_->setEnabled(true);
    ShowRamStartBoxes();
}

void HookTab::onHookTypeFile() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ramSize_, fullProcess_, ramStartType_, set_, autoFind_}) {
        w->setEnabled(false);
    }
    ShowRamStartBoxes();
}

void HookTab::onFullProcess() {
    if (fullProcess_->isChecked()) {
        for (QWidget* w : std::initializer_list<QWidget*>{ramStart_, ramSize_, ramStartType_}) {
            w->setEnabled(false);
        }
        ComboSelFromData(byteOrder_, static_cast<int>(state_.Settings.CurrPreset.ByteOrder));
        byteOrder_->setEnabled(false);
    } else if (!hookFile_->isChecked()) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{ramStart_, ramSize_, ramStartType_, byteOrder_}) {
            w->setEnabled(true);
        }
    }
    ShowRamStartBoxes();
}

void HookTab::ShowRamStartBoxes() {
    const int type = ramStartType_->currentIndex();
    const bool moduleBased = type == RAMSTART_MODULE_OFFSET || type == RAMSTART_POINTER_PATH;
    const bool ranged = !fullProcess_->isChecked() && !hookFile_->isChecked();
    ramPath_->setEnabled(ranged && moduleBased);
    if (ranged) {
        ramStart_->setEnabled(!moduleBased);
    }
}

void HookTab::onGameSystem() {
    ndsOffset_->setEnabled(ComboSelData(gameSystem_) == SYSTEM_NDS);
}

void HookTab::onSet() {
    std::string path;
    if (DoFileOpen(dialogs_, path) == 0) {
        return;
    }
    if (path.size() > static_cast<std::size_t>(kPathLimit)) {
        dialogs_.error("That path is longer than the " + std::to_string(kPathLimit) +
                       " characters a preset can hold. (Set)");
        return;
    }
    programPath_->setText(Text(path));
    processName_->setText(Text(FileNameOf(path)));
}

void HookTab::Launch(const std::string& program) {
    matchNote_.clear();
    endedNote_.clear();
    doctor_->Clear();
    if (hook_.HookedProcess.hProcess != 0) {
        hook_.ResetHook();
    }
    hook_.LaunchAndHook(program, FindProgram("wine", searchPath_));
}

void HookTab::onLaunchHook() {
    std::string path;
    if (DoFileOpen(dialogs_, path) == 0 || FileExists(path) == 0) {
        return;
    }
    Launch(path);
}

void HookTab::onRunPreset() {
    const std::string path = programPath_->text().toStdString();
    if (path.empty() || FileExists(path) == 0) {
        dialogs_.error("File Not Found. Try actually setting the Program Path, dipshit.");
        return;
    }
    Launch(path);
}

void HookTab::onAddPreset() {
    ReadControls();
    if (const std::optional<int> slot = AddPreset(dialogs_, state_.Settings, &state_.SettingsExt)) {
        ShowPresetList(*slot);
        onPresetSelected();
    }
}

void HookTab::onUpdatePreset() {
    ReadControls();
    const int slot = SelectedSlot();
    if (UpdatePreset(state_.Settings, slot, &state_.SettingsExt)) {
        ShowPresetList(slot);
        onPresetSelected();
    }
}

void HookTab::onDeletePreset() {
    if (DeletePreset(state_.Settings, SelectedSlot(), &state_.SettingsExt)) {
        ShowPresetList(0);
        onPresetSelected();
    }
}

void HookTab::onResetAll() {
    ResetAllPresets(state_.Settings, state_.Defaults, &state_.SettingsExt);
    ShowPresetList(0);
    onPresetSelected();
}

void HookTab::onExportPreset() {
    ReadControls();
    std::string path;
    if (DoFileSave(dialogs_, path, FileKind::Preset) != 0) {
        ExportPreset(dialogs_, state_.Settings.CurrPreset, path, &state_.SettingsExt.CurrPreset);
    }
}

void HookTab::onImportPreset() {
    std::string path;
    if (DoFileOpen(dialogs_, path, FileKind::Preset) != 0 &&
        ImportPreset(dialogs_, state_.Settings.CurrPreset, path, &state_.SettingsExt.CurrPreset) !=
            0) {
        ShowPresetAndHook();
    }
}

void HookTab::onFindPointerPaths() {
    ReadControls();
    if (!pointerPaths_) {
        pointerPaths_ = new PointerPathsDialog(state_, dialogs_, this);
        // The working preset changed under the controls: show it, keeping the hook.
        connect(pointerPaths_, &PointerPathsDialog::presetMade, this, &HookTab::ShowPreset);
    }
    pointerPaths_->takePickedResult();
    pointerPaths_->show();
    pointerPaths_->raise();
}

void HookTab::onHooked(const QString& title, const QString& processName) {
    if (!processName.isEmpty()) {
        processName_->setText(processName);
    }
    ShowHookState(title);
}

void HookTab::ShowHookState(const QString& title) {
    const HookedProcessInfo& hooked = hook_.HookedProcess;
    if (hooked.hProcess == 0) {
        lifeTimer_.stop();
        hookState_->setText(endedNote_.isEmpty() ? QStringLiteral("Not hooked") : endedNote_);
        return;
    }
    lifeTimer_.start();
    const QString prefix = QString::fromLatin1(APP_TITLE) + QStringLiteral(" - ");
    hookedName_ = title.startsWith(prefix) ? title.mid(prefix.size()) : QString();
    const QString state =
        QStringLiteral("Hooked: %1 (process %2)").arg(hookedName_).arg(hooked.dwProcessId);
    hookState_->setText(matchNote_.isEmpty() ? state : state + QStringLiteral("\n") + matchNote_);
}

void HookTab::onLifeTimer() {
    const HookedProcessInfo& hooked = hook_.HookedProcess;
    if (hooked.hProcess == 0 || hook_.memory().isRunning(static_cast<int>(hooked.hProcess))) {
        return;
    }
    // The title and this line must not go on naming a game that is gone.
    endedNote_ = QStringLiteral(
                     "Not hooked: %1 (process %2) ended. Start it again, or pick "
                     "another process.")
                     .arg(hookedName_)
                     .arg(hooked.dwProcessId);
    matchNote_.clear();
    hook_.ResetHook();
    ListProcesses();
    emit hookedProcessEnded(hookedName_);
}
