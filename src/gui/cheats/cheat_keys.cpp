/*
 * Picks the cheat button's key poller when the program is built: X11, or one that reports nothing.
 */
#include "gui/cheats/cheat_keys.h"

#ifdef TRAWLER_HAVE_X11
#include "core/platform/x11_key_state.h"
#endif

std::unique_ptr<KeyState> DesktopKeyState() {
#ifdef TRAWLER_HAVE_X11
    return std::make_unique<X11KeyState>();
#else
    return std::make_unique<NoKeysHeld>();
#endif
}
