#pragma once
// The file operations of the deletion, each one checked by its caller. They go through one
// choke point so that tests can make the Nth operation fail, or kill the process there, and so
// prove that no step of a deletion loses a kept block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recordings/file_handles.h"

namespace zopt {

// Opens an existing regular file for reading, told to expect sequential reads.
FsHandle DeletionOpenRead(const std::string& path);
// Creates or truncates a file for writing.
FsHandle DeletionCreate(const std::string& path);
FsHandle DeletionOpenReadWrite(const std::string& path);
// Reads up to |count| bytes at |offset|; fewer only at the end of the file; negative on failure.
int64_t DeletionReadAt(FsHandle handle, void* buffer, size_t count, uint64_t offset);
// True when all |count| bytes were written at |offset|.
bool DeletionWriteAt(FsHandle handle, const void* buffer, size_t count, uint64_t offset);
// True when all |count| bytes were written at the current position.
bool DeletionWrite(FsHandle handle, const void* buffer, size_t count);
// Copies |count| bytes of |in| from |offset| on to |out| at its current position: inside the
// kernel where the two file systems allow it, else read into |buffer| (|buffer_size| bytes) and
// written. True when all |count| bytes were copied; false when |in| ended before them.
bool DeletionCopy(FsHandle in, uint64_t offset, FsHandle out, uint64_t count, uint8_t* buffer,
                  size_t buffer_size);
// Flushes the file's data to the device.
bool DeletionSync(FsHandle handle);
// Asks the system to start writing the range to the device now, so that the device works while
// the copy goes on and the final flush finds little left to do. Only a hint: DeletionSync is what
// makes the data durable, and is checked.
void DeletionStartWriteback(FsHandle handle, uint64_t offset, uint64_t length);
// False when the close reported an error (a deferred write may fail only here).
bool DeletionClose(FsHandle handle);
// Deletes a file; on failure errno tells why (ENOENT: there was none).
bool DeletionDelete(const std::string& path);
// Flushes a folder's entries (created and deleted names) to the device.
bool DeletionSyncFolder(const std::string& folder);

// Bench hook: told when each phase of a deletion begins and how many bytes it moves, so that a
// tool can time the phases. Nothing is timed or told while no observer is set.
enum class DeletionPhase : uint8_t {
    kCopyOut,       // the set is copied out and flushed
    kCardDelete,    // the card's set is deleted
    kWriteBack,     // the kept records are written back and flushed, the end of data recorded
    kCopiesDelete,  // the temporary copies are deleted
    kDone,
};
using DeletionPhaseObserver = void (*)(DeletionPhase phase, uint64_t bytes);
void SetDeletionPhaseObserver(DeletionPhaseObserver observer);
void DeletionPhaseBegins(DeletionPhase phase, uint64_t bytes);

// Test hook. With a countdown of n > 0 the nth operation from now fails (errno EIO) or, in
// kill mode, the process kills itself with SIGKILL just before it. 0 switches the hook off.
enum class DeletionFaultMode : uint8_t { kFail, kKill };
void SetDeletionFault(uint64_t countdown, DeletionFaultMode mode);
// Operations counted since the last reset, so a test knows how many points there are to try.
uint64_t DeletionOperationCount();
void ResetDeletionFault();

}  // namespace zopt
