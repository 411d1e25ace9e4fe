#pragma once

#include <QTimer>
#include <vector>

#include "core/search/results_list.h"

struct AppState;
class QTableWidget;

// The Results list's "Now" column: the values the rows on show hold in the game now, read again
// at the Activation Speed while the list is on show.
class NowColumn {
  public:
    // page: the rows the list shows, as the list's owner keeps them.
    NowColumn(AppState& state, const ResultsList& results,
              const std::vector<ResultsList::Row>& page, QTableWidget* list);

    // Fills the column now.
    void Refresh();

  private:
    void onTimer();

    AppState& state_;
    const ResultsList& results_;
    const std::vector<ResultsList::Row>& page_;
    QTableWidget* list_;
    QTimer timer_;
};
