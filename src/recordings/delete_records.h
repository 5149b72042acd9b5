#pragma once
// Removing recordings from the card. DeleteRecords rebuilds the card's data files without the
// selected recordings: it copies the whole set into temporary files, deletes the card's set and
// writes the kept recordings back from the copies. It is the one operation that rewrites the
// user's recordings, so the copies are complete and on the device before the card's files go,
// and they stay behind whenever the rebuild did not finish: then they hold the only copy of
// whatever was not written back, and the caller tells the user where they are. A list beside them
// tells a later start how far the deletion got (copies_list.h). Before it copies anything it
// makes sure that it can do the whole job: the card takes files, no data file lies behind the set
// that the scan read or is a link, and no other deletion, restore or clean holds the card or the
// working folder (each holds both while it runs), and that the card is the one the list was
// scanned from: the same volume, and records whose first and last blocks say what they said then.
// From its start to its end it works in the two folders it opened then, never by their paths.
// Before the copies go it reads the rebuilt files back from the device against them, and makes
// sure that the card's folder is still where it was. It runs to its end also when the program is
// asked to end meanwhile.
#include <cstdint>
#include <string>

#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/left_copies.h"

namespace zopt {

// The folder the temporary copies go to unless the caller names one.
inline constexpr const char* kCurrentFolder = "./";
// A rebuilt data file holds at most this many blocks (128 MiB).
inline constexpr uint32_t kBlocksPerRebuiltFile = 1024;
// Offsets of the end-of-data fields in the header of the first block of file 000.
inline constexpr uint32_t kHeaderEndFileIndexOffset = 0x34;
inline constexpr uint32_t kHeaderEndFileLengthOffset = 0x38;

enum class DeleteResult : uint8_t {
    kOk,  // done; nothing was to do; or every record was selected and the set deleted
    // Refused before anything was changed:
    kNoCard,              // card data file 000 does not open
    kTempFolderUnusable,  // the temporary folder does not exist or cannot be read
    kTempIsCardFolder,    // the temporary folder is the card folder
    kCopiesPresent,       // copies of an earlier deletion, or other data files, are in the
                          // temporary folder; |copies| tells what they are
    kNoSpace,             // the temporary folder has less free space than the set needs
    kCardChanged,         // the card no longer holds the recordings of the table (rescan)
    kTooManyRecords,      // the card holds more recordings than the table, which lacks some
    kListIncomplete,      // the last scan did not read the whole card (cancelled, read error, full)
    kCopyFailed,          // copying the set out failed; the card is untouched
    kCardReadFailed,      // reading the card's data files to check them failed; it is untouched
    kBusy,                // another deletion, restore or clean holds the card or the copies' folder
    kFilesBehindGap,      // data files lie behind a gap in the card's file numbers, which the
                          // scan never read; |error| names the gap
    kCardNotWritable,     // the card is read-only or takes no file; nothing was copied
    kCardUnchanged,       // the card's first file would not go: the card was found as it was
                          // and the copies removed
    kLinkedFile,          // a data file of the card's set is a link; |error| names it
    kNotListedCard,       // the card is not the one the list was scanned from: another volume,
                          // or records that say other sequence numbers, dates or times (rescan)
    // The card was changed; the temporary copies are kept (DeleteOutcome::copiesFolder):
    kCardDeleteFailed,    // the card's data files could not all be deleted
    kRebuildFailed,       // writing the kept recordings back failed
    kEndOfDataFailed,     // recording the end of the data failed
    kCardGone,            // the card's folder went away (unmounted, renamed) or its device failed
                          // while it was rewritten
    kReadBackDiffers,     // the rebuilt files, read back from the device, differ from the copies
                          // they were written from; |error| names the file
    kWorkingFolderMoved,  // the working folder was renamed or removed from its path meanwhile;
                          // |copiesFolder| tells where it is now, when that can be told
    // The card was rebuilt and flushed, but the temporary copies could not all be deleted:
    kCopiesNotRemoved,
};

// What a deletion tells besides its result.
struct DeleteOutcome {
    // The first file operation that failed, with its path and reason, or why it was refused.
    platform::IoError error;
    // The full path of the folder that holds the copies the deletion left behind (after a
    // failure that kept them, or when they could not be removed); empty when it left none.
    std::string copiesFolder;
    // kCopiesPresent: what the data files found in the temporary folder are, by the same check
    // as a start's.
    LeftCopiesFound copies;
};

// Removes the records of the table whose State is not idle from the card in |cardFolder|,
// through temporary copies in |tempFolder|. It cannot be cancelled; its progress counts the
// blocks copied out and written back (or, when copies are found there, read against the card).
// Once the card's files began to go, the record table is empty until the next scan (except when
// every record was selected: the whole set went).
DeleteResult DeleteRecords(const std::string& cardFolder, const std::string& tempFolder,
                           JobControl& job, DeleteOutcome* outcome = nullptr);

}  // namespace zopt
