/*
 * The Code Search page: it builds the controls for search size, Compare To step, search type,
 * values and the extended options table, and runs each search command through a StepRunner that
 * holds its own copy of the settings. Search and Dump Only run on a worker thread started by
 * StartWorker, which posts FinishStep back to this thread when the command returns; Load Search
 * and Undo Search run here and call FinishStep themselves. FinishStep passes found DS RAM on to
 * the shared state, shows the worker's queued messages and refreshes the Compare To list and
 * result counter through ShowChain. A generation number ties each finish to the step that posted
 * it. While a step runs, setBusy disables the step controls and the folder change item and enables
 * Cancel.
 */
#include "gui/search/tab_codesearch.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/chain/step_trash.h"
#include "core/chain/value_input.h"
#include "core/hook/dump.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/dump_folder.h"
#include "gui/app_state.h"
#include "gui/search/step_runner.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

// Lets a value box take only what the chosen type and input type allow, typed or pasted alike;
// taking characters away is always allowed, so a text left from another type can be cleared.
// The allowed text holds the length limit too: the box's own limit would cut a long paste short
// and search what is left instead of refusing it.
class ValueBoxFilter : public QValidator {
  public:
    // The validator is parented to the box, so the box owns it; the textChanged connection records
    // the length of each text the box takes, which validate compares against.
    ValueBoxFilter(QLineEdit* box, std::function<bool(const QString&)> allowed)
        : QValidator(box), allowed_(std::move(allowed)) {
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& text) { previous_ = text.size(); });
    }
    // Example: a box holding "1.5" from the float input type after hex is chosen: previous_ is 3,
    // so deleting down to "1." (length 2) is Intermediate and kept, while typing another character
    // (length 4) is Invalid and refused.
    State validate(QString& input, int&) const override {
        if (allowed_(input)) {
            return Acceptable;
        }
        // Only a shorter text is let through when the rule refuses it; an equal or longer one,
        // typed or pasted, is rejected outright.
        return input.size() < previous_ ? Intermediate : Invalid;
    }

  private:
    std::function<bool(const QString&)> allowed_;
    // Length of the last text the box showed, updated on every textChanged, including Intermediate
    // texts, so each deletion lowers it step by step.
    qsizetype previous_ = 0;
};

}  // namespace

CodeSearchTab::CodeSearchTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("CodeSearchTab"));
    // Without a hook there is no runner: every command handler then returns at once and
    // ReloadChain does nothing.
    if (state_.Hook) {
        runner_ = std::make_unique<StepRunner>(state_.Hook->memory());
    }
    // The order matters: the lists must be filled before indexes are chosen, onTypeChanged ends by
    // recomputing the value limit for the chosen type, and buildMenu must run before setBusy so
    // the Change folder item exists to be enabled.
    buildControls();
    fillLists();
    fillExOptions();
    value1_->setText(QStringLiteral("0"));
    value2_->setText(QStringLiteral("0"));
    sizes_->setCurrentIndex(0);
    onSizeChanged();
    compareTo_->setCurrentIndex(0);
    types_->setCurrentIndex(0);
    onTypeChanged();
    buildMenu();
    showInputBase();
    setBusy(false);
    // A chain left in the dump folder by an earlier run goes on where it ended; a damaged one
    // is told once the window is up.
    ReloadChain(false);
    if (!chainProblem_.empty()) {
        // The error is shown after the event loop starts; the check is repeated because choosing
        // "New Search" clears chainProblem_ in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (!chainProblem_.empty()) {
                dialogs_.error(chainProblem_);
            }
        });
    }
}

// The worker captures this and uses runner_, so it is told to stop and joined before any member it
// reads is destroyed.
CodeSearchTab::~CodeSearchTab() {
    if (worker_.joinable()) {
        cancel_ = true;
        worker_.join();
    }
}

