#pragma once
// The list that a deletion writes beside the copies it made of the card's data files: each
// copy's length, the volume the card lay on, and how far the deletion got. It moves that state
// on, list flushed each time, before each step that relies on it:
//   - copied:    the card is untouched; the copies are the card as it is.
//   - rewriting: the card's files are about to go; the card may lack what only the copies hold.
//   - finished:  the card is rebuilt and flushed; the copies go, the list last.
// Only what the list names is the deletion's: any other data file in the folder is someone
// else's, and a list that leaves one unnamed is not to be trusted with removing anything.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_folder.h"
#include "platform/io_error.h"

namespace zopt {

inline constexpr const char* kDeletionCopiesListName = "zopt-h264_v1.dat.list";

enum class CopiesState : uint8_t { kCopied, kRewriting, kFinished };

struct CopiesList {
    std::vector<uint64_t> lengths;  // of copy 000, 001, ...
    CopiesState state = CopiesState::kCopied;
    // The volume of the card folder at the deletion; lists of the earlier release have none.
    bool hasVolume = false;
    uint64_t device = 0;
    uint64_t fsid = 0;
    std::string uuid = {};  // of the card's file system; empty when it had none, or in older lists
};

// The list's text, and the list a text gives; false for a text that is not a whole list. The
// earlier release's lists (lengths only) read as kRewriting without a volume.
std::string CopiesListText(const CopiesList& list);
bool ParseCopiesList(std::string_view text, CopiesList* list);

// Writes the list into |temp| and flushes it and the folder; it appears whole or not at all, and
// replaces the one there.
bool WriteCopiesList(platform::HeldFolder& temp, const CopiesList& list, platform::IoError* error);
// The list in |temp|; false when there is none or it is not whole. The earlier release's lists
// (lengths only) read as kRewriting without a volume.
bool ReadCopiesList(const platform::HeldFolder& temp, CopiesList* list,
                    platform::IoError* error = nullptr);
// True when |temp| holds a list, whole or not.
bool CopiesListed(const platform::HeldFolder& temp);
// Whether every data file in |temp| is one that |list| names.
bool ListNamesEveryDataFile(const platform::HeldFolder& temp, const CopiesList& list);

// The same by the folder's path, for a look from outside a job.
bool WriteDeletionCopiesList(const std::string& temp, const CopiesList& list,
                             platform::IoError* error);
bool ReadDeletionCopiesList(const std::string& temp, CopiesList* list,
                            platform::IoError* error = nullptr);
bool DeletionCopiesListed(const std::string& temp);

}  // namespace zopt
