#include "cheats/tab_cheat.h"

#include "platform/user_dialogs.h"
#include "shell/app_state.h"

CheatTab::CheatTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("CheatTab"));
}

void CheatTab::NewDB() {
    // No code database is kept yet, so there is nothing to offer to save.
}
