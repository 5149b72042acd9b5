/*
 * Counts the file layer's operations and injects a fault at a chosen one. The state is
 * process-wide, and its parts are separate atomics.
 */
#include "platform/io_fault.h"

#include <atomic>
#include <csignal>

namespace zopt::platform {
namespace {

std::atomic<uint64_t> fault_countdown{0};
std::atomic<IoFaultMode> fault_mode{IoFaultMode::kFail};
std::atomic<int> fault_code{EIO};
std::atomic<uint64_t> operations{0};
std::atomic<IoObserver> observer{nullptr};
std::atomic<bool> failing_onward{false};

}  // namespace

void SetIoFault(uint64_t countdown, IoFaultMode mode, int code) {
    fault_mode = mode;
    fault_code = code;
    failing_onward = false;
    // Stored last: this arms the fault, so mode and code must be in place by then.
    fault_countdown = countdown;
}

uint64_t IoOperationCount() {
    return operations.load();
}

void ResetIoFault() {
    fault_countdown = 0;
    fault_mode = IoFaultMode::kFail;
    fault_code = EIO;
    operations = 0;
    failing_onward = false;
}

void SetIoObserver(IoObserver o) {
    observer = o;
}

int IoOperationBegins(IoOp op, const std::string& path) {
    operations.fetch_add(1);
    if (IoObserver o = observer.load()) o(op, path);
    if (failing_onward.load()) return fault_code.load();
    uint64_t left = fault_countdown.load();
    // A failed exchange reloads |left|, so each count goes to one caller. From 3, three calls take
    // 3, 2 and 1, and the one that took 1 gets the fault.
    while (left > 0 && !fault_countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return 0;
    if (fault_mode.load() == IoFaultMode::kKill) ::raise(SIGKILL);
    if (fault_mode.load() == IoFaultMode::kFailOnward) failing_onward = true;
    return fault_code.load();
}

}  // namespace zopt::platform
