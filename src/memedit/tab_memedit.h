#pragma once

#include <QWidget>

struct AppState;
class UserDialogs;

// The "Memory Editor" page.
class MemoryEditorTab : public QWidget {
    Q_OBJECT
  public:
    MemoryEditorTab(AppState& state, UserDialogs& dialogs, QWidget* parent = nullptr);

  private:
    AppState& state_;
    UserDialogs& dialogs_;
};
