#include "gui/main_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/cheats/tab_cheat.h"
#include "gui/hook/tab_hook.h"
#include "gui/memedit/tab_memedit.h"
#include "gui/results/tab_results.h"
#include "gui/search/tab_codesearch.h"
#include "gui/widgets/app_icon.h"
#include "gui/widgets/dialog_units.h"

namespace {
constexpr std::uint32_t kFloatInput = 2;  // the Search page's "Input Type" "Float/Double"
}  // namespace

MainWindow::MainWindow(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Trawler v1.05"));
    setWindowIcon(AppIcon());
    // Before the pages: the Hook page hooks while it is created.
    state_.Events.Target = &hookEvents_;
    connect(&hookEvents_, &GuiHookEvents::hooked, this,
            [this](const QString& title) { setWindowTitle(title); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    // Created in tab order, each seeing the loaded settings.
    hookTab_ = new HookTab(state_, dialogs_, hookEvents_);
    codeSearchTab_ = new CodeSearchTab(state_, dialogs_);
    resultsTab_ = new SearchResultsTab(state_, dialogs_);
    memEditTab_ = new MemoryEditorTab(state_, dialogs_);
    cheatTab_ = new CheatTab(state_, dialogs_);
    pages_ = {hookTab_, codeSearchTab_, resultsTab_, memEditTab_, cheatTab_};
    const char* titles[kPageCount] = {"Hook", "Search", "Results", "Memory Editor", "Cheat"};
    for (int i = 0; i < kPageCount; ++i) {
        // Below a page's smallest size the page scrolls rather than clipping its controls.
        auto* scroller = new QScrollArea;
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidget(pages_[i]);
        tabs_->addTab(scroller, QString::fromLatin1(titles[i]));
    }
    tabs_->setCurrentIndex(0);
    // A step works on the hooked process it started with: no re-hooking and no preset loading
    // until it ends.
    connect(codeSearchTab_, &CodeSearchTab::stepRunningChanged, this, [this](bool running) {
        hookTab_->setEnabled(!running);
        memEditTab_->setSaveDumpEnabled(!running);
        // Values searched as floats are shown as floats, not as their bit patterns.
        if (!running && state_.Settings.InputType == kFloatInput &&
            codeSearchTab_->search().Size >= 4) {
            resultsTab_->ShowAsFloats();
        }
        // Results opened during the step list the step before it until this one is done.
        if (!running && resultsTab_->isVisible()) {
            resultsTab_->LoadResults();
        }
    });
    // A title that names a game must not outlive it.
    connect(hookTab_, &HookTab::hookedProcessEnded, this, [this](const QString& name) {
        setWindowTitle(QStringLiteral("Trawler v1.05 - %1 ended, not hooked").arg(name));
    });
    // The chain's steps are the Compare To list's entries after "New Search".
    resultsTab_->setStepCount([this] {
        return static_cast<unsigned>(std::max(0, codeSearchTab_->compareToCount() - 1));
    });
    connect(resultsTab_, &SearchResultsTab::showRam, memEditTab_, &MemoryEditorTab::ShowRAM);
    // A result's menu: its code goes to the Cheat page, and the other pages show its place.
    resultsTab_->setCodeSink([this](const std::vector<NamedCode>& codes, std::uint32_t system) {
        return cheatTab_->AddCodes(codes, system);
    });
    connect(resultsTab_, &SearchResultsTab::showInMemoryEditor, this, [this](quint64 offset) {
        tabs_->setCurrentIndex(3);
        memEditTab_->ShowRAM(offset);
    });
    connect(resultsTab_, &SearchResultsTab::findPointerPaths, this, [this](quint64 address) {
        tabs_->setCurrentIndex(0);
        hookTab_->FindPointerPaths(address);
    });
    connect(&hookEvents_, &GuiHookEvents::hooked, cheatTab_, [this] { cheatTab_->FollowHook(); });
    connect(&hookEvents_, &GuiHookEvents::hooked, resultsTab_,
            [this] { resultsTab_->FollowHook(); });

    // 402 x 286 dialog units of the window's font, or what the pages need if that is more.
    QSize pagesNeed;
    for (QWidget* page : pages_) {
        pagesNeed = pagesNeed.expandedTo(page->minimumSizeHint());
    }
    const QSize frame(8, tabs_->tabBar()->sizeHint().height() + 8);
    QSize first = DialogUnits(font()).size(402, 286).expandedTo(pagesNeed + frame);
    // Never larger than the screen's free area with the window's frame around it (a display
    // scale of 2 leaves 960 x 540 of 1920 x 1080): the pages scroll instead.
    if (const QScreen* screen = this->screen()) {
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        first = first.boundedTo(screen->availableGeometry().size() - QSize(8, title + 8));
    }
    resize(first);
}

MainWindow::~MainWindow() {
    state_.Events.Target = nullptr;
}

QWidget* MainWindow::page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Cancel on the offer to save the codes keeps the window open with everything as it was.
    if (!cheatTab_->ShutDown()) {
        event->ignore();
        return;
    }
    // Nothing may touch the search state once it is freed, and the settings are written last so
    // that they hold what the cheat page stored while offering to save its database.
    hookTab_->StopHookTimer();
    codeSearchTab_->StopRunningStep();
    SaveSettings(dialogs_, state_.Settings, state_.INIFile, &state_.SettingsExt);
    event->accept();
}
