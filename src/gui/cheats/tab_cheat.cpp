/*
 * Runs the Cheat page: a code list backed by a cheat database record, boxes for the picked code's
 * text and notes, and menus for database files, import, export and write speed. ShowList puts the
 * "New Code" row first, and every other row carries its database slot in a hidden hexadecimal
 * column that RowSlot reads back. The list and CheatDB->Codes therefore stay matched by slot, not
 * by row position. Renames, ticks and deletions go straight into the record and set
 * Settings.CheatDbChanged. A single-shot timer, re-armed after each tick, writes the ticked codes
 * into the hooked game through RamAccess at the chosen rate.
 */
#include "gui/cheats/tab_cheat.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <cstring>
#include <set>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/cheats/cheat_db_commands.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/cheat_files.h"
#include "core/cheats/code_text.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/systems.h"
#include "gui/app_state.h"
#include "gui/cheats/cheat_keys.h"
#include "gui/widgets/byte_limits.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

// Texts keep their terminator in the records, so the boxes hold one character less.
constexpr int kNameLimit = 255;
constexpr int kNotesLimit = 1023;
constexpr int kCodeLimit = 1049;

// The group CheckMenuChoice and StoreMenuChoice take for the Write Speed choices: nine values, as
// the menu below has nine speeds.
constexpr std::initializer_list<int> kWriteSpeeds = {2049, 2050, 2051, 2052, 2053,
                                                     2054, 2055, 2056, 2057};

// Caption of the header's third item; a key of 0 shows DEFAULT_CHEAT_BUTTON instead, so the
// caption never reads 0x0.
QString ButtonText(std::uint32_t key) {
    return QString::asprintf("Cheat Device Button (0x%X)", key != 0 ? key : DEFAULT_CHEAT_BUTTON);
}

// Only hexadecimal digits are typed into the code box; blanks, line breaks, editing keys and the
// clipboard shortcuts pass. Pasted text is checked when the code is set.
bool TypedKeyRefused(const QKeyEvent* key) {
    // Tested first because these shortcuts may carry a control character in text(), which the
    // one-character hex test below would refuse.
    if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) ||
        key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll)) {
        return false;
    }
    const QString text = key->text();
    // Delete carries a character on some systems, but it is an editing key, not a typed one.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete) {
        return false;
    }
    // Composed text of several characters, or anything outside ASCII, is refused outright; for
    // example, 'ä' never reaches FilterHexChar.
    if (text.size() != 1 || text[0].unicode() > 0x7F) {
        return true;
    }
    const char c = static_cast<char>(text[0].unicode());
    // A space separates the fields of a code line; any other character passes only when
    // FilterHexChar gives it a nonzero value.
    return c != ' ' && FilterHexChar(c) == 0;
}

}  // namespace

// keys_ takes ownKeys_.get(), so ownKeys_ has to be declared before keys_ in the class for keys_
// to see a built pointer.
CheatTab::CheatTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      state_(state),
      dialogs_(dialogs),
      CheatDB(NewCheatDB()),
      ownKeys_(DesktopKeyState()),
      keys_(ownKeys_.get()) {
    setObjectName(QStringLiteral("CheatTab"));
    // Single-shot, and re-armed by onCheatWriteTimer after each write. The next interval counts
    // from the end of a write, so ticks never queue behind a slow one.
    CheatWriteTimer.setSingleShot(true);
    connect(&CheatWriteTimer, &QTimer::timeout, this, &CheatTab::onCheatWriteTimer);
    buildControls();
    buildMenu();
    // Ticks the stored write-speed choice before ArmTimer starts the timer at the stored rate; a
    // rate of 0 leaves the timer stopped.
    CheckMenuChoice(hCheatMenu_, kWriteSpeeds,
                    static_cast<int>(state_.Settings.CheatWriteRateMenuId));
    ArmTimer();

    // Nothing is unsaved before a database is there; the one of the last run opens again.
    state_.Settings.CheatDbChanged = 0;
    // Ends in ShowList either way, through NewDB when the last database cannot be opened, so the
    // list is built before the page shows.
    onOpenDB(true);
    (void)hookedGame_.changed(state_);
}

