/*
 * Builds the preset form and moves a preset between it and the shared AppState: ReadControls
 * copies the controls into Settings.CurrPreset, and the module-based RAM location into
 * SettingsExt.CurrPreset, while ShowPreset copies them back. Store buttons that save read the form
 * first, call the preset store, then rebuild the list and re-select, so CurrPreset and the
 * controls agree again. Enabled states follow the hook type, Full Process and the RAM start type,
 * and the handlers that set them call one another in a fixed order. The pointer paths dialog is
 * made on first use and writes the working preset itself, after which ShowPreset redraws the form.
 */
#include "gui/hook/preset_editor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <cstring>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/launch.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/preset_store.h"
#include "gui/app_state.h"
#include "gui/hook/pointer_paths_dialog.h"
#include "gui/widgets/byte_limits.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

// Eight hex digits hold any 32-bit value, e.g. FFFFFFFF.
constexpr int kHexDigits = 8;
constexpr int kNameLimit = 1023;
// One below MAX_PATH_LEN: the longest path the Program Path box and onSet accept.
constexpr int kPathLimit = MAX_PATH_LEN - 1;

QLabel* Label(const char* text) {
    return new QLabel(QString::fromLatin1(text));
}

QPushButton* Button(const char* name, const char* text) {
    return Named(new QPushButton(QString::fromLatin1(text)), name);
}

QComboBox* Combo(const char* name) {
    auto* c = Named(new QComboBox, name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QLineEdit* Edit(const char* name, int limit) {
    auto* e = Named(new QLineEdit, name);
    LimitBytes(e, limit);
    return e;
}

// Hex boxes share the fixed font and are sized to fit eight digits.
QLineEdit* HexEdit(const char* name, const QFont& fixed) {
    auto* e = Edit(name, kHexDigits);
    e->setFont(fixed);
    InstallHexFilter(e, kHexDigits);
    FitText(e, QStringLiteral("DDDDDDDD"));
    return e;
}

}  // namespace

PresetEditor::PresetEditor(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("PresetEditor"));
    // Fields come first, since buildForm and connectFields use their pointers.
    buildFields();
    auto* grid = buildForm();
    setLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    connectFields();
    fillCombos();
}

void PresetEditor::buildFields() {
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);
    presets_ = Combo("Presets");
    // Preset names can be long, so the box's width comes from a 20-character minimum rather than
    // its longest entry.
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presets_->setMinimumContentsLength(20);
    presetName_ = Edit("PresetName", kNameLimit);
    hookProcess_ = Named(new QRadioButton(QStringLiteral("Process")), "HookProcess");
    hookFile_ = Named(new QRadioButton(QStringLiteral("File")), "HookFile");
    hookType_ = new QButtonGroup(this);
    hookType_->addButton(hookProcess_);
    hookType_->addButton(hookFile_);
    programPath_ = Edit("ProgramPath", kPathLimit);
    set_ = Button("SetPath", "Set");
    // Keeps the Set button just wider than its text, so the path box gets the rest of the row.
    set_->setMaximumWidth(set_->minimumSizeHint().width() + 8);
    processName_ = Edit("ProcessName", kNameLimit);
    ramStart_ = HexEdit("RamStart", fixed);
    // Takes a whole 64-bit address, so one pasted from a 64-bit emulator is refused with a
    // word why rather than cut to its first 8 digits.
    LimitBytes(ramStart_, 16);
    // HexEdit's 8-digit limit, filter and width are replaced here with 16-digit ones; the value's
    // range is then checked in ReadRamStart.
    InstallHexFilter(ramStart_, 16);
    FitText(ramStart_, QStringLiteral("DDDDDDDDDDDD"));
    ramStartType_ = Combo("RamStartType");
    ramSize_ = HexEdit("RamSize", fixed);
    fullProcess_ = Named(new QCheckBox(QStringLiteral("Full Process")), "FullProcess");
    byteOrder_ = Combo("ByteOrder");
    autoFind_ = Combo("AutoFindExe");
    searchAccess_ = Combo("SearchAccess");
    gameSystem_ = Combo("GameSystem");
    ndsOffset_ = HexEdit("NdsOffset", fixed);
    // The NDS offset starts at 0 rather than empty.
    ndsOffset_->setText(QStringLiteral("0"));
    // Not in the template: where 64-bit emulators keep their RAM, and finding it.
    ramPath_ = Edit("RamPath", 1024);
    ramPath_->setFont(fixed);
    FitText(ramPath_, QStringLiteral("[libmgba.so+0x4018]+0x0"));
    ramPath_->setToolTip(QStringLiteral(
        "Module + Offset: module+offset, e.g. libcore.so+4018 (<executable> for the program "
        "itself).\nPointer Path: [[module+offset]+offset]+offset, through a pointer at each "
        "level."));
}

