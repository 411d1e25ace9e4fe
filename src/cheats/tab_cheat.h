#pragma once

#include <QWidget>

struct AppState;
class UserDialogs;

// The "Cheat" page.
class CheatTab : public QWidget {
    Q_OBJECT
  public:
    CheatTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

    // "New DB": offers to save a changed code database, then starts an empty one. Also run at
    // shut-down, before the settings are saved.
    void NewDB();

  private:
    AppState& state_;
    UserDialogs& dialogs_;
};
