/*
 * Polls the keyboard. A virtual-key code becomes a keysym, then a keycode on the display opened at
 * construction, and that keycode's bit in the XQueryKeymap result says whether the key is held.
 */
#include "core/platform/x11_key_state.h"

#include <X11/Xlib.h>

#include "core/platform/virtual_keys.h"

struct X11KeyState::Display {
    ::Display* handle = nullptr;
};

X11KeyState::X11KeyState() : display_(std::make_unique<Display>()) {
    display_->handle = XOpenDisplay(nullptr);
}

X11KeyState::~X11KeyState() {
    if (display_->handle) {
        XCloseDisplay(display_->handle);
    }
}

bool X11KeyState::isDown(std::uint32_t virtualKey) {
    if (!display_->handle) {
        return false;
    }
    const std::uint32_t keysym = KeysymForVirtualKey(virtualKey);
    if (keysym == 0) {
        return false;
    }
    const KeyCode code = XKeysymToKeycode(display_->handle, keysym);
    if (code == 0) {
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(display_->handle, keys);
    // The keymap holds eight keycodes per byte, so code 38 is bit 6 of byte 4.
    return (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1;
}
