#include "manager/jobs/job_slot.h"

namespace zopt {

bool JobSlot::Ask() {
    // Only the window sets the byte from 0, so a byte read as 0 here is still 0 at the exchange:
    // the reset cannot reach the control of a job that runs.
    if (request_.load() != kRequestNone) return false;
    if (earlyCancel_ == EarlyCancel::kKept) control_.Reset();
    uint8_t none = kRequestNone;
    return request_.compare_exchange_strong(none, kRequestAsked);
}

void JobSlot::Withdraw() {
    uint8_t state = request_.load();
    while (state != kRequestNone) {
        if (state == kRequestTaken) control_.RequestCancel();
        if (request_.compare_exchange_weak(state, kRequestNone)) return;
    }
}

bool JobSlot::Take() {
    if (request_.load() != kRequestAsked) return false;
    // Before the request shows as taken: a withdrawal that sees it taken reaches the job.
    if (earlyCancel_ == EarlyCancel::kWithdrawn) control_.Reset();
    uint8_t asked = kRequestAsked;
    return request_.compare_exchange_strong(asked, kRequestTaken);
}

void JobSlot::Finish() {
    control_.SetProgress(0, 0);
    control_.SetStage(0);
    uint8_t taken = kRequestTaken;
    request_.compare_exchange_strong(taken, kRequestNone);
}

}  // namespace zopt
