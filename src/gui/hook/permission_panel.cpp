/*
 * Shows the permission doctor's report when a hook is refused, and hides it again once a hook
 * holds a process handle. Both reactions come from the hook event signals connected in the
 * constructor. The access checks read either the injected system view or the real system.
 */
#include "gui/hook/permission_panel.h"

#include <QFontDatabase>

#include "core/hook/hook_session.h"
#include "gui/hook/gui_hook_events.h"

PermissionPanel::PermissionPanel(HookSession& hook, GuiHookEvents& events, QWidget* parent)
    : QPlainTextEdit(parent), hook_(hook) {
    setObjectName(QStringLiteral("PermissionDoctor"));
    setReadOnly(true);
    // The findings line up under their labels.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
    hide();
    connect(&events, &GuiHookEvents::refused, this, &PermissionPanel::onRefused);
    connect(&events, &GuiHookEvents::hooked, this, &PermissionPanel::onHooked);
}

void PermissionPanel::onRefused(int pid) {
    const SystemView view = view_ ? *view_ : RealSystemView();
    setPlainText(QString::fromStdString(DoctorReport(pid, DiagnoseAccess(view, pid))));
    show();
    raise();
}

void PermissionPanel::onHooked() {
    // The panel stays shown unless the session now holds a process handle, so a hooked signal that
    // arrives without one leaves the findings visible.
    if (hook_.HookedProcess.hProcess != 0) {
        hide();
    }
}
