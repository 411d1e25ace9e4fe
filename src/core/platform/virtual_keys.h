#pragma once

#include <cstdint>

// The settings keep the cheat device button as a virtual-key code; X11 asks by keysym. Returns
// the keysym of the key a virtual-key code names (the unshifted one for letters and punctuation),
// or 0 when there is none.
std::uint32_t KeysymForVirtualKey(std::uint32_t virtualKey);
