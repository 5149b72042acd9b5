#pragma once
// One kind of job that the window asks for and a worker's runner serves: its request byte, and the
// JobControl through which the job is cancelled and tells its progress.
//
// The request byte is 0 (none), 1 (asked for) or 2 (taken: the job runs). The window asks
// (0 -> 1); the worker takes the request (1 -> 2) when the job starts and clears it (2 -> 0), with
// release, when the job has returned, so that whatever the job wrote is visible to a window that
// reads the byte as 0 with acquire. A request that the window withdraws while its job runs and
// then asks for again is kept and served next, never wiped by the end of the old job.
//
// Threads: Ask, Withdraw and Cancel on the window's thread; Take and Finish on the worker's;
// Requested and the control's progress on either.
#include <atomic>
#include <cstdint>

#include "platform/job_control.h"

namespace zopt {

// Values of a request byte.
inline constexpr uint8_t kRequestNone = 0;
inline constexpr uint8_t kRequestAsked = 1;
inline constexpr uint8_t kRequestTaken = 2;
using RequestFlag = std::atomic<uint8_t>;

class JobSlot {
  public:
    // What becomes of a cancel that comes before the worker has taken the request.
    enum class EarlyCancel : uint8_t {
        // The window withdraws the request instead; the control is reset when a request is taken,
        // so that a request asked for again after a withdrawal starts clear while the withdrawn
        // job, still winding down, keeps its cancel.
        kWithdrawn,
        // The request stays and the job sees the cancel as soon as it is taken; the control is
        // reset when the window asks.
        kKept,
    };

    // |request| is the owner's byte, which the windows may read as it is.
    JobSlot(RequestFlag& request, EarlyCancel earlyCancel)
        : request_(request), earlyCancel_(earlyCancel) {}
    JobSlot(const JobSlot&) = delete;
    JobSlot& operator=(const JobSlot&) = delete;

    // 0 -> 1; false, and nothing changes, while the request is still set.
    bool Ask();
    // Clears the request; when its job runs, the job is asked to stop first, so that it cannot
    // miss the cancel between the two steps. The job may still run for a while after that.
    void Withdraw();
    // Asks the job to stop and leaves the request as it is.
    void Cancel() { control_.RequestCancel(); }
    // Asked for or running; acquire, so that the results of a job that has ended are visible.
    bool Requested() const { return request_.load(std::memory_order_acquire) != kRequestNone; }
    bool Asked() const { return request_.load() == kRequestAsked; }

    // The worker: 1 -> 2; false when the window withdrew the request meanwhile.
    bool Take();
    // The worker, when the job has returned: progress back to none, then the request cleared
    // (unless the window has asked anew) with release.
    void Finish();

    JobControl& Control() { return control_; }
    const JobControl& Control() const { return control_; }

  private:
    RequestFlag& request_;
    const EarlyCancel earlyCancel_;
    JobControl control_;
};

}  // namespace zopt
