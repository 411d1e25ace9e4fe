/*
 * Forwards each core hook event to its matching Qt signal, turning the standard strings into
 * QStrings on the way.
 */
#include "gui/hook/gui_hook_events.h"

void GuiHookEvents::hookChanged(const std::string& title, const std::string& processName) {
    emit hooked(QString::fromStdString(title), QString::fromStdString(processName));
}

void GuiHookEvents::presetChanged() {
    emit presetReplaced();
}

void GuiHookEvents::hookRefused(int pid) {
    emit refused(pid);
}

void GuiHookEvents::ramFound(std::uint64_t base) {
    emit wideRamFound(base);
}
