/*
 * Routes SIGTERM and SIGINT to a flag that the running work polls. Later it restores the old
 * handlers and raises the caught signal again, so the program ends by that signal.
 */
#include "cli/stop_signal.h"

#include <signal.h>

namespace {

std::atomic<bool> stopFlag{false};
volatile sig_atomic_t stopSignal = 0;
struct sigaction oldTerm {
}, oldInt{};

void OnStop(int signal) {
    stopSignal = signal;
    stopFlag.store(true);
}

}  // namespace

StopOnSignal::StopOnSignal() {
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &oldTerm);
    ::sigaction(SIGINT, &action, &oldInt);
}

StopOnSignal::~StopOnSignal() {
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    // The default action is set first; otherwise the restored handler could catch the raise again.
    if (stopSignal != 0) {
        ::signal(stopSignal, SIG_DFL);
        ::raise(stopSignal);
    }
}

const std::atomic<bool>* StopOnSignal::stopped() const {
    return &stopFlag;
}
