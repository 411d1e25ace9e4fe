#pragma once

#include <chrono>
#include <thread>

// How long a test waits for an emulator to get somewhere (start, load the game, run a frame).
// A quiet machine gets there in a second or two; one with other work on every core can take many
// times that, and a test must not fail for it. Every wait ends as soon as its condition holds.
inline constexpr std::chrono::seconds kEmulatorPatience{90};

// Polls done() until it holds or limit has passed; whether it held.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = kEmulatorPatience,
               std::chrono::milliseconds poll = std::chrono::milliseconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
}