QGridLayout* PresetEditor::buildForm() {
    auto* grid = new QGridLayout;
    FormGrid form(grid);
    form.add(Label("Presets"), presets_);
    form.add(Label("Preset Name"), presetName_);
    form.add(Label("Hook Type"), Row({hookProcess_, hookFile_, nullptr}));
    form.add(Label("Program Path"), Row({programPath_, set_}));
    form.add(Label("Process Name"), processName_);
    form.add(Label("RAM Start"), Row({ramStart_, ramStartType_}));
    form.add(Label("RAM Size (hex)"), Row({ramSize_, fullProcess_}));
    form.add(Label("Byte Order"), byteOrder_);
    form.add(Label("Auto Find EXE"), autoFind_);
    form.add(Label("Search Access"), searchAccess_);
    form.add(Label("Game System"), gameSystem_);
    form.span(Row({Label("Code/Entry Offset (NDS Only)"), ndsOffset_, nullptr}));
    auto* buttons = new QGridLayout;
    // Each store button with its handler; the order here is the order on screen, e.g. the fifth
    // (at 4) goes to row 1, column 1.
    const std::pair<QPushButton*, void (PresetEditor::*)()> store[] = {
        {Button("AddPreset", "Add Preset"), &PresetEditor::onAddPreset},
        {Button("UpdatePreset", "Update Preset"), &PresetEditor::onUpdatePreset},
        {Button("DeletePreset", "Delete Preset"), &PresetEditor::onDeletePreset},
        {Button("ExportPreset", "Export Preset"), &PresetEditor::onExportPreset},
        {Button("ImportPreset", "Import Preset"), &PresetEditor::onImportPreset},
        {Button("ResetAll", "Reset ALL"), &PresetEditor::onResetAll},
    };
    int at = 0;
    for (const auto& [button, command] : store) {
        buttons->addWidget(button, at / 3, at % 3);  // two rows of three
        connect(button, &QPushButton::clicked, this, command);
        ++at;
    }
    form.span(buttons);
    auto* findPaths = Button("FindPointerPaths", "Find pointer paths");
    connect(findPaths, &QPushButton::clicked, this, &PresetEditor::onFindPointerPaths);
    form.add(Label("RAM Path"), Row({ramPath_, findPaths}));
    // Stretches the row under the last one, so extra height goes below the form and the fields
    // stay at the top.
    grid->setRowStretch(form.row(), 1);
    return grid;
}

void PresetEditor::connectFields() {
    connect(presets_, &QComboBox::activated, this, &PresetEditor::onPresetSelected);
    connect(hookProcess_, &QRadioButton::clicked, this, &PresetEditor::onHookTypeProcess);
    connect(hookFile_, &QRadioButton::clicked, this, &PresetEditor::onHookTypeFile);
    connect(set_, &QPushButton::clicked, this, &PresetEditor::onSet);
    connect(fullProcess_, &QCheckBox::clicked, this, &PresetEditor::onFullProcess);
    connect(autoFind_, &QComboBox::activated, this,
            [this] { emit autoFindChosen(ComboSelData(autoFind_)); });
    connect(gameSystem_, &QComboBox::activated, this, &PresetEditor::onGameSystem);
    connect(ramStartType_, &QComboBox::activated, this, &PresetEditor::ShowRamStartBoxes);
}

