#include "searchtab/tab_codesearch.h"

#include "platform/user_dialogs.h"
#include "shell/app_state.h"

CodeSearchTab::CodeSearchTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("CodeSearchTab"));
}

void CodeSearchTab::stopRunningStep() {
    // Search steps do not run on a worker yet.
}