// The constructor has already taken the game hooked at start into hookedGame_, so only a later
// change of hooked game reaches the unticking below.
void CheatTab::FollowHook() {
    if (hookedGame_.changed(state_)) {
        // Unticking the boxes runs onItemChanged for each row and clears every Enabled flag, so
        // the previous game's codes are not written into the new one.
        SetAllCodes(false);
    }
}

CheatTab::~CheatTab() = default;

void CheatTab::buildControls() {
    auto group = [&](const char* text, QWidget* inside) {
        auto* g = new QGroupBox(QString::fromLatin1(text));
        (new QVBoxLayout(g))->addWidget(inside);
        return g;
    };

    header_ = Named(new HeaderMenuBar, "CheatMenuBar");

    gameName_ = Named(new QLineEdit, "GameName");
    LimitBytes(gameName_, kNameLimit);

    codeType_ = Named(new QComboBox, "CodeType");
    codeType_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // One entry per kSystems row, each carrying its Id as item data. ComboSelData then returns the
    // GameSystem value, and ShowList can select by CheatDB->CodeSystem.
    for (const SystemInfo& s : kSystems) {
        ComboAddItem(codeType_, Text(s.CodeType), static_cast<int>(s.Id));
    }

    codeList_ = Named(new QTableWidget, "CodeList");
    codeList_->setMinimumHeight(80);
    MakeReportList(codeList_);
    ListViewAddCol(codeList_, QStringLiteral("Codes"), COL_NAME, 80);
    // A zero-width column holding each row's slot in hexadecimal; RowSlot reads it back, so
    // removing a row never renumbers the others.
    ListViewAddCol(codeList_, QString(), COL_SLOT, 0);
    codeList_->horizontalHeader()->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
    codeList_->horizontalHeader()->setSectionResizeMode(COL_SLOT, QHeaderView::Fixed);
    lvCodeNameEdit_ = new CellEditor(codeList_);
    // Both the list and its viewport are filtered: key releases arrive on the list, and mouse
    // presses and double clicks on the viewport (see eventFilter).
    codeList_->installEventFilter(this);
    codeList_->viewport()->installEventFilter(this);

    codeText_ = Named(new QPlainTextEdit, "CodeText");
    codeText_->setFont(FontFromInfo(state_.Defaults.FontInfo));
    codeText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    LimitBytes(codeText_, kCodeLimit);
    // Filtered so that TypedKeyRefused can drop non-hex keys before the box sees them.
    codeText_->installEventFilter(this);

    notes_ = Named(new QPlainTextEdit, "Notes");
    LimitBytes(notes_, kNotesLimit);

    setCode_ = Named(new QPushButton(QStringLiteral("Set Code")), "SetCode");

    // The code list and the two texts share the room; the texts keep their halves.
    auto* names = new QGridLayout;
    names->addWidget(group("Game Name", gameName_), 0, 0);
    names->addWidget(group("Code Type", codeType_), 0, 1);
    names->addWidget(codeList_, 1, 0, 1, 2);
    names->setRowStretch(1, 1);
    names->setColumnStretch(0, 1);
    auto* texts = new QVBoxLayout;
    texts->addWidget(group("Code", codeText_), 1);
    texts->addLayout(Row({nullptr, setCode_, nullptr}));
    texts->addWidget(group("Note(s)", notes_), 1);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(4, 0, 4, 4);
    columns->addLayout(names, 1);
    // The gap between the two columns is in dialog units of the page font, so it grows with the
    // font.
    columns->addSpacing(DialogUnits(font()).x(30));
    columns->addLayout(texts, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(header_);
    page->addLayout(columns, 1);

    connect(codeType_, &QComboBox::activated, this, &CheatTab::onCodeType);
    connect(setCode_, &QPushButton::clicked, this, &CheatTab::onSetCode);
    connect(codeList_, &QTableWidget::itemChanged, this, &CheatTab::onItemChanged);
    // Keyboard moves in the list show the new row's code here; mouse presses are shown from
    // eventFilter as well.
    connect(codeList_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) {
            ShowCode(RowSlot(row));
        }
    });
    connect(lvCodeNameEdit_, &CellEditor::stored, this, &CheatTab::onNameStored);
}

