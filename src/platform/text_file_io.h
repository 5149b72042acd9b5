#pragma once
// Whole-file reads and atomic whole-file replacement.
#include <string>
#include <string_view>

namespace zopt::platform {

enum class ReadResult { kOk, kMissing, kError };

// Reads a whole file into |out|; kMissing when it does not exist.
ReadResult ReadWholeFile(const std::string& path, std::string* out);

// Writes |data| to a temporary file in the target's folder, flushes it to the device and renames
// it over |path|. On any failure the old file stays as it was and the temporary file is removed.
bool ReplaceFileAtomically(const std::string& path, std::string_view data);

}  // namespace zopt::platform
