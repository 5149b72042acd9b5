#pragma once
// Cleaning the card: every data file of its set goes. It holds the card's folder like a deletion
// or a restore, and works through that folder only.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt {

enum class CleanResult : uint8_t {
    kCleaned,
    kBusy,    // a deletion, restore or clean (of this program or another) holds the folder;
              // nothing was deleted
    kFailed,  // a file that exists could not be deleted, or the folder went away meanwhile;
              // |*error| tells why
};
// Deletes data file 000, 001, ... of |folder| up to the first one that does not exist; on a
// failure the files after it are left. Refused at once while another holds the folder.
CleanResult CleanCard(const std::string& folder, platform::IoError* error = nullptr);
// The same as a flag; a refusal is reported as EBUSY on the folder.
bool DeleteDataFiles(const std::string& folder, platform::IoError* error = nullptr);

}  // namespace zopt
