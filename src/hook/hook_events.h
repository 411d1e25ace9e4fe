#pragma once

#include <string>

// What the hook session tells the window: the GUI receives these and acts on its own thread.
class HookEvents {
  public:
    virtual ~HookEvents() = default;
    // A process was hooked or let go; title is the whole window title.
    virtual void hookChanged(const std::string& title, const std::string& processName) = 0;
    // The working preset changed under the page (the DS RAM search made it static).
    virtual void presetChanged() = 0;
};

class NoHookEvents : public HookEvents {
  public:
    void hookChanged(const std::string&, const std::string&) override {}
    void presetChanged() override {}
};
