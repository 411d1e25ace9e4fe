#pragma once

#include <QWidget>

struct AppState;
class UserDialogs;

// The "Results" page.
class SearchResultsTab : public QWidget {
    Q_OBJECT
  public:
    SearchResultsTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

  private:
    AppState& state_;
    UserDialogs& dialogs_;
};
