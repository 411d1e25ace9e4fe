#pragma once

#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/cheats/add_code.h"
#include "core/search/results_list.h"

struct AppState;
class UserDialogs;
class HeaderMenuBar;
class ActiveCodesPanel;
class NowColumn;
class QMenu;

// The "Results" page: the results of the chain one page at a time and the View, Export and
// Options menus; a click on a result hands it to the active codes beside the list.
class SearchResultsTab : public QWidget {
    Q_OBJECT
  public:
    SearchResultsTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~SearchResultsTab() override;
    // Chooses "View" "Float/Double", as after a search typed as floats.
    void ShowAsFloats() { onCommand(IDM_VIEW_FLOAT); }

    // The number of steps in the chain; the Search page knows it. None until it is set.
    void setStepCount(std::function<unsigned()> steps) { stepCount_ = std::move(steps); }
    // Where "Add as code" puts the codes (the Cheat page); it returns how many it took.
    using CodeSink = std::function<int(const std::vector<NamedCode>&, std::uint32_t system)>;
    void setCodeSink(CodeSink sink) { codeSink_ = std::move(sink); }

    // Reloads the chain and shows its first page (as showing the page does).
    void LoadResults();
    // Draws the page that starts at first, clamped to the results; the first result shown.
    std::int64_t ShowResPage(std::int64_t first);
    // Moves the page to start at first (clamped), as paging does.
    void ShowPageAt(std::int64_t first) { CurrResNum_ = ShowResPage(first); }

    // A process was hooked or let go: a hook of another game unticks the active codes.
    void FollowHook();

    std::int64_t CurrResNum() const { return CurrResNum_; }
    const ResultsList& results() const { return results_; }
    int rowsPerPage() const;
    HeaderMenuBar* menuBar() const { return header_; }

  signals:
    // The memory editor should show the 16-byte line at this RAM offset.
    void showRam(quint64 offset);
    // "Show in Memory Editor": the same, with the memory editor brought to the front.
    void showInMemoryEditor(quint64 offset);
    // "Find pointer paths" from the result at this address.
    void findPointerPaths(quint64 address);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    // Columns at their width, widened alike to fill the list.
    void fitColumns();
    QAction* addCommand(QMenu* menu, int id, const QString& text);
    void onCommand(int id);
    void onScrollAction(int action);
    // Puts the bar where the page that starts at first stands among all results.
    void SetBar(std::int64_t first);
    void onExportMenuShown(QMenu* popup, int allId);
    void Export(int column);
    bool onResultsKey(int key, bool ctrl);
    bool onResultsWheel(int delta, bool ctrl);
    void onResultClick(const QPoint& pos, bool doubleClick);
    void Reselect(int row);
    void buildResultMenu();
    void onResultMenu(const QPoint& pos);
    // "Add as code" of the rows the menu was opened for, named by the user.
    void AddAsCodes();
    // The line in the memory editor that holds the result at address.
    std::uint64_t RamLine(std::uint64_t address) const;

    AppState& state_;
    UserDialogs& dialogs_;
    std::function<unsigned()> stepCount_;
    CodeSink codeSink_;
    ResultsList results_;
    std::vector<ResultsList::Row> page_;  // the rows the list shows
    std::int64_t CurrResNum_ = 0;
    std::unique_ptr<NowColumn> now_;

    HeaderMenuBar* header_;
    QMenu* viewMenu_;
    QMenu* exportMenu_;
    QMenu* optionsMenu_;
    QMenu* resultMenu_ = nullptr;  // a result's context menu
    std::vector<int> menuRows_;    // the rows it was opened for
    int menuRow_ = 0;              // the row it was opened on
    int menuColumn_ = 1;           // the step column whose values it takes
    QTableWidget* resList_;
    QScrollBar* resScroll_;
    QLabel* resultsNote_ = nullptr;  // why the list is empty while candidates remain
    ActiveCodesPanel* codes_;
};
