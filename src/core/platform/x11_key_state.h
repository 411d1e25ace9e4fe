#pragma once

#include <memory>

#include "core/platform/key_state.h"

// The keyboard of the X display the program runs on, polled with XQueryKeymap. Without a
// display nothing is ever held.
class X11KeyState : public KeyState {
  public:
    X11KeyState();
    ~X11KeyState() override;
    X11KeyState(const X11KeyState&) = delete;
    X11KeyState& operator=(const X11KeyState&) = delete;

    bool isDown(std::uint32_t virtualKey) override;

  private:
    struct Display;
    std::unique_ptr<Display> display_;
};
