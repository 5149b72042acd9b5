/*
 * Announces the start of a deletion phase, first as the job's stage and then, with its byte count,
 * to the observer if one is set.
 */
#include "recordings/deletion_phases.h"

#include <atomic>

namespace zopt {
namespace {

std::atomic<DeletionPhaseObserver> phase_observer{nullptr};

}  // namespace

void SetDeletionPhaseObserver(DeletionPhaseObserver observer) {
    phase_observer = observer;
}

void DeletionPhaseBegins(JobControl& job, DeletionPhase phase, uint64_t bytes) {
    job.SetStage(DeletionStage(phase));
    if (DeletionPhaseObserver observer = phase_observer.load()) observer(phase, bytes);
}

}  // namespace zopt
