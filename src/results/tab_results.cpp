#include "results/tab_results.h"

#include "platform/user_dialogs.h"
#include "shell/app_state.h"

SearchResultsTab::SearchResultsTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("SearchResultsTab"));
}
