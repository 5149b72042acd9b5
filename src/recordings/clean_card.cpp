/*
 * Deletes a card's numbered data files in ascending order, looking up and removing each through
 * the held folder. Success needs the flush and then the check of the folder's name to pass as
 * well, even when there was no file to delete. DeleteDataFiles reduces the three results to a
 * flag.
 */
#include "recordings/clean_card.h"

#include <cerrno>

#include "platform/folders.h"
#include "platform/held_folder.h"
#include "recordings/card_format.h"
#include "recordings/copies_job.h"
#include "recordings/data_files.h"

namespace zopt {

CleanResult CleanCard(const std::string& folder, platform::IoError* error) {
    platform::HeldFolder card;
    switch (card.Take(folder, error)) {
        case platform::HeldFolder::Result::kHeld:
            break;
        case platform::HeldFolder::Result::kBusy:
            return CleanResult::kBusy;
        case platform::HeldFolder::Result::kFailed:
            return CleanResult::kFailed;
    }
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        // The set ends at the first number that is not there.
        if (card.Look(DataFileLeaf(i)).kind == platform::EntryKind::kMissing) break;
        // Stops at the first refusal; files with lower numbers are already gone by then.
        if (!card.Remove(DataFileLeaf(i), error)) return CleanResult::kFailed;
    }
    if (!card.Flush(error)) return CleanResult::kFailed;
    // Cleaned is what the user's card folder is now, not some folder that went away with it.
    if (!card.StillNamed()) {
        platform::KeepFirstError(error, FolderGone(card));
        return CleanResult::kFailed;
    }
    return CleanResult::kCleaned;
}

bool DeleteDataFiles(const std::string& folder, platform::IoError* error) {
    switch (CleanCard(folder, error)) {
        case CleanResult::kCleaned:
            return true;
        case CleanResult::kBusy:
            // CleanCard itself reports a busy folder only by its result, so the flag's caller gets
            // the reason here.
            platform::KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kOpen, EBUSY,
                                                                platform::FolderPath(folder)));
            return false;
        case CleanResult::kFailed:
            break;
    }
    return false;
}

}  // namespace zopt
