#pragma once
// Bench hook of the deletion: told when each phase of a deletion begins and how many bytes it
// moves, so that a tool can time the phases. Nothing is timed or told while no observer is set.
#include <cstdint>

namespace zopt {

enum class DeletionPhase : uint8_t {
    kCopyOut,       // the set is copied out and flushed
    kCardDelete,    // the card's set is deleted
    kWriteBack,     // the kept records are written back and flushed, the end of data recorded
    kReadBack,      // the rebuilt files are read back from the card against the copies
    kCopiesDelete,  // the temporary copies are deleted
    kDone,
};
using DeletionPhaseObserver = void (*)(DeletionPhase phase, uint64_t bytes);
void SetDeletionPhaseObserver(DeletionPhaseObserver observer);
void DeletionPhaseBegins(DeletionPhase phase, uint64_t bytes);

}  // namespace zopt
