#pragma once
// Cancel and progress of one long job (scan, conversion, deletion, integrity test), shared by the
// thread that runs the job and the windows that follow it. One type for every job, so that "stop"
// and "how far" mean the same everywhere:
//   - a cancel is a request that the job honours at its next poll; it stays set until the side
//     that starts jobs clears it with Reset() before the next one (a job never clears it itself,
//     so a cancel that comes before the job has started is not lost);
//   - progress is |done| of |total| units of the job's own choosing (bytes, blocks); a window
//     that shows a bar of a fixed range asks for Scaled(range): done × range / total;
//   - a job of several steps may tell which one it is at (its stage, a number of its own
//     choosing, 0 until it says), so that a window can say what it does.
// Every member is lock-free and may be used from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace zopt {

class JobControl {
  public:
    JobControl() = default;
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // The side that starts jobs: clears the cancel request and the progress.
    void Reset() {
        cancel_.store(false, std::memory_order_relaxed);
        SetProgress(0, 0);
        SetStage(0);
    }

    void RequestCancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }

    // The job: |done| of |total|. A phase that changes the total publishes the total first, so
    // that a reader never pairs a new |done| with an older, smaller total.
    void SetProgress(uint64_t done, uint64_t total) {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_release);
    }
    void SetDone(uint64_t done) { done_.store(done, std::memory_order_release); }

    void SetStage(uint32_t stage) { stage_.store(stage, std::memory_order_relaxed); }
    uint32_t Stage() const { return stage_.load(std::memory_order_relaxed); }

    uint64_t Done() const { return done_.load(std::memory_order_acquire); }
    uint64_t Total() const {
        // Read after Done(): the acquire there makes this total at least as new as that done.
        return total_.load(std::memory_order_relaxed);
    }

    // done × range / total, at most |range|; 0 while the total is unknown (0).
    uint32_t Scaled(uint32_t range) const {
        const uint64_t done = Done();
        const uint64_t total = Total();
        if (total == 0) return 0;
        const unsigned __int128 value =
            static_cast<unsigned __int128>(std::min(done, total)) * range / total;
        return static_cast<uint32_t>(value);
    }

  private:
    std::atomic<bool> cancel_{false};
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    std::atomic<uint32_t> stage_{0};
};

}  // namespace zopt
