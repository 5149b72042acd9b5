#pragma once
// Whole-file reads and atomic whole-file replacement.
#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace zopt::platform {

enum class ReadResult { kOk, kMissing, kError };

// Reads a whole file into |out|; kMissing when it does not exist. Only a regular file is read:
// a folder or a named pipe gives kError at once. |*error| (when given) tells why it failed.
ReadResult ReadWholeFile(const std::string& path, std::string* out, IoError* error = nullptr);

// Writes |data| to a temporary file in the target's folder, flushes it to the device and renames
// it over |path|. On any failure the old file stays as it was, the temporary file is removed and
// |*error| (when given) tells the first failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view data,
                           IoError* error = nullptr);

}  // namespace zopt::platform
