#pragma once

#include <QWidget>

struct AppState;
class UserDialogs;

// The "Search" page.
class CodeSearchTab : public QWidget {
    Q_OBJECT
  public:
    CodeSearchTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Cancels a search step running on its worker and waits for it; the step's files stay as
    // they were before it began.
    void stopRunningStep();

  private:
    AppState& state_;
    UserDialogs& dialogs_;
};
