#include "memedit/tab_memedit.h"

#include "platform/user_dialogs.h"
#include "shell/app_state.h"

MemoryEditorTab::MemoryEditorTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MemoryEditorTab"));
}
