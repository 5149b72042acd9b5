#include "manager/jobs/job_runner.h"

#include <utility>

namespace zopt {

JobRunner::JobRunner(Pass pass, Options options)
    : pass_(std::move(pass)), resumed_(!options.startSuspended), thread_([this] { Run(); }) {}

JobRunner::~JobRunner() {
    Stop();
    Join();
}

void JobRunner::Resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        resumed_ = true;
    }
    wake_.notify_one();
}

void JobRunner::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void JobRunner::Stop() {
    {
        // Under the lock: a runner that has just found nothing to do cannot miss it and sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
}

void JobRunner::Join() {
    if (thread_.joinable()) thread_.join();
}

bool JobRunner::WaitForWork() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return woken_ || stopped_.load(); });
    return !stopped_.load();
}

void JobRunner::Run() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return resumed_ || stopped_.load(); });
    }
    // The first pass comes at once: it serves what was asked for before the thread ran.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_.load()) return;
            // Taken before the pass: a wake that comes while the pass runs leads to another.
            woken_ = false;
        }
        if (pass_()) continue;
        if (!WaitForWork()) return;
    }
}

}  // namespace zopt