void PresetEditor::fillCombos() {
    ComboAddItem(ramStartType_, QStringLiteral("Static"), RAMSTART_STATIC);
    ComboAddItem(ramStartType_, QStringLiteral("Pointer"), RAMSTART_POINTER);
    ComboAddItem(ramStartType_, QStringLiteral("Module + Offset"), RAMSTART_MODULE_OFFSET);
    ComboAddItem(ramStartType_, QStringLiteral("Pointer Path"), RAMSTART_POINTER_PATH);
    ComboAddItem(byteOrder_, QStringLiteral("Little Endian (System)"), BYTEORDER_LITTLE);
    ComboAddItem(byteOrder_, QStringLiteral("Little Endian (Big Endian System)"),
                 BYTEORDER_LITTLE_BIG_SYS);
    ComboAddItem(byteOrder_, QStringLiteral("Big Endian"), BYTEORDER_BIG);
    // Each interval's item data is its length in ms; 0 is Off, which autoFindChosen passes on to
    // stop polling.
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
    // A fresh form shows little endian and Auto search access until a preset is shown.
    ComboSelFromData(byteOrder_, BYTEORDER_LITTLE);
    searchAccess_->setCurrentIndex(ACCESS_AUTO);
}

void PresetEditor::ReadControls() {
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
    // GetHexWindow gives 64 bits; RAM Size keeps the low 32.
    p.RamSize = static_cast<std::uint32_t>(GetHexWindow(ramSize_));
    // Neither checked (a preset of another hook type shown): the type stays as it was.
    if (hookProcess_->isChecked() || hookFile_->isChecked()) {
        p.HookType = hookProcess_->isChecked() ? HOOK_PROCESS : HOOK_FILE;
    }
    // The RAM location is read whatever the hook type; ReadRamStart may leave it as it was and say
    // why.
    ReadRamStart();
    p.FullProcess = fullProcess_->isChecked() ? 1 : 0;
    p.ByteOrder = static_cast<std::uint32_t>(ComboSelData(byteOrder_));
    // SearchAccess is stored as the combo's position, not its item data; no selection (-1) stores
    // 0.
    p.SearchAccess = static_cast<std::uint32_t>(std::max(0, searchAccess_->currentIndex()));
    p.GameSystem = static_cast<std::uint32_t>(ComboSelData(gameSystem_));
    p.NdsOffset = static_cast<std::uint32_t>(GetHexWindow(ndsOffset_));
}

