#pragma once
// Test hooks of the file layer. Every operation of a File that touches the disk (open, create,
// read, write, copy, flush, close, delete, folder flush, rename) passes one choke point, so that a
// test can make the nth operation fail or kill the process there, and can see the order in which
// a job touched which files. Without a test setting them they cost one atomic counter each.
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt::platform {

// kFailOnward: the nth operation and every one after it fail, as on a folder that turned
// read-only or a device that went away.
enum class IoFaultMode : uint8_t { kFail, kKill, kFailOnward };

// With a countdown of n > 0 the nth operation from now fails with |code| or, in kill mode, the
// process kills itself with SIGKILL just before it. 0 switches the hook off.
void SetIoFault(uint64_t countdown, IoFaultMode mode, int code = EIO);
// Operations counted since the last reset, so that a test knows how many points there are to try.
uint64_t IoOperationCount();
// Switches the fault off and sets the count back to 0.
void ResetIoFault();

// Told of every counted operation before it runs (also of one about to fail). One observer at a
// time; null switches it off.
using IoObserver = void (*)(IoOp op, const std::string& path);
void SetIoObserver(IoObserver observer);

// Called by the file layer for each operation: counts it, tells the observer, and returns the
// error number to fail it with, or 0 to let it run.
int IoOperationBegins(IoOp op, const std::string& path);

}  // namespace zopt::platform
