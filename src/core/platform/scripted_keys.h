#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/platform/key_state.h"

// A KeyState for tests: holds the keys it is told to and records every question.
class ScriptedKeys : public KeyState {
  public:
    std::set<std::uint32_t> held;
    std::vector<std::uint32_t> asked;

    bool isDown(std::uint32_t virtualKey) override {
        asked.push_back(virtualKey);
        return held.count(virtualKey) != 0;
    }
};