void PresetEditor::ReadRamStart() {
    Preset& p = state_.Settings.CurrPreset;
    // The combo's position is taken as the start type, as ShowPreset does in reverse; no selection
    // reads as 0.
    const auto type = static_cast<std::uint32_t>(std::max(0, ramStartType_->currentIndex()));
    PresetExt& ext = state_.SettingsExt.CurrPreset;
    if (type == RAMSTART_MODULE_OFFSET || type == RAMSTART_POINTER_PATH) {
        // Parses into a scratch value, so a bad path leaves the working preset's extension
        // untouched.
        PresetExt read;
        std::string why = ParsePresetExt(ramPath_->text().toStdString(), read);
        // The parse can succeed for the other module-based form, e.g. "libcore.so+4018" while
        // Pointer Path is chosen, so the chosen type must agree with what was written.
        if (why.empty() && read.RamStartType != type) {
            why = type == RAMSTART_MODULE_OFFSET
                      ? "a Module + Offset is written module+offset, without brackets"
                      : "a Pointer Path has at least one level: [module+offset]+offset";
        }
        if (why.empty()) {
            ext = std::move(read);
            // ext now holds the RAM location, and MarkExtended records on the base preset that it
            // does.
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
        // A Static or Pointer start empties the extension, so only the base preset's RamStart
        // describes the location.
        ext = {};
    }
}

void PresetEditor::ShowPreset() {
    const Preset& p = state_.Settings.CurrPreset;
    presetName_->setText(Text(FieldText(p.Name)));
    programPath_->setText(Text(FieldText(p.ProgramPath)));
    // A path too long for its box shows its start, where it is told from others.
    programPath_->setCursorPosition(0);
    processName_->setText(Text(FieldText(p.ProcessName)));
    // Always shows the 32-bit RamStart as 8 digits, even when the RAM Path is what the preset
    // uses.
    ramStart_->setText(Text(HexText(p.RamStart, 8)));
    SetHexWindow(ramSize_, p.RamSize);
    SetHexWindow(ndsOffset_, p.NdsOffset);
    const PresetExt& ext = state_.SettingsExt.CurrPreset;
    // The extension is shown only while it is in use and StillExtended accepts the base preset;
    // otherwise the base start type is shown and the RAM Path is emptied.
    if (ext.used() && StillExtended(p)) {
        ramStartType_->setCurrentIndex(static_cast<int>(ext.RamStartType));
        ramPath_->setText(Text(DescribePresetExt(ext)));
        ramPath_->setCursorPosition(0);
    } else {
        // Without extension data only positions 0 and 1 (Static, Pointer) can be shown; any other
        // stored type leaves the combo with no selection.
        ramStartType_->setCurrentIndex(p.RamStartType < 2 ? static_cast<int>(p.RamStartType) : -1);
        ramPath_->clear();
    }
    // An exclusive group keeps one button checked: another hook type must show neither.
    hookType_->setExclusive(false);
    hookFile_->setChecked(p.HookType == HOOK_FILE);
    hookProcess_->setChecked(p.HookType == HOOK_PROCESS);
    hookType_->setExclusive(true);
    // Calls the handler to set which fields are enabled for this hook type; a preset of neither
    // type gets the File layout.
    if (p.HookType == HOOK_PROCESS) {
        onHookTypeProcess();
    } else {
        onHookTypeFile();
    }
    fullProcess_->setChecked(p.FullProcess != 0);
    // onHookTypeProcess read the Full Process box before it held this preset's value, so
    // onFullProcess runs after the box is set and redoes the enabled states from the current one.
    onFullProcess();
    ComboSelFromData(byteOrder_, static_cast<int>(p.ByteOrder));
    // Values 0 to 2 select by position, as ReadControls stores them; anything else shows no
    // selection.
    searchAccess_->setCurrentIndex(p.SearchAccess < 3 ? static_cast<int>(p.SearchAccess) : -1);
    ComboSelFromData(gameSystem_, static_cast<int>(p.GameSystem));
    // The box says "Off", so nothing may go on polling behind it.
    ComboSelFromData(autoFind_, 0);
    emit autoFindChosen(0);
    // The same rule as onGameSystem, applied without a user action.
    ndsOffset_->setEnabled(p.GameSystem == SYSTEM_NDS);
}

void PresetEditor::ShowPresetList(int slot) {
    presets_->clear();
    // Clears the name onImportPreset puts there for an unstored working preset.
    presets_->setPlaceholderText(QString());
    for (const PresetEntry& entry : ListPresets(state_.Settings)) {
        ComboAddItem(presets_, Text(entry.Name), entry.Slot);
    }
    // Nothing stays selected unless slot is found in the list; slot -1 leaves the box empty.
    presets_->setCurrentIndex(-1);
    if (slot >= 0) {
        ComboSelFromData(presets_, slot);
    }
}

int PresetEditor::SelectedSlot() const {
    // Gives -1 when nothing is selected, and ComboSelData falls back to -1 as well.
    return presets_->currentIndex() >= 0 ? ComboSelData(presets_, -1) : -1;
}

void PresetEditor::onHookTypeProcess() {
    // With "Full Process" checked the RAM is the whole process: its size and start type stay off.
    const bool ranged = !fullProcess_->isChecked();
    ramSize_->setEnabled(ranged);
    ramStartType_->setEnabled(ranged);
    // Process hooks allow Full Process, Set and Auto Find EXE, all of which onHookTypeFile turns
    // off.
    fullProcess_->setEnabled(true);
    set_->setEnabled(true);
    autoFind_->setEnabled(true);
    // Ends with ShowRamStartBoxes, so the RAM Path and RAM Start boxes follow the start type.
    ShowRamStartBoxes();
}

void PresetEditor::onHookTypeFile() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ramSize_, fullProcess_, ramStartType_, set_, autoFind_}) {
        w->setEnabled(false);
    }
    ShowRamStartBoxes();
}

