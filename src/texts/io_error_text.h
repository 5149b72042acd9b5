#pragma once
// The sentence that tells the user why a file operation failed, in the current language:
// "cannot write /x/y.mp4: No space left on device". The program's own reasons (a damaged block, a
// folder where a file must be) come from the texts; the system's error strings stay as the
// system gives them. Main thread only, like every text lookup.
#include <string>

#include "platform/io_error.h"

namespace zopt {

// Empty when nothing failed.
std::string IoErrorText(const platform::IoError& error);

}  // namespace zopt
