#pragma once

#include <QObject>
#include <QString>

#include "core/hook/hook_events.h"

// The hook events as Qt signals. Receivers connect with the default connection type, so an event
// raised on the GUI thread acts at once, in the order the hook session raises it, and one raised
// on a worker thread is queued to the receiver's thread.
class GuiHookEvents : public QObject, public HookEvents {
    Q_OBJECT
  public:
    using QObject::QObject;

    void hookChanged(const std::string& title, const std::string& processName) override;
    void presetChanged() override;
    void hookRefused(int pid) override;
    void ramFound(std::uint64_t base) override;

  signals:
    void hooked(const QString& title, const QString& processName);
    void presetReplaced();
    void refused(int pid);
    void wideRamFound(quint64 base);
};