void PresetEditor::onFullProcess() {
    if (fullProcess_->isChecked()) {
        for (QWidget* w : std::initializer_list<QWidget*>{ramStart_, ramSize_, ramStartType_}) {
            w->setEnabled(false);
        }
        // While Full Process is on, the byte order box shows and locks the working preset's stored
        // byte order, dropping an unsaved choice in the box.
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

void PresetEditor::ShowRamStartBoxes() {
    const int type = ramStartType_->currentIndex();
    const bool moduleBased = type == RAMSTART_MODULE_OFFSET || type == RAMSTART_POINTER_PATH;
    // Under a File hook or Full Process the RAM Path box is off, and RAM Start is left as the
    // other handlers set it.
    const bool ranged = !fullProcess_->isChecked() && !hookFile_->isChecked();
    ramPath_->setEnabled(ranged && moduleBased);
    if (ranged) {
        ramStart_->setEnabled(!moduleBased);
    }
}

void PresetEditor::onGameSystem() {
    ndsOffset_->setEnabled(ComboSelData(gameSystem_) == SYSTEM_NDS);
}

void PresetEditor::onSet() {
    std::string path;
    // A zero return from DoFileOpen leaves the form as it is.
    if (DoFileOpen(dialogs_, path) == 0) {
        return;
    }
    // Checked here rather than left to the box, so a longer path is refused with a message.
    if (path.size() > static_cast<std::size_t>(kPathLimit)) {
        dialogs_.error("That path is longer than the " + std::to_string(kPathLimit) +
                       " characters a preset can hold. (Set)");
        return;
    }
    programPath_->setText(Text(path));
    programPath_->setCursorPosition(0);
    // The process name is filled with the chosen file's name.
    processName_->setText(Text(FileNameOf(path)));
}

void PresetEditor::onAddPreset() {
    // Reads the form first, so the added preset is what the controls show; on success the list
    // selects the new slot and onPresetSelected loads it back into CurrPreset.
    ReadControls();
    if (const std::optional<int> slot = AddPreset(dialogs_, state_.Settings, &state_.SettingsExt)) {
        ShowPresetList(*slot);
        onPresetSelected();
    }
}

void PresetEditor::onUpdatePreset() {
    ReadControls();
    // With no preset selected the slot is -1, and UpdatePreset's result decides whether the list
    // is redrawn.
    const int slot = SelectedSlot();
    if (UpdatePreset(state_.Settings, slot, &state_.SettingsExt)) {
        ShowPresetList(slot);
        onPresetSelected();
    }
}

void PresetEditor::onDeletePreset() {
    if (DeletePreset(state_.Settings, SelectedSlot(), &state_.SettingsExt)) {
        // After a delete the list asks for slot 0, which onPresetSelected then loads.
        ShowPresetList(0);
        onPresetSelected();
    }
}

void PresetEditor::onResetAll() {
    // Resets from state_.Defaults, then selects and loads slot 0, as after a delete.
    ResetAllPresets(state_.Settings, state_.Defaults, &state_.SettingsExt);
    ShowPresetList(0);
    onPresetSelected();
}

void PresetEditor::onExportPreset() {
    // Exports the form as it stands, read into CurrPreset first, together with its extension.
    ReadControls();
    std::string path;
    if (DoFileSave(dialogs_, path, FileKind::Preset) != 0) {
        ExportPreset(dialogs_, state_.Settings.CurrPreset, path, &state_.SettingsExt.CurrPreset);
    }
}

void PresetEditor::onImportPreset() {
    std::string path;
    if (DoFileOpen(dialogs_, path, FileKind::Preset) != 0 &&
        ImportPreset(dialogs_, state_.Settings.CurrPreset, path, &state_.SettingsExt.CurrPreset) !=
            0) {
        // The imported preset is the working one, not a stored one: the box names it.
        presets_->setCurrentIndex(-1);
        presets_->setPlaceholderText(Text(FieldText(state_.Settings.CurrPreset.Name)));
        emit presetChosen();
    }
}

void PresetEditor::onFindPointerPaths() {
    // Reads the form, so the dialog works from the preset as shown.
    ReadControls();
    // Made once, as a child of this widget, and reused, so a scan and its results last between
    // openings.
    if (!pointerPaths_) {
        pointerPaths_ = new PointerPathsDialog(state_, dialogs_, this);
        // The working preset changed under the controls: show it, keeping the hook.
        connect(pointerPaths_, &PointerPathsDialog::presetMade, this, &PresetEditor::ShowPreset);
    }
    // A picked result fills the dialog unless an address was typed there already.
    pointerPaths_->TakePickedResult();
    pointerPaths_->show();
    pointerPaths_->raise();
}

void PresetEditor::FindPointerPaths(std::uint64_t address) {
    // Opens or raises the dialog first, so the given address replaces what TakePickedResult
    // filled.
    onFindPointerPaths();
    pointerPaths_->TakeResult(address);
}

void PresetEditor::ChooseFirstPreset() {
    ShowPresetList(-1);
    // With an empty store nothing is selected, and onPresetSelected gets slot -1.
    presets_->setCurrentIndex(presets_->count() > 0 ? 0 : -1);
    onPresetSelected();
}

void PresetEditor::ChooseWorkingPreset() {
    const Preset& working = state_.Settings.CurrPreset;
    if (!SlotInUse(working)) {
        ChooseFirstPreset();  // fresh settings: no working preset yet
        return;
    }
    // The list shows the stored preset it is, if one is; the working preset stays as it is.
    int slot = -1;
    for (const PresetEntry& entry : ListPresets(state_.Settings)) {
        const auto at = static_cast<std::size_t>(entry.Slot);
        // Compares the whole Preset byte for byte, so every byte must agree, and the extension
        // must agree too; the first such slot is shown.
        if (std::memcmp(&state_.Settings.Presets[at], &working, sizeof working) == 0 &&
            state_.SettingsExt.Presets[at] == state_.SettingsExt.CurrPreset) {
            slot = entry.Slot;
            break;
        }
    }
    // With slot -1 no stored preset matched: the list shows none, and CurrPreset is kept rather
    // than replaced as onPresetSelected would do.
    ShowPresetList(slot);
    // Polling starts off for the working preset, as after any other choice.
    emit autoFindChosen(0);
    emit presetChosen();
}

void PresetEditor::ShowAutoFindOff() {
    ComboSelFromData(autoFind_, 0);
}

void PresetEditor::onPresetSelected() {
    // Polling is turned off before CurrPreset is replaced by the selected slot; with slot -1,
    // SelectPreset's handling decides what the working preset becomes.
    emit autoFindChosen(0);
    SelectPreset(state_.Settings, SelectedSlot(), &state_.SettingsExt);
    emit presetChosen();
}

std::optional<std::string> PresetEditor::ProgramToRun() {
    std::string path = programPath_->text().toStdString();
    // An empty box or a FileExists result of 0 shows the error and gives nullopt.
    if (path.empty() || FileExists(path) == 0) {
        dialogs_.error("File Not Found. Try actually setting the Program Path, dipshit.");
        return std::nullopt;
    }
    return path;
}
