#pragma once
// Random read access by absolute offset to one file through a single 256 KiB window, so that
// many small reads (box headers, table entries) cost no system call each. One file at a time.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt {

inline constexpr uint64_t kFileAccessWindowSize = 0x40000;

// Fails when a file is already open, when the window cannot be allocated, or when |fileName| is
// not a regular file that can be opened for reading.
bool FileAccessOpen(const std::string& fileName);

// Copies |count| bytes from |offset| on; true when all were copied. A count of 0 succeeds.
bool FileAccessRead(uint64_t offset, void* destination, uint64_t count);

// The bytes from |offset| on that the window holds, after filling it when it does not hold
// |offset|: points |*bytes| at them and returns how many there are (up to the end of the window
// or of the file), valid until the next call of this unit. 0 when they cannot be read, which
// FileAccessNotPastEnd tells apart as a read does. Reading a file in order this way reads each
// byte from the disk once and copies it nowhere.
uint64_t FileAccessView(uint64_t offset, const unsigned char** bytes);

// Four bytes at |offset| as a big-endian number.
bool FileAccessReadU32(uint64_t offset, uint32_t& result);

// Size taken when the file was opened; 0 when no file is open.
uint64_t FileAccessSize();

// False when no file is open.
bool FileAccessClose();

// The open that failed, or the first read of the file that failed, with its path and reason.
const platform::IoError& FileAccessLastError();

// False only when the last failed read ran into the end of the file (a truncated file, as
// opposed to a file that could not be read).
bool FileAccessNotPastEnd();

}  // namespace zopt
