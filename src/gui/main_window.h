#pragma once

#include <QTabWidget>
#include <QWidget>
#include <array>

#include "gui/hook/gui_hook_events.h"

struct AppState;
class UserDialogs;
class HookTab;
class CodeSearchTab;
class SearchResultsTab;
class MemoryEditorTab;
class CheatTab;

// The main window: a tab control holding the five pages, created once in tab order after the
// settings are loaded. It wires the pages together and runs the shut-down order; it owns no
// logic of its own.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPageCount = 5;

    // The state's hook session must be open.
    MainWindow(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* tabs() const { return tabs_; }
    QWidget* page(int index) const;  // hTabDlgs, in tab order

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AppState& state_;
    UserDialogs& dialogs_;
    GuiHookEvents hookEvents_;
    QTabWidget* tabs_;
    std::array<QWidget*, kPageCount> pages_{};
    HookTab* hookTab_;
    CodeSearchTab* codeSearchTab_;
    SearchResultsTab* resultsTab_;
    MemoryEditorTab* memEditTab_;
    CheatTab* cheatTab_;
};
