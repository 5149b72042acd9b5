#pragma once
// The phases of a deletion. Each phase's start is published as the stage of the deletion's
// JobControl, which the window that follows the job reads to say what it does, and is told to a
// bench hook that times the phases with the bytes each moves (nothing is told there while no
// observer is set).
#include <cstdint>

#include "platform/job_control.h"

namespace zopt {

enum class DeletionPhase : uint8_t {
    kCopyOut,       // the set is copied out and flushed
    kCardDelete,    // the card's set is deleted
    kWriteBack,     // the kept records are written back and flushed, the end of data recorded
    kReadBack,      // the rebuilt files are read back from the card against the copies
    kCopiesDelete,  // the temporary copies are deleted
    kDone,
};

// The job's stage while |phase| runs. Stage 0 stays what it is before any phase: the checks of
// the card and the working folder.
inline constexpr uint32_t DeletionStage(DeletionPhase phase) {
    return static_cast<uint32_t>(phase) + 1;
}

using DeletionPhaseObserver = void (*)(DeletionPhase phase, uint64_t bytes);
void SetDeletionPhaseObserver(DeletionPhaseObserver observer);
// Called by the deletion's thread as |phase| begins.
void DeletionPhaseBegins(JobControl& job, DeletionPhase phase, uint64_t bytes);

}  // namespace zopt
