#pragma once

#include <memory>

#include "core/platform/key_state.h"

// The keyboard the cheat device button is polled on: the X display when the program was built
// with X11 support (a Wayland-native window cannot be polled), otherwise no key is ever held.
std::unique_ptr<KeyState> DesktopKeyState();