void CheatTab::buildMenu() {
    auto* file = new QMenu(header_);
    // Commands never show a tick, unlike the write-speed items that CheckMenuChoice marks.
    auto command = [](QMenu* menu, int id, const char* text) {
        MenuAddItem(menu, id, QString::fromLatin1(text))->setCheckable(false);
    };
    command(file, IDM_NEWDB, "New DB");
    command(file, IDM_OPENDB, "Open DB");
    command(file, IDM_SAVEDB, "Save DB");
    command(file, IDM_SAVEDBAS, "Save DB As");
    file->addSeparator();
    command(file, IDM_IMPORTCODES, "Import Codes...");
    command(file, IDM_EXPORTCODES, "Export Codes...");
    SetMenuShortcut(this, MenuItem(file, IDM_NEWDB), QKeySequence::New);
    SetMenuShortcut(this, MenuItem(file, IDM_OPENDB), QKeySequence::Open);
    SetMenuShortcut(this, MenuItem(file, IDM_SAVEDB), QKeySequence::Save);
    SetMenuShortcut(this, MenuItem(file, IDM_SAVEDBAS), QKeySequence::SaveAs);

    hCheatMenu_ = new QMenu(header_);
    command(hCheatMenu_, IDM_ALLCODESOFF, "Set All Codes OFF");
    command(hCheatMenu_, IDM_ALLCODESON, "Set All Codes ON");
    QMenu* speed = hCheatMenu_->addMenu(QStringLiteral("Write Speed"));
    // Milliseconds between writes; 0 leaves the timer unarmed (see ArmTimer).
    const std::pair<const char*, std::uint32_t> speeds[] = {
        {"Off", 0},
        {"5ms", 5},
        {"10ms", 10},
        {"100ms", 100},
        {"500ms", 500},
        {"1 Second", 1000},
        {"5 Seconds", 5000},
        {"10 Seconds", 10000},
        {"30 Seconds", 30000},
    };
    // Ids are handed out one by one from IDM_CHEATWRITE_OFF, and each id's milliseconds are stored
    // as its item data on hCheatMenu_, where SetWriteSpeed reads them. For example, the fourth
    // entry gets IDM_CHEATWRITE_OFF + 3 with 100.
    int id = IDM_CHEATWRITE_OFF;
    for (const auto& [text, ms] : speeds) {
        MenuAddItem(speed, id, QString::fromLatin1(text));
        SetMenuItemData(hCheatMenu_, id++, ms);
    }

    header_->addMenu(file, QStringLiteral("&File"));
    header_->addMenu(hCheatMenu_, QStringLiteral("&Options"));
    // Added after the two menus, so it is header item 2, the index onHeaderClicked tests.
    header_->addButton(ButtonText(state_.Settings.CheatButton));
    connect(header_, &HeaderMenuBar::commandChosen, this, &CheatTab::onCommand);
    connect(header_, &HeaderMenuBar::buttonClicked, this, &CheatTab::onHeaderClicked);
}

