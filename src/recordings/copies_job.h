#pragma once
// What the jobs on copies of the card's data files share: the put-back of the card and the
// removal of copies hold the card's folder and the working folder from their start to their end,
// work through those folders only, and before they say that they are done make sure that the
// paths still name them, on the volume the copies came from.
#include <cstdint>
#include <string>

#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "platform/job_control.h"
#include "platform/termination_hold.h"
#include "recordings/copies_list.h"

namespace zopt {

enum class RestoreResult : uint8_t {
    kOk,                // the card holds the copies again; the copies are removed
    kRemoved,           // (RemoveLeftCopies) the copies were not needed and are removed
    kNoList,            // nothing to put back
    kCopiesIncomplete,  // a copy is missing or of another length than its list says
    kOtherCard,         // the card holds blocks the copies lack: another card, or recorded on
                        // since; the card is not changed
    kWriteFailed,       // writing the copies onto the card failed; the copies are kept
    kCheckFailed,       // the card does not read back as the copies, or could not be read; the
                        // copies are kept
    kCopiesNotRemoved,  // the card holds the copies again, but they could not all be removed
    kInCardFolder,      // the card folder is the copies' folder; nothing is done
    kOtherVolume,       // the card folder is not on the volume the copies came from (a card not
                        // mounted leaves its empty mount point), or does not open; nothing is done
    kBusy,              // another deletion, restore or clean holds the card or the copies
    kCopiesChanged,     // a copy changed its length or vanished meanwhile; the copies are kept
    kNotOnCard,         // (RemoveLeftCopies) the card lacks blocks of the copies; all is kept
    kWorkingFolderUnusable,  // the working folder does not open; nothing is done
    kLinkedFile,          // a data file of the card or a copy is a link; |error| names it; nothing
                          // is done
    kListUntrusted,       // data files that the list does not name lie beside the copies; nothing
                          // is done
    kCardGone,            // the card's folder went away (unmounted, renamed) or its device failed
                          // while the job ran; the copies are kept
    kWorkingFolderMoved,  // the working folder was renamed or removed from its path while the
                          // job ran; the copies are kept (CopiesJobOutcome::copiesFolder)
};

// The steps of a job on copies, as its JobControl tells them (Stage()), so that a window can say
// what it does.
enum class CopiesStage : uint32_t {
    kNone = 0,
    kChecking,     // the card and the copies are read against each other
    kPuttingBack,  // the copies are written onto the card
    kReadingBack,  // the card is read back against the copies
    kRemoving,     // the copies are removed
};
void SetCopiesStage(JobControl& job, CopiesStage stage);

// What a job on the copies tells besides its result.
struct CopiesJobOutcome {
    platform::IoError error;  // the first file operation that failed, or why it was refused
    // Data files that are not the copies the job removed stay in the working folder.
    bool othersKept = false;
    // kWorkingFolderMoved: the full path of the folder that holds the copies now, or its old path
    // when the system cannot tell; empty otherwise.
    std::string copiesFolder;
};

// One job on the copies, from its start to its end: a request to end the program waits for it,
// and it holds the card folder and the working folder, and tells its outcome.
class CopiesJobScope {
    // First: the signals are held before anything is.
    const platform::TerminationHold signals_;
    CopiesJobOutcome unseen_;

  public:
    // |outcome| (may be null) receives what the job tells.
    explicit CopiesJobScope(CopiesJobOutcome* outcome)
        : told(outcome != nullptr ? *outcome : unseen_) {}
    CopiesJobScope(const CopiesJobScope&) = delete;
    CopiesJobScope& operator=(const CopiesJobScope&) = delete;

    // Opens and holds the working folder, then the card folder; kOk, or why not (kInCardFolder,
    // kBusy, kWorkingFolderUnusable, kOtherVolume).
    RestoreResult Hold(const std::string& cardPath, const std::string& tempPath);
    platform::IoError* Error() { return &told.error; }
    // The working folder was moved away from its path: tells so, and where the copies are now.
    RestoreResult WorkingFolderMoved();
    // Before the copies go: kCardGone (told with the card's folder) once the card is no longer
    // where it was, kWorkingFolderMoved once the working folder is not, else kOk.
    RestoreResult WhenAFolderWent(const CopiesList& list);

    CopiesJobOutcome& told;
    platform::HeldFolder card;
    platform::HeldFolder temp;
};

// Whether |card| lies on the volume |list| names (true for a list without one).
bool OnListedVolume(const platform::HeldFolder& card, const CopiesList& list);
// Whether the paths of both folders still name the folders held, and the card's the volume the
// list names: false once the card went away or a folder was renamed.
bool FoldersStillThere(const platform::HeldFolder& card, const platform::HeldFolder& temp,
                       const CopiesList& list);
// Whether a failure on the card says that its device went away.
bool DeviceGone(const platform::IoError& error);

// Which folder a job holds is no longer where it was, after the failure |error| (or none) or
// before the copies go. The card's comes first: a card that went takes its mount point's path
// with it, and the copies must then wait for it wherever they are.
enum class FolderAway : uint8_t {
    kNone,
    kCard,           // its device failed, its path names another folder or none, or it lies on
                     // another volume than the list names
    kWorkingFolder,  // renamed or removed from its path; the card is where it was
};
FolderAway WhichFolderWent(const platform::HeldFolder& card, const platform::HeldFolder& temp,
                           const CopiesList& list, const platform::IoError& error);
// The reason told when the card's folder went away: the folder, and what happened to it.
platform::IoError FolderGone(const platform::HeldFolder& folder);
// The reason told when the working folder was moved away from its path: no card went.
platform::IoError FolderMoved(const platform::HeldFolder& folder);

}  // namespace zopt
