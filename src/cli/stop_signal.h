#pragma once

#include <atomic>

// While one lives, SIGTERM and SIGINT stop the command's work instead of the program: the work
// sees stopped() between its pieces and drops the files it was writing. When it goes, the
// program ends by the signal that came, as it would have without it.
class StopOnSignal {
  public:
    StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;
    ~StopOnSignal();

    const std::atomic<bool>* stopped() const;
};
