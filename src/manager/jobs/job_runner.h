#pragma once
// The thread under each of the manager's workers: it sleeps until it is woken, then runs passes of
// its owner's loop until a pass finds nothing to do. A request wakes it at once, so that a job
// starts as soon as the window asks for it rather than at the next tick of a poll.
//
// Threads: the owner makes, resumes, wakes, stops and joins the runner from its own thread (the
// window's); the pass runs on the runner's thread only.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zopt {

class JobRunner {
  public:
    // One pass of the owner's loop: true when it did some work, so that the next pass follows at
    // once; false when there was nothing to do, so that the runner waits for a wake.
    using Pass = std::function<bool()>;

    struct Options {
        // A runner created suspended runs no pass before Resume().
        bool startSuspended = false;
    };

    // Starts the thread; make the runner the owner's last member, so that everything the pass
    // uses exists before the first pass and still exists until the thread has been joined.
    JobRunner(Pass pass, Options options);
    // Stop() and Join().
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    void Resume();
    // A new request: the next pass starts at once, also when the wake comes while a pass runs.
    void Wake();
    // The thread ends before its next pass; a pass under way is finished first.
    void Stop();
    // Waits until the thread has ended (after Stop()).
    void Join();
    bool Stopped() const { return stopped_.load(std::memory_order_acquire); }

  private:
    void Run();
    // Blocks until a wake or a stop; false when the runner is to end.
    bool WaitForWork();

    const Pass pass_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool resumed_;        // guarded by mutex_
    bool woken_ = false;  // guarded by mutex_
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

}  // namespace zopt