void CheatTab::onCommand(int id) {
    switch (id) {
        case IDM_NEWDB:
            NewDB();
            break;
        case IDM_OPENDB:
            onOpenDB(false);
            break;
        case IDM_SAVEDB:
            SaveDB(dialogs_, *CheatDB, state_.Settings, GameNameText());
            break;
        case IDM_SAVEDBAS:
            SaveDBAs(dialogs_, *CheatDB, state_.Settings, GameNameText());
            break;
        case IDM_IMPORTCODES:
            ImportCodesFromFile();
            break;
        case IDM_EXPORTCODES:
            ExportCodesToFile();
            break;
        case IDM_ALLCODESOFF:
        case IDM_ALLCODESON:
            SetAllCodes(id == IDM_ALLCODESON);
            break;
        default:
            // Any id in the write-speed range is a speed choice and goes to SetWriteSpeed.
            if (id >= IDM_CHEATWRITE_OFF && id <= IDM_CHEATWRITE_30S) {
                SetWriteSpeed(id);
            }
            break;
    }
}

void CheatTab::onHeaderClicked(int index) {
    if (index != 2) {
        return;  // the menu bar pops up the other two
    }
    // With no key returned, the stored button and its caption stay as they were.
    if (const std::optional<std::uint32_t> key = dialogs_.pressKey()) {
        state_.Settings.CheatButton = *key;
        SetHeaderItemText(header_, 2, ButtonText(*key));
    }
}

void CheatTab::NewDB() {
    // If the save offer is cancelled, the current database and list stay.
    if (!OfferToSaveDB(dialogs_, *CheatDB, state_.Settings, GameNameText())) {
        return;
    }
    ClearCheatDB(*CheatDB, state_.Settings);
    ShowList();
}

bool CheatTab::ShutDown() {
    // A name being typed is dropped first, just as leaving the box drops it.
    lvCodeNameEdit_->End(0);
    if (!OfferToSaveDB(dialogs_, *CheatDB, state_.Settings, GameNameText())) {
        return false;
    }
    // Reached only when the user has saved or declined; the timer stops so no write follows
    // shutdown.
    CheatWriteTimer.stop();
    state_.Settings.CheatDbChanged = 0;
    return true;
}

void CheatTab::onOpenDB(bool atStart) {
    std::string path;
    if (atStart) {
        path = std::string(FieldText(state_.Settings.CheatDbPath));
        // Any failure at start (no stored path, a missing file, or OpenDB returning 0) falls back
        // to an empty database through NewDB.
        if (path.empty() || CheatDBMissing(path) ||
            OpenDB(dialogs_, *CheatDB, state_.Settings, path) == 0) {
            NewDB();
            return;
        }
        // The last run's codes would go into whatever game is hooked first: none is ticked
        // until the user ticks it. The file keeps its flags until the user saves.
        for (CheatCode& code : CheatDB->Codes) {
            code.Enabled = 0;
        }
    } else {
        // A user open stops at a cancelled save offer, a cancelled file dialog or a failed open,
        // and the list is not rebuilt.
        if (!OfferToSaveDB(dialogs_, *CheatDB, state_.Settings, GameNameText()) ||
            DoFileOpen(dialogs_, path, FileKind::CodeDatabase) == 0 ||
            OpenDB(dialogs_, *CheatDB, state_.Settings, path) == 0) {
            return;
        }
    }
    ShowList();
}

