#pragma once
// Copies of firmware files between the manager's folder and the card. A copy never leaves a
// half-written firmware file under a firmware name: it is written under a temporary name,
// flushed, compared with its source and only then renamed; and the card's other firmware files
// are deleted only once the new one is in place, so that a card that fills up or is pulled keeps
// the firmware it had.
#include <string>

#include "platform/io_error.h"

namespace zopt {

// Added to a firmware name while its copy is being written; the result matches no firmware name.
inline constexpr const char* kFirmwareTempSuffix = ".tmp";

// Copies |name| from |source_folder| into |target_folder|, replacing a file of that name there.
// False with the reason (what failed, on which path, and why) in |error| when any step failed,
// the source is empty or the copy does not read back as the source; the target folder then holds
// what it held before.
bool CopyFirmware(const std::string& sourceFolder, const std::string& targetFolder,
                  const std::string& name, platform::IoError* error);

// Puts the firmware file |name| of |program_folder| onto the card, then deletes every other
// firmware file of |card_folder|, never the one just written (whatever the case of the names).
// False with the reason when the copy or a deletion failed; the old firmware files are deleted
// only after a copy that succeeded.
bool ReplaceCardFirmware(const std::string& programFolder, const std::string& cardFolder,
                         const std::string& name, platform::IoError* error);

}  // namespace zopt
