#include "gui/hook/tab_hook.h"

#include <QBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/hook_session.h"
#include "core/hook/launch.h"
#include "core/platform/user_dialogs.h"
#include "gui/app_state.h"
#include "gui/hook/gui_hook_events.h"
#include "gui/hook/permission_panel.h"
#include "gui/hook/preset_editor.h"
#include "gui/hook/process_picker.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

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
    lifeTimer_.setInterval(kLifeCheckMs);
    connect(&lifeTimer_, &QTimer::timeout, this, &HookTab::onLifeTimer);
    connect(&events, &GuiHookEvents::hooked, this, &HookTab::onHooked);
    connect(&events, &GuiHookEvents::presetReplaced, this, &HookTab::ShowPresetAndHook);
    // The RAM Start box holds 32 bits: a DS RAM above 4 GiB is shown in full under the list.
    connect(&events, &GuiHookEvents::wideRamFound, this, [this](quint64 base) {
        ShowHookState(window() != nullptr ? window()->windowTitle() : QString());
        picker_->setLine(picker_->line() + QStringLiteral(", DS RAM at ") +
                         Text(AddressText(base)));
    });

    buildControls();
    connectParts();
    ShowHookState(QString());
    editor_->ChooseWorkingPreset();
}

void HookTab::buildControls() {
    UseNarrowFont(this);
    // Made in the order Tab walks them: the buttons above the list, the list, the form.
    auto button = [&](const char* name, const char* text) {
        return Named(new QPushButton(QString::fromLatin1(text), this), name);
    };
    refresh_ = button("Refresh", "Refresh");
    launchHook_ = button("LaunchHook", "Launch + Hook");
    runPreset_ = button("RunPreset", "Run Preset");
    // The picker sizes its columns from the page's narrower face, so it is made inside the page.
    picker_ = new ProcessPicker(hook_, state_.Settings.Presets, this);
    // Not in the template: why a hook was refused, under the list until a hook works.
    doctor_ = new PermissionPanel(hook_, events_);
    picker_->addUnderList(doctor_, 2);
    editor_ = new PresetEditor(state_, dialogs_, this);

    // The process list on the left takes the room; the preset form keeps its rows together.
    auto* left = new QVBoxLayout;
    left->addLayout(Row({refresh_, launchHook_, runPreset_}));
    left->addWidget(picker_, 1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addSpacing(DialogUnits(font()).x(12));
    page->addWidget(editor_, 0);
}

void HookTab::connectParts() {
    connect(refresh_, &QPushButton::clicked, this, [this] { picker_->ListProcesses(); });
    connect(launchHook_, &QPushButton::clicked, this, &HookTab::onLaunchHook);
    connect(runPreset_, &QPushButton::clicked, this, &HookTab::onRunPreset);
    connect(picker_, &ProcessPicker::processPicked, this, [this](std::uint32_t pid) {
        chosenPid_ = pid;  // the user's choice among processes of one name, until the next
        HookProcess(pid);
    });
    connect(picker_, &ProcessPicker::autoFindPolled, this, &HookTab::onAutoFindPolled);
    connect(editor_, &PresetEditor::autoFindChosen, picker_, &ProcessPicker::setAutoFind);
    connect(editor_, &PresetEditor::presetChosen, this, &HookTab::ShowPresetAndHook);
}

void HookTab::ShowPresetAndHook() {
    ShowPreset();
    endedNote_.clear();
    matchNote_.clear();
    refusedNote_.clear();
    if (hook_.HookedProcess.hProcess != 0) {
        hook_.ResetHook();
    }
    picker_->ListProcesses();
    HookByName(std::string(FieldText(state_.Settings.CurrPreset.ProcessName)));
}

void HookTab::ShowPreset() {
    editor_->ShowPreset();
}

void HookTab::FindPointerPaths(std::uint64_t address) {
    editor_->FindPointerPaths(address);
}

void HookTab::StopHookTimer() {
    picker_->StopAutoFind();
}

void HookTab::onAutoFindPolled() {
    const std::string name(FieldText(state_.Settings.CurrPreset.ProcessName));
    if (HookByName(name) != HookOutcome::Refused) {
        return;
    }
    // Polling on would raise the same refusal at every interval: it stops, as a hook stops it.
    picker_->StopAutoFind();
    editor_->ShowAutoFindOff();
    refusedNote_ = QStringLiteral(
                       "Not hooked: %1 (process %2) was refused, so Auto Find EXE stopped. "
                       "Fix what the box below says, then pick the process or choose Auto Find "
                       "EXE again.")
                       .arg(Text(name))
                       .arg(refusedPid_);
    ShowHookState(QString());
}

HookTab::HookOutcome HookTab::HookByName(const std::string& name) {
    const std::vector<std::uint32_t> found = picker_->MatchingProcesses(name);
    if (found.empty()) {
        return HookOutcome::NoneFound;
    }
    // The process the user picked stays hooked while it still runs under this name.
    const bool keep = std::find(found.begin(), found.end(), chosenPid_) != found.end();
    const std::uint32_t pid = keep ? chosenPid_ : found.front();
    const bool hooked = HookProcess(pid);
    // Never a silent choice between two games: the status line names them all.
    if (found.size() > 1) {
        QStringList ids;
        for (std::uint32_t id : found) {
            ids << QString::number(id);
        }
        matchNote_ = QStringLiteral("%1 processes named %2 (%3): hooked %4; pick a row to choose")
                         .arg(found.size())
                         .arg(Text(name), ids.join(QStringLiteral(", ")))
                         .arg(pid);
        ShowHookState(window() != nullptr ? window()->windowTitle() : QString());
    }
    return hooked               ? HookOutcome::Hooked
           : refusedPid_ == pid ? HookOutcome::Refused
                                : HookOutcome::NoneFound;
}

void HookTab::hideEvent(QHideEvent* event) {
    editor_->ReadControls();
    QWidget::hideEvent(event);
}

bool HookTab::HookProcess(std::uint32_t pid) {
    // Whatever an earlier attempt found out no longer holds.
    matchNote_.clear();
    endedNote_.clear();
    refusedNote_.clear();
    refusedPid_ = 0;
    doctor_->Clear();
    if (hook_.HookedProcess.hProcess != 0) {
        hook_.ResetHook();
    }
    hook_.HookedProcess.dwProcessId = pid;
    if (hook_.InitHook() != 0) {
        refusedPid_ = pid;
        return false;
    }
    if (hook_.HookedProcess.hProcess == 0) {
        // It ended after it was listed: say so rather than show a hook on nothing.
        hook_.ResetHook();
        picker_->ListProcesses();
        dialogs_.error("Process " + std::to_string(pid) +
                       " is not running any more, so nothing was hooked. Pick it again from the "
                       "refreshed list. (InitHook)");
        return false;
    }
    chosenPid_ = pid;
    return true;
}

void HookTab::Launch(const std::string& program) {
    matchNote_.clear();
    endedNote_.clear();
    refusedNote_.clear();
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
    if (const std::optional<std::string> path = editor_->ProgramToRun()) {
        Launch(*path);
    }
}

void HookTab::onHooked(const QString& title, const QString& processName) {
    if (!processName.isEmpty()) {
        editor_->setProcessName(processName);
    }
    ShowHookState(title);
}

void HookTab::ShowHookState(const QString& title) {
    const HookedProcessInfo& hooked = hook_.HookedProcess;
    if (hooked.hProcess == 0) {
        lifeTimer_.stop();
        picker_->setLine(!refusedNote_.isEmpty() ? refusedNote_
                         : endedNote_.isEmpty()  ? QStringLiteral("Not hooked")
                                                 : endedNote_);
        return;
    }
    lifeTimer_.start();
    const QString prefix = QString::fromLatin1(APP_TITLE) + QStringLiteral(" - ");
    hookedName_ = title.startsWith(prefix) ? title.mid(prefix.size()) : QString();
    const QString state =
        QStringLiteral("Hooked: %1 (process %2)").arg(hookedName_).arg(hooked.dwProcessId);
    picker_->setLine(matchNote_.isEmpty() ? state : state + QStringLiteral("\n") + matchNote_);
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
    picker_->ListProcesses();
    emit hookedProcessEnded(hookedName_);
}
