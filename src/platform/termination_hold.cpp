#include "platform/termination_hold.h"

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace zopt::platform {
namespace {

constexpr int kHeldSignals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr size_t kHeldCount = sizeof kHeldSignals / sizeof kHeldSignals[0];

std::mutex hold_mutex;
unsigned hold_depth = 0;
struct sigaction previous_actions[kHeldCount];
// Written by the handler: lock-free atomics are safe there.
std::atomic<bool> arrived[kHeldCount];
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteArrival(int signal) {
    for (size_t i = 0; i < kHeldCount; ++i) {
        if (kHeldSignals[i] == signal) arrived[i].store(true);
    }
}

}  // namespace

TerminationHold::TerminationHold() {
    std::lock_guard<std::mutex> lock(hold_mutex);
    if (hold_depth++ > 0) return;
    struct sigaction noting {};
    noting.sa_handler = &NoteArrival;
    sigemptyset(&noting.sa_mask);
    // System calls that the signal interrupts go on: the file layer retries them anyway.
    noting.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kHeldCount; ++i) {
        arrived[i].store(false);
        sigaction(kHeldSignals[i], &noting, &previous_actions[i]);
    }
}

TerminationHold::~TerminationHold() {
    std::lock_guard<std::mutex> lock(hold_mutex);
    if (--hold_depth > 0) return;
    for (size_t i = 0; i < kHeldCount; ++i)
        sigaction(kHeldSignals[i], &previous_actions[i], nullptr);
    // With the old actions back, the signal does now what it would have done: end the program,
    // run the handler it had, or nothing when it was ignored.
    for (size_t i = 0; i < kHeldCount; ++i) {
        if (arrived[i].exchange(false)) ::raise(kHeldSignals[i]);
    }
}

}  // namespace zopt::platform
