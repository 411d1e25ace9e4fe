#pragma once

#include <cstdint>

// Whether a key is held right now, asked by virtual-key code, so the code engines can gate lines
// on the cheat device button without knowing the platform.
class KeyState {
  public:
    virtual ~KeyState() = default;
    virtual bool isDown(std::uint32_t virtualKey) = 0;
};

// Where no keyboard can be polled (no display): nothing is ever held.
class NoKeysHeld : public KeyState {
  public:
    bool isDown(std::uint32_t) override { return false; }
};
