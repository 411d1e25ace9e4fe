#include "hook/tab_hook.h"

#include "platform/user_dialogs.h"
#include "shell/app_state.h"

HookTab::HookTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("HookTab"));
}