void CheatTab::ImportCodesFromFile() {
    lvCodeNameEdit_->End(0);
    // -1 when no code type is chosen. The import needs one, as the file's codes take the chosen
    // system.
    const int system = ComboSelData(codeType_, -1);
    std::string path;
    if (system < 0 || DoFileOpen(dialogs_, path, FileKind::CheatFile) == 0) {
        return;
    }
    // The codes' system is the user's choice, never read from the file: asked plainly.
    if (dialogs_.message("Import Codes",
                         "Import the codes of " + path + " as " +
                             CodeTypeName(static_cast<std::uint32_t>(system)) + " codes?",
                         MsgButtons::YesNo) != MsgAnswer::Yes) {
        return;
    }
    // listed holds the slots the list shows, which ImportCodes is given; before holds the slots
    // that already had lines, so only slots this import fills get new rows afterwards.
    std::set<int> listed, before;
    for (int row = 1; row < codeList_->rowCount(); ++row) {
        listed.insert(RowSlot(row));
    }
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        if (CheatDB->Codes[slot].NumLines != 0) {
            before.insert(slot);
        }
    }
    (void)SetFieldText(CheatDB->GameName, GameNameText());  // the box holds at most 255 bytes
    ImportReport report;
    if (ImportCodes(dialogs_, *CheatDB, state_.Settings.CheatDbChanged,
                    static_cast<std::uint32_t>(system), path, std::nullopt, GameNameText(), listed,
                    report) == 0) {
        return;
    }
    // The box is set from the record after the import, so both show the same name.
    gameName_->setText(Text(FieldText(CheatDB->GameName)));
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        const CheatCode& code = CheatDB->Codes[slot];
        // For example, if slots 0 and 3 held lines before and the import fills 1 and 4, rows for 1
        // and 4 are appended, and 0 and 3 keep their rows.
        if (code.NumLines != 0 && before.count(slot) == 0) {
            AddCodeRow(Text(FieldText(code.CodeName)), slot, code.Enabled != 0);
        }
    }
    dialogs_.message("Import Codes", ImportReportText(report, path), MsgButtons::Ok);
}

void CheatTab::ExportCodesToFile() {
    lvCodeNameEdit_->End(0);
    (void)SetFieldText(CheatDB->GameName, GameNameText());
    // The forms are the save dialog's filters: a .cht, and the console's own emulator's file.
    std::vector<CheatFileForm> forms{CheatFileForm::RetroArch};
    // The RetroArch form is offered first, and a console's own form second, so chosen->form
    // indexes forms in the same order as the dialog's filters.
    if (const std::optional<CheatFileForm> own = OwnCheatFileForm(CheatDB->CodeSystem)) {
        forms.push_back(*own);
    }
    std::vector<SaveForm> offered;
    for (CheatFileForm f : forms) {
        offered.push_back({CheatFileFormName(f), CheatFileFormExtension(f)});
    }
    int ticked = 0, unticked = 0;
    for (const CheatCode& code : CheatDB->Codes) {
        if (code.NumLines > 0) {
            (code.Enabled ? ticked : unticked) += 1;
        }
    }
    // Offered only when ticked and unticked codes are mixed. For example, 3 ticked of 10 reads
    // "Only the 3 ticked codes (of 10)"; with all or none ticked it is empty and tickedOnly stays
    // false.
    const std::string onlyTicked =
        ticked > 0 && unticked > 0 ? "Only the " + std::to_string(ticked) + " ticked codes (of " +
                                         std::to_string(ticked + unticked) + ")"
                                   : std::string();
    const std::optional<SaveChoice> chosen = dialogs_.saveFileAs(offered, onlyTicked, false);
    // No choice, or a form index past the offered list, ends the export.
    if (!chosen || chosen->form >= forms.size()) {
        return;
    }
    const CheatFileForm form = forms[chosen->form];
    const bool tickedOnly = !onlyTicked.empty() && chosen->checked;
    const std::string path = WithExtension(chosen->path, CheatFileFormExtension(form));
    std::string rom;
    // A form that needs a ROM asks for it after a notice; cancelling either step ends the export
    // before ExportCodes runs.
    if (CheatFileFormNeedsRom(form) &&
        (dialogs_.message("Export Codes",
                          "A mupen64plus cheat file names its game by the ROM's header: choose "
                          "the game's ROM file next.",
                          MsgButtons::OkCancel) != MsgAnswer::Ok ||
         DoFileOpen(dialogs_, rom) == 0)) {
        return;
    }
    ExportReport report;
    // The report is shown only when ExportCodes returns nonzero.
    if (ExportCodes(dialogs_, *CheatDB, form, tickedOnly, path, rom, report) != 0) {
        dialogs_.message("Export Codes", ExportReportText(report, form, path), MsgButtons::Ok);
    }
}

