#pragma once
// The sentence that tells the user why a file operation failed, in the current language:
// "cannot write /x/y.mp4: no space left on the device". The program's own reasons (a damaged
// block, a folder where a file must be) and the system's reasons a person meets here (a missing
// file, a read-only card, a full disk) come from the texts; only a system error nobody expects
// keeps the system's own string. Main thread only, like every text lookup.
#include <string>

#include "platform/io_error.h"

namespace zopt {

// Empty when nothing failed.
std::string IoErrorText(const platform::IoError& error);

}  // namespace zopt
