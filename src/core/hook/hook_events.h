#pragma once

#include <cstdint>
#include <string>

// What the hook session tells the window: the GUI receives these and acts on its own thread.
class HookEvents {
  public:
    virtual ~HookEvents() = default;
    // A process was hooked or let go; title is the whole window title, processName the text for
    // the preset's "Process Name" box (empty: leave the box as it is).
    virtual void hookChanged(const std::string& title, const std::string& processName) = 0;
    // The working preset changed under the page (the DS RAM search made it static).
    virtual void presetChanged() = 0;
    // The kernel refused us process pid: the page shows why.
    virtual void hookRefused(int /*pid*/) {}
    // The DS RAM was found above 4 GiB, where the preset's RamStart cannot hold it: the page
    // shows the address in full.
    virtual void ramFound(std::uint64_t /*base*/) {}
};

class NoHookEvents : public HookEvents {
  public:
    void hookChanged(const std::string&, const std::string&) override {}
    void presetChanged() override {}
};

// Hands the events on to whoever shows them, once there is one.
class HookEventRelay : public HookEvents {
  public:
    HookEvents* Target = nullptr;
    void hookChanged(const std::string& title, const std::string& processName) override {
        if (Target != nullptr) {
            Target->hookChanged(title, processName);
        }
    }
    void presetChanged() override {
        if (Target != nullptr) {
            Target->presetChanged();
        }
    }
    void hookRefused(int pid) override {
        if (Target != nullptr) {
            Target->hookRefused(pid);
        }
    }
    void ramFound(std::uint64_t base) override {
        if (Target != nullptr) {
            Target->ramFound(base);
        }
    }
};
