#pragma once

#include <QWidget>

struct AppState;
class UserDialogs;

// The "Hook" page.
class HookTab : public QWidget {
    Q_OBJECT
  public:
    HookTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

  private:
    AppState& state_;
    UserDialogs& dialogs_;
};