void CodeSearchTab::buildControls() {
    UseNarrowFont(this);
    const QFont listFont = FontFromInfo(state_.Defaults.FontInfo);
    auto group = [&](const char* text, QLayout* inside) {
        auto* g = new QGroupBox(QString::fromLatin1(text));
        g->setLayout(inside);
        return g;
    };
    auto label = [&](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    // Every button made here goes into stepControls_, so setBusy disables it while a step runs;
    // the value boxes are not added.
    auto button = [&](const char* name, const char* text) {
        auto* b = Named(new QPushButton(QString::fromLatin1(text)), name);
        stepControls_ << b;
        return b;
    };
    auto quick = [&](const char* name, const char* text) {
        auto* b = button(name, text);
        // Quick buttons are at least as wide as "Init" plus 12 pixels.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Init")) + 12);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return b;
    };
    auto combo = [&](const char* name) {
        auto* c = Named(new QComboBox, name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        stepControls_ << c;
        return c;
    };
    auto valueBox = [&](const char* name) {
        auto* e = Named(new QLineEdit, name);
        e->setFont(listFont);
        FitText(e, QStringLiteral("DDDDDDDDDDDDDDDD"));
        // The filter reads valueLimit_ and the type list's current data on each keystroke, so a
        // change of type or size applies to the next edit without a new validator.
        e->setValidator(new ValueBoxFilter(e, [this](const QString& text) {
            // The type is read from the list as it stands, as each keystroke sees it.
            return text.size() <= valueLimit_ &&
                   ValueTextAllowed(text.toStdString(),
                                    static_cast<std::uint32_t>(ComboSelData(types_)),
                                    state_.Settings.InputType);
        }));
        // Enter in a value box runs the search, as the Search button does.
        connect(e, &QLineEdit::returnPressed, this, &CodeSearchTab::onSearch);
        SelectAllOnFocus(e);
        return e;
    };

    sizes_ = combo("SearchSize");
    compareTo_ = combo("CompareTo");
    // A minimum of 10 characters keeps long step names in the Compare To list from widening the
    // layout.
    compareTo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    compareTo_->setMinimumContentsLength(10);
    types_ = combo("SearchType");
    value1_ = valueBox("Value1");
    auto* dash = label("-");
    dash->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    value2_ = valueBox("Value2");
    inputBase_ = Named(label(""), "InputBase");
    FitText(inputBase_, QStringLiteral("decimal"));

    auto* init = quick("QuickInit", "Init");
    auto* equal = quick("QuickEqual", "==");
    auto* notEqual = quick("QuickNotEqual", "!=");
    auto* greater = quick("QuickGreater", ">");
    auto* less = quick("QuickLess", "<");

    exList_ = Named(new QTableWidget, "ExOptions");
    MakeReportList(exList_);
    exList_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    // Tab leaves the table for the next control instead of walking its cells.
    exList_->setTabKeyNavigation(false);
    exList_->setMinimumHeight(QFontMetrics(font()).height() * 6);

    auto* search = button("Search", "Search");
    auto* dumpOnly = button("DumpOnly", "Dump Only");
    auto* loadSearch = button("LoadSearch", "Load Search");
    auto* undoSearch = button("UndoSearch", "Undo Search");
    counter_ = Named(label("0"), "Results");
    counter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Sized for the largest 32-bit unsigned count.
    FitText(counter_, QStringLiteral("4294967295"));
    progress_ = Named(new QProgressBar, "SearchProgress");
    progress_->setTextVisible(false);
    // A range of 0..1 at value 0 shows an empty bar; Qt shows a busy indicator when the maximum is
    // 0.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    // Not in the template: a step now runs while the window lives, and may be stopped.
    cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel")), "Cancel");

    header_ = Named(new HeaderMenuBar, "OptionsHeader");

    auto* typeBox = new QVBoxLayout;
    typeBox->addLayout(Row({nullptr, label("Quick:"), init, equal, notEqual, greater, less}));
    typeBox->addWidget(types_);
    typeBox->addLayout(Row({label("Value(s)"), value1_, dash, value2_, inputBase_}));
    auto* choices = new QGridLayout;
    choices->addWidget(group("Search Size", Row({sizes_})), 0, 0);
    choices->addWidget(group("Compare To", Row({compareTo_})), 0, 1);
    choices->addWidget(group("Search Type", typeBox), 1, 0, 1, 2);

    auto* actions = new QGridLayout;
    actions->addWidget(search, 0, 0);
    actions->addWidget(dumpOnly, 0, 1);
    actions->addWidget(loadSearch, 1, 0);
    actions->addWidget(undoSearch, 1, 1);
    actions->addLayout(Row({label("Results"), counter_}), 2, 0, 1, 2);
    actions->addWidget(group("Search Progress", Row({progress_})), 3, 0, 1, 2);
    actions->addLayout(Row({nullptr, cancelButton_}), 4, 0, 1, 2);
    // The empty row below the last control takes spare height, so the actions stay at the top.
    actions->setRowStretch(5, 1);

    auto* top = new QHBoxLayout;
    // The choices take three parts of the width and the actions two.
    top->addLayout(choices, 3);
    top->addSpacing(DialogUnits(font()).x(24));
    top->addLayout(actions, 2);
    top->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, DialogUnits(font()).x(6), DialogUnits(font()).y(4));
    page->addWidget(header_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(DialogUnits(font()).x(10), 0, 0, 0);
    body->addLayout(top);
    body->addWidget(group("Extended Search Options", Row({exList_})), 1);
    page->addLayout(body, 1);

    // activated fires only on a user's choice, so the setCurrentIndex calls in ShowChain and
    // onTypeChanged do not run these handlers.
    connect(sizes_, &QComboBox::activated, this, &CodeSearchTab::onSizeChanged);
    // Choosing "New Search" is what lets a step replace a damaged chain.
    connect(compareTo_, &QComboBox::activated, this, [this](int index) {
        // Index 0 is the first entry of the list, the one fillLists adds as "New Search".
        if (index == 0) {
            chainProblem_.clear();
        }
    });
    connect(types_, &QComboBox::activated, this, &CodeSearchTab::onTypeChanged);
    connect(init, &QPushButton::clicked, this, [this] { onQuick(SEARCH_INITIAL_DUMP); });
    connect(equal, &QPushButton::clicked, this, [this] { onQuick(SEARCH_EQUAL); });
    connect(notEqual, &QPushButton::clicked, this, [this] { onQuick(SEARCH_NOT_EQUAL); });
    connect(greater, &QPushButton::clicked, this, [this] { onQuick(SEARCH_GREATER); });
    connect(less, &QPushButton::clicked, this, [this] { onQuick(SEARCH_LESS); });
    connect(search, &QPushButton::clicked, this, &CodeSearchTab::onSearch);
    connect(dumpOnly, &QPushButton::clicked, this, &CodeSearchTab::onDumpOnly);
    connect(loadSearch, &QPushButton::clicked, this, &CodeSearchTab::onLoadSearch);
    connect(undoSearch, &QPushButton::clicked, this, &CodeSearchTab::onUndoSearch);
    // Cancel only sets the flag the worker's pass reads through PassControl; the step still ends
    // through its own queued FinishStep.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(header_, &HeaderMenuBar::commandChosen, this, &CodeSearchTab::onCommand);
}

void CodeSearchTab::buildMenu() {
    auto* options = new QMenu(QStringLiteral("Options"));
    QMenu* folder = options->addMenu(QStringLiteral("Dump Folder"));
    MenuAddItem(folder, IDM_FOLDER, Text(FieldText(state_.Settings.DumpFolder)))
        ->setCheckable(false);
    MenuAddItem(folder, IDM_CHANGE_FOLDER, QStringLiteral("Change"))->setCheckable(false);
    QMenu* input = options->addMenu(QStringLiteral("Input Type"));
    MenuAddItem(input, IDM_HEX, QStringLiteral("Hexadecimal"));
    MenuAddItem(input, IDM_DEC, QStringLiteral("Decimal"));
    MenuAddItem(input, IDM_FLOAT, QStringLiteral("Float/Double"));
    // The item data are the InputType values showInputBase knows: 0 decimal, 1 hex, 2 float.
    SetMenuItemData(input, IDM_HEX, 1);
    SetMenuItemData(input, IDM_DEC, 0);
    SetMenuItemData(input, IDM_FLOAT, 2);
    // The choice saved in the settings is checked when the menu is built.
    CheckMenuChoice(options, {IDM_HEX, IDM_DEC, IDM_FLOAT},
                    static_cast<int>(state_.Settings.InputTypeMenuId));
    header_->addMenu(options, QStringLiteral("&Options"));
    // A folder's name is shown as it stands, without a mnemonic.
    SetMenuItemText(options, IDM_FOLDER, Text(FieldText(state_.Settings.DumpFolder)));
    // Kept for setBusy and onCommand, which look up items in this menu.
    options_ = options;
}

void CodeSearchTab::fillLists() {
    sizes_->clear();
    // Each item's data is the size or type value itself, which ComboSelData and ComboSelFromData
    // read and match.
    for (const SizeChoice& s : kSearchSizes) {
        ComboAddItem(sizes_, Text(s.Text), static_cast<int>(s.Size));
    }
    compareTo_->clear();
    // Until ShowChain fills it from the chain, Compare To holds only "New Search" with data 0.
    ComboAddItem(compareTo_, QStringLiteral("New Search"), 0);
    types_->clear();
    for (const TypeChoice& t : kSearchTypes) {
        ComboAddItem(types_, Text(t.Text), static_cast<int>(t.Type));
    }
}

void CodeSearchTab::fillExOptions() {
    exList_->clear();
    exList_->setRowCount(0);
    exList_->setColumnCount(0);
    ListViewAddCol(exList_, QStringLiteral("Option"), EX_OPTION, 560);
    ListViewAddCol(exList_, QStringLiteral("Value1/Low"), EX_VALUE1, 154);
    ListViewAddCol(exList_, QStringLiteral("Value2/High"), EX_VALUE2, 154);
    exList_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (const ExOptionRow& option : kExOptions) {
        // "-" marks a value cell the option does not take, "0" one it does, so a one-value option
        // shows "0" and "-".
        const QString one =
            option.Values == ExValues::None ? QStringLiteral("-") : QStringLiteral("0");
        const QString two =
            option.Values == ExValues::Two ? QStringLiteral("0") : QStringLiteral("-");
        const int row = ListViewAddRow(exList_, {Text(option.Text), one, two});
        QTableWidgetItem* item = exList_->item(row, EX_OPTION);
        // The option's flag rides on the option cell, where exFlag reads it back.
        item->setData(Qt::UserRole, option.Flag);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // One editor serves the whole table; fillExOptions runs once, from the constructor, so these
    // connections are made once.
    exEditor_ = new CellEditor(exList_);
    connect(exEditor_, &CellEditor::stored, this, &CodeSearchTab::onExStored);
    connect(exList_, &QTableWidget::itemChanged, this, &CodeSearchTab::onExItemChanged);
    connect(exList_, &QTableWidget::cellDoubleClicked, this, &CodeSearchTab::onExDoubleClicked);
    // Scrolling ends an open edit and drops what was typed, so the editor does not float over
    // another row.
    connect(exList_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { exEditor_->End(0); });
}

std::uint32_t CodeSearchTab::exFlag(int row) const {
    return exList_->item(row, EX_OPTION)->data(Qt::UserRole).toUInt();
}

void CodeSearchTab::onSizeChanged() {
    // The value limit depends on type, input type and size together, so a change to any of them
    // should recompute it.
    Search.Size = static_cast<std::uint32_t>(ComboSelData(sizes_, 1));
    valueLimit_ = ValueBoxLimit(Search.Type, state_.Settings.InputType, Search.Size);
}

void CodeSearchTab::onTypeChanged() {
    Search.Type = static_cast<std::uint32_t>(ComboSelData(types_));
    // A list with nothing chosen (index -1) counts as index 0.
    Search.CompareTo = static_cast<std::uint32_t>(std::max(0, compareTo_->currentIndex()));
    value1_->setText(QStringLiteral("0"));
    value2_->setText(QStringLiteral("0"));
    // An Initial Dump takes no values and goes back to "New Search", unless the chain is damaged,
    // where ShowChain leaves nothing chosen on purpose.
    if (Search.Type == SEARCH_INITIAL_DUMP) {
        value1_->hide();
        value2_->hide();
        if (chainProblem_.empty()) {
            compareTo_->setCurrentIndex(0);
        }
    } else if (SearchTypeRow(Search.Type).ComparesEarlier) {
        // A type that compares with an earlier step and cannot use the chosen Compare To entry is
        // refused here, before the visibility, input base and limit are updated.
        if (const std::string_view refusal = CompareRefusal(Search.Type, Search.CompareTo);
            !refusal.empty()) {
            dialogs_.error(refusal);
            return;
        }
        value1_->hide();
        value2_->hide();
    } else if (const int values = SearchTypeRow(Search.Type).Values; values != 0) {
        value1_->show();
        value2_->setVisible(values == 2);
    }
    // The base label goes with the first box.
    inputBase_->setVisible(!value1_->isHidden());
    showInputBase();
    onSizeChanged();
}

void CodeSearchTab::showInputBase() {
    struct Base {
        std::uint32_t inputType;
        const char *shown, *hint;
    };
    static constexpr Base kBases[] = {
        {0, "decimal", "Decimal: type 99 for 99."},
        {1, "hex", "Hexadecimal: type 63 for 99."},
        {2, "float", "Float/Double: type 1.5 or -0.25."},
    };
    // A type of bit patterns is typed in hexadecimal whatever the Input Type.
    const std::uint32_t input = SearchTypeRow(Search.Type).Hex ? 1 : state_.Settings.InputType;
    // The input type picks the row; its name is shown beside the boxes and as their placeholder,
    // and its hint becomes their tooltip.
    for (const Base& base : kBases) {
        if (base.inputType == input) {
            inputBase_->setText(QString::fromLatin1(base.shown));
            for (QLineEdit* box : {value1_, value2_}) {
                box->setPlaceholderText(QString::fromLatin1(base.shown));
                box->setToolTip(QString::fromLatin1(base.hint));
            }
        }
    }
}

void CodeSearchTab::onQuick(std::uint32_t type) {
    // A quick button whose type is not in the list does nothing; otherwise it acts as choosing
    // that type and pressing Search.
    if (ComboSelFromData(types_, static_cast<int>(type)) < 0) {
        return;
    }
    onTypeChanged();
    onSearch();
}

void CodeSearchTab::onCommand(int id) {
    switch (id) {
        case IDM_HEX:
        case IDM_DEC:
        case IDM_FLOAT:
            // The item data is the InputType value, as set up in buildMenu.
            state_.Settings.InputType = GetMenuItemData(options_, id);
            StoreMenuChoice(options_, {IDM_HEX, IDM_DEC, IDM_FLOAT}, id,
                            state_.Settings.InputTypeMenuId);
            showInputBase();
            break;
        case IDM_CHANGE_FOLDER: {
            // The worker reads and writes the dump folder, so the folder cannot change under a
            // running step.
            if (stepRunning()) {
                dialogs_.error(
                    "A search step is running in the dump folder " +
                    std::string(FieldText(state_.Settings.DumpFolder)) +
                    "; it stays the dump folder until the step ends. (Change Dump Folder)");
                break;
            }
            std::string folder;
            // The folder changes only when a folder was chosen and SetDumpFolder accepted it.
            if (BrowseForFolder(dialogs_, folder) != 0 &&
                SetDumpFolder(dialogs_, state_.Settings, folder) != 0) {
                SetMenuItemText(options_, IDM_FOLDER, Text(FieldText(state_.Settings.DumpFolder)));
                // The list, the counter and the Results page follow the new folder's chain.
                ReloadChain(true);
            }
            break;
        }
        default:
            break;
    }
}

void CodeSearchTab::onExItemChanged(QTableWidgetItem* item) {
    // Only a box being ticked is checked, so unticking is never refused; checkingRule_ skips the
    // itemChanged that the untick below raises itself.
    if (checkingRule_ || item->column() != EX_OPTION || item->checkState() != Qt::Checked) {
        return;
    }
    // The flags of every ticked row, the new one included, are combined so that CheckTickedOptions
    // judges the whole set.
    std::uint32_t ticked = 0;
    for (int row = 0; row < exList_->rowCount(); ++row) {
        if (exList_->item(row, EX_OPTION)->checkState() == Qt::Checked) {
            ticked |= exFlag(row);
        }
    }
    if (const std::string refused = CheckTickedOptions(ticked); !refused.empty()) {
        checkingRule_ = true;
        item->setCheckState(Qt::Unchecked);
        checkingRule_ = false;
        dialogs_.error(refused);
    }
}

void CodeSearchTab::onExDoubleClicked(int row, int column) {
    // Any open edit ends first, dropping what it held, before another cell is opened.
    exEditor_->End(0);
    if (ExCellEditable(exFlag(row), column)) {
        BeginExEdit(row, column);
    }
}

void CodeSearchTab::BeginExEdit(int row, int column) {
    // The size is read again because the edit limit depends on it.
    Search.Size = static_cast<std::uint32_t>(ComboSelData(sizes_, 1));
    const std::uint32_t flag = exFlag(row);
    const int limit = ExEditLimit(flag, Search.Size);
    if (!exEditor_->Begin(row, column, limit)) {
        return;
    }
    QLineEdit* box = exEditor_->box();
    box->setObjectName(QStringLiteral("ExEditor"));
    box->setFont(FontFromInfo(state_.Defaults.FontInfo));
    InstallHexFilter(box, limit);
    // The cell is stored on the box so eventFilter can tell which row and column it is editing.
    box->setProperty("exRow", row);
    box->setProperty("exColumn", column);
    box->installEventFilter(this);
}

bool CodeSearchTab::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* box = exEditor_ != nullptr ? exEditor_->box() : nullptr;
    // Returning true keeps the box from also handling the focus change after the edit has ended.
    if (box != nullptr && watched == box && event->type() == QEvent::FocusOut) {
        exEditor_->End(0);  // leaving the cell drops what was typed; Enter stores it
        return true;
    }
    // F3 acts only in a low-value cell; in other cells the key goes on as usual.
    if (watched == box && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
        box->property("exColumn").toInt() == EX_VALUE1) {
        // F3 moves from the low value to the high one, dropping what was typed.
        const int row = box->property("exRow").toInt();
        exEditor_->End(0);
        if (ExCellEditable(exFlag(row), EX_VALUE2)) {
            BeginExEdit(row, EX_VALUE2);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CodeSearchTab::onExStored(int row, int column, const QString& text) {
    // Up to 19 characters are kept when they are all hex; anything else, empty input included,
    // stores "0". Example: "1FZ" is not hex and becomes "0".
    const std::string typed = text.left(19).toStdString();
    const QString kept = !typed.empty() && isHex(typed) ? text.left(19) : QStringLiteral("0");
    ListViewSetRow(exList_, row, column, {kept});
}

void CodeSearchTab::onSearch() {
    // A second command while one runs is ignored, as is any command without a hook.
    if (stepRunning() || !runner_) {
        return;
    }
    // A damaged chain is replaced only once the user has chosen "New Search".
    if (!chainProblem_.empty()) {
        dialogs_.error(chainProblem_);
        return;
    }
    SearchChoices choices;
    choices.Size = static_cast<std::uint32_t>(ComboSelData(sizes_, 1));
    choices.Type = static_cast<std::uint32_t>(ComboSelData(types_));
    SearchTexts texts{value1_->text().toStdString(), value2_->text().toStdString(), {}};
    for (int row = 0; row < exList_->rowCount(); ++row) {
        if (exList_->item(row, EX_OPTION)->checkState() == Qt::Checked) {
            texts.Ticked.push_back({exFlag(row), ListViewGetText(exList_, row, EX_VALUE1),
                                    ListViewGetText(exList_, row, EX_VALUE2)});
        }
    }
    // A text that is no value of the chosen size is refused before any step begins.
    if (const std::string refused = ReadSearchTexts(texts, state_.Settings.InputType, choices);
        !refused.empty()) {
        dialogs_.error(refused);
        return;
    }
    // The runner takes its own copies now; settings changed on this thread later do not reach the
    // running step.
    runner_->Prepare(state_.Settings, state_.Hook->HookedProcess, state_.SettingsExt.CurrPreset,
                     state_.Hook->Located);
    // An Initial Dump starts anew whatever is chosen; a cancelled one leaves the choice as it was.
    if (choices.Type != SEARCH_INITIAL_DUMP) {
        // The runner's chain is told the Compare To choice here, since the worker cannot read the
        // list.
        runner_->chain().SelectCompareTo(compareTo_->currentIndex());
    }
    const Preset& preset = state_.Settings.CurrPreset;
    // Not asked for a step the chain refuses before it takes a dump.
    const bool refused =
        !CompareRefusal(choices.Type,
                        static_cast<std::uint32_t>(std::max(0, compareTo_->currentIndex())))
             .empty();
    // The worker cannot show dialogs, so the dump file is asked for here and queued in the
    // runner's dialogs, which answer the chain's request from that queue.
    if (preset.HookType != HOOK_PROCESS && !refused) {
        // A file hook's dump is chosen by the user, here on the window's own thread.
        runner_->dialogs().files.push_back(dialogs_.openFile(FileKind::Dump));
    }
    // One step per started MiB of the dump as it is read, and again as the pass compares it; a
    // whole process dumps its writable memory.
    const bool dumps = preset.HookType == HOOK_PROCESS;
    // A process hook dumps DumpSize bytes; a file hook reads RamSize + 1 bytes.
    const std::uint64_t bytes = dumps ? DumpSize(*state_.Hook) : std::uint64_t{preset.RamSize} + 1;
    // Rounds up to whole MiB and caps at 0xFFFF. Example: 4 MiB + 1 byte gives (4194305 + 1048575)
    // >> 20 = 5 steps.
    const int mib = static_cast<int>(std::min<std::uint64_t>((bytes + 0xFFFFF) >> 20, 0xFFFF));
    // A process dump counts reading and comparing, so twice the MiB; the bar has at least one
    // step.
    progress_->setRange(0, std::max(1, dumps ? 2 * mib : mib));
    progress_->setValue(0);
    // choices is captured by value, so the worker does not depend on this thread's locals.
    StartWorker([this, choices] {
        PassControl control;
        control.cancel = &cancel_;
        // Runs on the worker: the atomic count is raised there and the bar updated on this thread,
        // clamped to the maximum in case the pass reports more steps than estimated.
        control.step = [this] {
            ++progressSteps_;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (progress_->maximum() > 0) {
                        progress_->setValue(std::min(progressSteps_.load(), progress_->maximum()));
                    }
                },
                Qt::QueuedConnection);
        };
        // The count is shown as soon as the pass has it; the step's files are still being
        // written, and the step is in the Compare To list once they are.
        control.counted = [this](std::uint64_t count) {
            // Fills the bar and shows the count; the text shown before is saved once so ShowChain
            // can put it back if the step fails after counting.
            QMetaObject::invokeMethod(
                this,
                [this, count] {
                    progress_->setValue(progress_->maximum());
                    if (!counterBefore_) {
                        counterBefore_ = counter_->text();
                    }
                    counter_->setText(QString::number(count));
                },
                Qt::QueuedConnection);
        };
        runner_->chain().CmdSearch(choices, control);
    });
}

void CodeSearchTab::onDumpOnly() {
    if (stepRunning() || !runner_) {
        return;
    }
    runner_->Prepare(state_.Settings, state_.Hook->HookedProcess, state_.SettingsExt.CurrPreset,
                     state_.Hook->Located);
    // The save dialog is asked on this thread and its answer queued before the worker starts.
    runner_->dialogs().files.push_back(dialogs_.saveFile(FileKind::Dump));
    StartWorker([this] { runner_->chain().CmdDumpOnly(); });
}

void CodeSearchTab::onLoadSearch() {
    if (stepRunning() || !runner_) {
        return;
    }
    runner_->Prepare(state_.Settings, state_.Hook->HookedProcess, state_.SettingsExt.CurrPreset,
                     state_.Hook->Located);
    runner_->dialogs().files.push_back(dialogs_.openFile(FileKind::SearchFile));
    // Runs on this thread, so the file answer queued just before is consumed at once.
    runner_->chain().CmdLoadSearch(static_cast<std::uint32_t>(ComboSelData(sizes_, 1)));
    // Loaded or not, the page shows the chain the folder now holds: a load that failed part way
    // may have changed it.
    FinishStep(generation_);
    ReloadChain(false);
}

void CodeSearchTab::onUndoSearch() {
    if (stepRunning() || !runner_) {
        return;
    }
    runner_->Prepare(state_.Settings, state_.Hook->HookedProcess, state_.SettingsExt.CurrPreset,
                     state_.Hook->Located);
    runner_->chain().CmdUndoSearch();
    FinishStep(generation_);
}

void CodeSearchTab::StartWorker(std::function<void()> work) {
    cancel_ = false;
    progressSteps_ = 0;
    setBusy(true);
    emit stepRunningChanged(true);
    // Raised on this thread before the thread starts, so the finish the worker posts carries this
    // step's number.
    const unsigned generation = ++generation_;
    // The previous worker must already be joined: assigning over a joinable std::thread terminates
    // the program, which the running checks in the handlers rule out.
    worker_ = std::thread([this, generation, work = std::move(work)] {
        if (workerStartHook_) {
            workerStartHook_();
        }
        work();
        // FinishStep runs on this thread through the event loop, after work has returned.
        QMetaObject::invokeMethod(
            this, [this, generation] { FinishStep(generation); }, Qt::QueuedConnection);
    });
}

void CodeSearchTab::FinishStep(unsigned generation) {
    // A finish posted by a step that a newer one has replaced does nothing.
    if (generation != generation_ || !runner_) {
        return;
    }
    // False for commands run on this thread and for the worker's queued finish after
    // StopRunningStep already joined it, so busy state and stepRunningChanged are not toggled
    // twice.
    const bool wasRunning = worker_.joinable();
    if (wasRunning) {
        // Blocks until the worker returns; after a cancel, until the pass sees the flag.
        worker_.join();
    }
    // A maximum of 0 is put back to 0..1 so the bar does not stay a busy indicator.
    if (progress_->maximum() == 0) {
        progress_->setRange(0, 1);
    }
    // The DS RAM a step found reaches the working preset and the Hook page, as a search on
    // this thread would have made it.
    if (runner_->TakeFoundRam(state_.Settings.CurrPreset)) {
        state_.Events.presetChanged();
    }
    if (state_.Ram) {
        // Passed on only when the window's RAM access exists.
        if (const std::optional<std::uint64_t> wide = runner_->TakeFoundWideRam(*state_.Ram)) {
            state_.Events.ramFound(*wide);
        }
    }
    // The worker's messages, shown now that it is done.
    std::vector<ScriptedDialogs::Shown> shown;
    // Swapping empties the queue, so a second finish for the same step shows nothing twice.
    shown.swap(runner_->dialogs().shown);
    for (const auto& m : shown) {
        dialogs_.message(m.caption, m.text, m.buttons);
    }
    ShowChain();
    EmptyTrash();
    if (wasRunning) {
        setBusy(false);
        emit stepRunningChanged(false);
    }
}

void CodeSearchTab::StopRunningStep() {
    if (!worker_.joinable()) {
        return;
    }
    // Stops the step and finishes it on this thread, blocking until the worker returns; the
    // worker's own queued finish then finds it joined.
    cancel_ = true;
    FinishStep(generation_);
}

void CodeSearchTab::ReloadChain(bool tell) {
    if (!runner_) {
        return;
    }
    runner_->Prepare(state_.Settings, state_.Hook->HookedProcess, state_.SettingsExt.CurrPreset,
                     state_.Hook->Located);
    SearchChain& chain = runner_->chain();
    // Reads the chain the dump folder holds; a damaged one leaves its message in ChainProblem.
    chain.RestoreChain();
    chainProblem_ = chain.ChainProblem();
    ShowChain();
    EmptyTrash();
    // The next step compares with the chosen step at its own size, so the size goes with it.
    const std::vector<std::uint32_t>& sizes = chain.StepSizes();
    // The step the next search compares with: the Compare To choice when above 0, else the last
    // step. Example: three steps of sizes {1, 2, 4} with "New Search" chosen gives step 3, so size
    // 4 is selected if the size list has it.
    const int compared = chain.CompareToSelection() > 0 ? chain.CompareToSelection()
                                                        : static_cast<int>(chain.Steps());
    // Bounds are checked, and the size list changes only when it holds that size; onSizeChanged
    // then updates the value limit for it.
    if (compared > 0 && static_cast<std::size_t>(compared) <= sizes.size() &&
        ComboSelFromData(sizes_, static_cast<int>(sizes[static_cast<std::size_t>(compared) - 1])) >=
            0) {
        onSizeChanged();
    }
    if (chain.Steps() == 0) {
        // An empty chain shows 0.
        counter_->setText(QStringLiteral("0"));  // not the count of another folder's chain
    }
    if (tell && !chainProblem_.empty()) {
        dialogs_.error(chainProblem_);
    }
}

void CodeSearchTab::EmptyTrash() {
    // What a step, or a run that was stopped, set aside is deleted on a thread of its own.
    if (const std::string folder(FieldText(state_.Settings.DumpFolder)); !folder.empty()) {
        EmptyTrashInBackground(folder, TrashEmptier::Thread);
    }
}

void CodeSearchTab::ShowChain() {
    const SearchChain& chain = runner_->chain();
    const std::vector<std::string> entries = chain.CompareToEntries();
    compareTo_->clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Each entry's data is its index in the chain's list.
        ComboAddItem(compareTo_, Text(entries[k]), static_cast<int>(k));
    }
    // Nothing chosen while the chain is damaged: the user chooses "New Search" to replace it.
    compareTo_->setCurrentIndex(chainProblem_.empty() ? chain.CompareToSelection() : -1);
    // The chain's own count wins; without it, the text saved by the counted callback is restored.
    if (chain.ResultCounter()) {
        counter_->setText(QString::number(*chain.ResultCounter()));
    } else if (counterBefore_) {
        counter_->setText(*counterBefore_);  // the step failed after it counted
    }
    // Cleared so the next step saves a fresh text.
    counterBefore_.reset();
}

void CodeSearchTab::setBusy(bool busy) {
    for (QWidget* w : stepControls_) {
        w->setEnabled(!busy);
    }
    // Skipped while the menu is not yet built.
    if (QAction* change = options_ != nullptr ? MenuItem(options_, IDM_CHANGE_FOLDER) : nullptr) {
        change->setEnabled(!busy);
    }
    // Cancel is the only control enabled just while busy.
    cancelButton_->setEnabled(busy);
}
