#pragma once

#include <QPlainTextEdit>
#include <optional>

#include "core/hook/permission_doctor.h"

class GuiHookEvents;
class HookSession;

// The permission doctor on the Hook page: why the kernel refused the last hook and how to fix
// it, shown from the refusal until a hook succeeds.
class PermissionPanel : public QPlainTextEdit {
    Q_OBJECT
  public:
    PermissionPanel(HookSession& hook, GuiHookEvents& events, QWidget* parent = nullptr);

    // Tests point the checks at a fake /proc; otherwise they read this system.
    void setSystemView(const SystemView& view) { view_ = view; }
    // A new hook attempt begins: the last one's findings go.
    void Clear() {
        clear();
        hide();
    }

  private:
    void onRefused(int pid);
    void onHooked();

    HookSession& hook_;
    std::optional<SystemView> view_;
};
