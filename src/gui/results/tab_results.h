#pragma once

#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    void onExportMenuShown(QMenu* popup, int allId);
    void Export(int column);
    bool onResultsKey(int key, bool ctrl);
    bool onResultsWheel(int delta, bool ctrl);
    void onResultClick(const QPoint& pos, bool doubleClick);
    void Reselect(int row);

    AppState& state_;
    UserDialogs& dialogs_;
    std::function<unsigned()> stepCount_;
    ResultsList results_;
    std::vector<ResultsList::Row> page_;  // the rows the list shows
    std::int64_t CurrResNum_ = 0;
    std::unique_ptr<NowColumn> now_;

    HeaderMenuBar* header_;
    QMenu* viewMenu_;
    QMenu* exportMenu_;
    QMenu* optionsMenu_;
    QTableWidget* resList_;
    QScrollBar* resScroll_;
    QLabel* resultsNote_ = nullptr;  // why the list is empty while candidates remain
    ActiveCodesPanel* codes_;
};