void CheatTab::ShowList() {
    lvCodeNameEdit_->End(0);
    {
        // Signals are blocked while rebuilding, so setting each row's check state does not reach
        // onItemChanged and rewrite Enabled flags.
        const QSignalBlocker block(codeList_);
        codeList_->setRowCount(0);
        AddCodeRow(QStringLiteral("New Code"), NO_CODE_SLOT, false);
        for (int slot = 0; slot < MAX_CODES; ++slot) {
            const CheatCode& code = CheatDB->Codes[slot];
            if (code.NumLines != 0) {
                AddCodeRow(Text(FieldText(code.CodeName)), slot, code.Enabled != 0);
            }
        }
    }
    gameName_->setText(Text(FieldText(CheatDB->GameName)));
    // A CodeSystem that no entry carries leaves the box blank rather than on another system.
    if (ComboSelFromData(codeType_, static_cast<int>(CheatDB->CodeSystem)) < 0) {
        codeType_->setCurrentIndex(-1);
    }
    // "New Code" is selected and the boxes emptied, so Set Code on a fresh list passes
    // NO_CODE_SLOT.
    codeList_->setCurrentCell(0, COL_NAME);
    codeList_->selectRow(0);
    codeList_->setFocus();
    EmptyBoxes();
}

int CheatTab::AddCodes(const std::vector<NamedCode>& codes, std::uint32_t system) {
    lvCodeNameEdit_->End(0);
    int added = 0;
    for (const NamedCode& code : codes) {
        // Rebuilt on each pass, because the row added on the pass before holds a slot that the
        // next AddNamedCode must skip.
        std::set<int> listed;
        for (int r = 1; r < codeList_->rowCount(); ++r) {
            listed.insert(RowSlot(r));
        }
        const int slot =
            AddNamedCode(dialogs_, *CheatDB, state_.Settings.CheatDbChanged, system, code, listed);
        // NO_CODE_SLOT stops the loop: later codes are not tried, and added counts only the codes
        // stored before it.
        if (slot == NO_CODE_SLOT) {
            break;
        }
        const int row = AddCodeRow(Text(code.Name), slot, false);
        codeList_->setCurrentCell(row, COL_NAME);
        codeList_->selectRow(row);
        ShowCode(slot);
        ++added;
    }
    // Shows the database's system afterwards, as storing codes can set it.
    ComboSelFromData(codeType_, static_cast<int>(CheatDB->CodeSystem));
    return added;
}

int CheatTab::AddCodeRow(const QString& name, int slot, bool enabled) {
    // Blocked so that setting the check state below is not taken by onItemChanged as the user
    // ticking the code.
    const QSignalBlocker block(codeList_);
    // The slot is written in hexadecimal: for example, slot 26 is stored as "1a" and read back by
    // RowSlot through ListViewGetHex.
    const int row = ListViewAddRow(codeList_, {name, QString::number(slot, 16)});
    QTableWidgetItem* item = codeList_->item(row, COL_NAME);
    if (slot == NO_CODE_SLOT) {
        // "New Code" stands for no code, so it has nothing to switch on.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    }
    return row;
}

int CheatTab::RowSlot(int row) const {
    if (row < 0 || row >= codeList_->rowCount()) {
        return NO_CODE_SLOT;
    }
    const u64 slot = ListViewGetHex(codeList_, row, COL_SLOT);
    // A row out of range, or a value of MAX_CODES or more, gives NO_CODE_SLOT, so any other result
    // can index CheatDB->Codes.
    return slot < MAX_CODES ? static_cast<int>(slot) : NO_CODE_SLOT;
}

void CheatTab::ShowCode(int slot) {
    const CodeView view = ::ShowCode(*CheatDB, slot);
    // CRLF pairs from the view become single line breaks in the box.
    codeText_->setPlainText(
        Text(view.codeText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    notes_->setPlainText(Text(view.notesText));
    // view.enabled decides whether the code and notes can be edited for this slot.
    codeText_->setEnabled(view.enabled);
    notes_->setEnabled(view.enabled);
}

void CheatTab::EmptyBoxes() {
    codeText_->clear();
    notes_->clear();
    codeText_->setEnabled(false);
    notes_->setEnabled(false);
}

void CheatTab::SetAllCodes(bool on) {
    // The flags follow the boxes, so the engine writes what the list shows.
    for (int row = 1; row < codeList_->rowCount(); ++row) {
        // Not blocked: each change runs onItemChanged, which sets that slot's Enabled flag.
        codeList_->item(row, COL_NAME)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void CheatTab::SetWriteSpeed(int id) {
    // Reads the milliseconds stored with the item in buildMenu, for example 500 for "500ms".
    state_.Settings.CheatWriteRate = GetMenuItemData(hCheatMenu_, id);
    StoreMenuChoice(hCheatMenu_, kWriteSpeeds, id, state_.Settings.CheatWriteRateMenuId);
    // Restarts at once at the new rate, or stays stopped when the choice is Off.
    CheatWriteTimer.stop();
    ArmTimer();
}

void CheatTab::ArmTimer() {
    if (state_.Settings.CheatWriteRate != 0) {
        CheatWriteTimer.start(static_cast<int>(state_.Settings.CheatWriteRate));
    }
}

void CheatTab::onCheatWriteTimer() {
    CheatWriteTimer.stop();
    if (state_.Ram) {
        // Writes only when check.hooked() holds; otherwise the tick is skipped and the timer
        // re-armed below, so writing resumes once a game is hooked.
        const RamAccess::OneCheck check(*state_.Ram);
        if (check.hooked()) {
            ApplyCheats(*state_.Ram, state_.Settings.CurrPreset, *CheatDB, *keys_,
                        state_.Settings.CheatButton);
        }
    }
    // Armed again after every tick; with CheatWriteRate 0 the timer stays stopped.
    ArmTimer();
}

void CheatTab::onCodeType() {
    if (ComboSelData(codeType_) == static_cast<int>(CheatDB->CodeSystem)) {
        return;  // the same system chosen again changes nothing
    }
    // With only the "New Code" row listed, the system can change freely.
    if (codeList_->rowCount() < 2) {
        CheatDB->CodeSystem = static_cast<std::uint32_t>(ComboSelData(codeType_));
        return;
    }
    dialogs_.message("Warning", "Don't change the system after adding codes, numbnut.",
                     MsgButtons::Ok);
    // With codes listed, the box is turned back to the database's system.
    ComboSelFromData(codeType_, static_cast<int>(CheatDB->CodeSystem));
}

void CheatTab::onSetCode() {
    const int row = codeList_->currentRow();
    // Row 0, or no current row, means a new code, so ParseCode gets NO_CODE_SLOT.
    const int slot = row >= 1 ? RowSlot(row) : NO_CODE_SLOT;
    ParseCode(dialogs_, *CheatDB, state_.Settings.CheatDbChanged,
              codeText_->toPlainText().toStdString(), notes_->toPlainText().toStdString(), slot);
}

void CheatTab::onItemChanged(QTableWidgetItem* item) {
    // Only the name column of code rows carries a tick. Renames and new rows are set with signals
    // blocked, so they never arrive here.
    if (item->column() != COL_NAME || item->row() < 1) {
        return;
    }
    const int slot = RowSlot(item->row());
    if (slot != NO_CODE_SLOT) {
        // The slot's Enabled flag follows the box on every change, whether from a click or from
        // SetAllCodes.
        CheatDB->Codes[slot].Enabled = item->checkState() == Qt::Checked ? 1 : 0;
    }
}

void CheatTab::BeginNaming(int row) {
    // When Begin starts no edit, the box is left as it was.
    if (lvCodeNameEdit_->Begin(row, COL_NAME, kNameLimit)) {
        LimitBytes(lvCodeNameEdit_->box(), kNameLimit);
        lvCodeNameEdit_->box()->selectAll();  // a new validator drops the selection
        // Installed after the editor's own filter, so it sees the focus leaving first.
        lvCodeNameEdit_->box()->installEventFilter(this);
    }
}

void CheatTab::onNameStored(int row, int, const QString& text) {
    codeList_->setFocus();
    int slot = RowSlot(row);
    const bool newCode = slot == NO_CODE_SLOT;
    // A name typed on the "New Code" row makes a code in a slot FindEmptyCode picks among those
    // not listed; NO_CODE_SLOT ends the edit with nothing stored.
    if (newCode) {
        std::set<int> listed;
        for (int r = 1; r < codeList_->rowCount(); ++r) {
            listed.insert(RowSlot(r));
        }
        slot = FindEmptyCode(*CheatDB, listed);
        if (slot == NO_CODE_SLOT) {
            return;
        }
    }
    const std::string name = text.toStdString();
    // The limit counts UTF-8 bytes, not characters: for example, 200 two-byte letters are 400
    // bytes and are refused.
    if (name.size() > kNameLimit) {
        dialogs_.error("A code name can hold at most " + std::to_string(kNameLimit) +
                       " bytes; it was not stored. (CodeName)");
        return;
    }
    CheatCode& code = CheatDB->Codes[slot];
    if (newCode) {
        std::memset(&code, 0, sizeof code);  // an unlisted slot holds no lines worth keeping
    }
    (void)SetFieldText(code.CodeName, name);  // fits: checked above
    if (newCode) {
        const int added = AddCodeRow(text, slot, false);
        codeList_->setCurrentCell(added, COL_NAME);
        codeList_->selectRow(added);
    } else {
        const QSignalBlocker block(codeList_);
        codeList_->item(row, COL_NAME)->setText(text);
    }
    state_.Settings.CheatDbChanged = 1;
}

void CheatTab::DeleteSelected() {
    const int row = codeList_->currentRow();
    if (row < 1) {
        return;
    }
    if (const int slot = RowSlot(row); slot != NO_CODE_SLOT) {
        // Zeroing the slot leaves NumLines 0, so ShowList and an import do not list it again.
        std::memset(&CheatDB->Codes[slot], 0, sizeof CheatDB->Codes[slot]);
    }
    {
        const QSignalBlocker block(codeList_);
        codeList_->removeRow(row);
        // No row is left current, so Set Code afterwards passes NO_CODE_SLOT.
        codeList_->setCurrentCell(-1, -1);
        codeList_->clearSelection();
    }
    EmptyBoxes();
    state_.Settings.CheatDbChanged = 1;
}

bool CheatTab::eventFilter(QObject* watched, QEvent* event) {
    // Checked first, because the name box is filtered here too (see BeginNaming).
    if (lvCodeNameEdit_->editing() && watched == lvCodeNameEdit_->box() &&
        event->type() == QEvent::FocusOut) {
        lvCodeNameEdit_->End(0);  // leaving the name box drops the edit
        // True stops the event here, so the editor's own filter, which runs after this one, never
        // sees the focus leave.
        return true;
    }
    if (watched == codeList_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press shows the code under the mouse at once, even on the current row, where
            // currentCellChanged does not fire.
            const int row =
                codeList_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
            if (row >= 0) {
                ShowCode(RowSlot(row));
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Any running edit ends first; a double click on "New Code" starts naming a new code.
            lvCodeNameEdit_->End(0);
            if (codeList_->currentRow() >= 0) {
                BeginNaming(codeList_->currentRow());
            }
        }
    } else if (watched == codeList_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Reacts to the release, skipping auto-repeats, so holding Delete removes one code rather
        // than one per repeat.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            DeleteSelected();
        }
    } else if (watched == codeText_ && event->type() == QEvent::KeyPress) {
        // True swallows the key, so refused characters never reach the box.
        return TypedKeyRefused(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// Read from the box each time, so saves and offers take the name as typed before it reaches
// CheatDB->GameName.
std::string CheatTab::GameNameText() const {
    return gameName_->text().toStdString();
}
