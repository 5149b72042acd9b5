#pragma once
// Removing recordings from the card. DeleteRecords rebuilds the card's data files without the
// selected recordings: it copies the whole set into temporary files, deletes the card's set and
// writes the kept recordings back from the copies. It is the one operation that rewrites the
// user's recordings, so the copies are complete and on the device before the card's files go,
// and they stay behind whenever the rebuild did not finish: then they hold the only copy of
// whatever was not written back, and the caller tells the user where they are. A list beside them
// tells a later start how far the deletion got (deletion_copies.h). Before it copies anything it
// makes sure that it can do the whole job: the card takes files, no data file lies behind the set
// that the scan read, and no other deletion, restore or clean holds the card or the working
// folder (each holds both while it runs). It runs to its end also when the program is asked to
// end meanwhile.
#include <cstdint>
#include <string>

#include "platform/io_error.h"
#include "platform/job_control.h"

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
    kCopiesPresent,       // copies of an earlier failed deletion are in the temporary folder
    kNoSpace,             // the temporary folder has less free space than the set needs
    kCardChanged,         // the card no longer holds the recordings of the table (rescan)
    kTooManyRecords,      // the card holds more recordings than the table, which lacks some
    kListIncomplete,      // the last scan did not read the whole card (cancelled, read error, full)
    kCopyFailed,          // copying the set out failed; the card is untouched
    kCardReadFailed,      // reading the card's data files to check them failed; it is untouched
    kBusy,                // another deletion, restore or clean holds the card or the copies' folder
    kFilesBehindGap,      // data files lie behind a gap in the card's file numbers, which the
                          // scan never read; |*error| names the gap
    kCardNotWritable,     // the card is read-only or takes no file; nothing was copied
    kCardUnchanged,       // the card's first file would not go: the card was found as it was
                          // and the copies removed
    // The card was changed; the temporary copies are kept (see DeletionCopiesFolder):
    kCardDeleteFailed,  // the card's data files could not all be deleted
    kRebuildFailed,     // writing the kept recordings back failed
    kEndOfDataFailed,   // recording the end of the data failed
    // The card was rebuilt and flushed, but the temporary copies could not all be deleted:
    kCopiesNotRemoved,
};

enum class CleanResult : uint8_t {
    kCleaned,
    kBusy,    // a deletion, restore or clean (of this program or another) holds the folder;
              // nothing was deleted
    kFailed,  // a file that exists could not be deleted; |*error| tells why
};
// Deletes data file 000, 001, ... of |folder| up to the first one that does not exist; on a
// failure the files after it are left. Refused at once while another holds the folder.
CleanResult CleanCard(const std::string& folder, platform::IoError* error = nullptr);
// The same as a flag; a refusal is reported as EBUSY on the folder.
bool DeleteDataFiles(const std::string& folder, platform::IoError* error = nullptr);

// Removes the records of the table whose State is not idle from the card in |cardFolder|,
// through temporary copies in |tempFolder|. It cannot be cancelled; its progress counts the
// blocks copied out and written back. Afterwards the
// record table is empty (except when nothing was to do, or every record was selected) until
// the next scan. When a file operation failed, |*error| (when given) tells the first one, with
// its path and reason.
DeleteResult DeleteRecords(const std::string& cardFolder, const std::string& tempFolder,
                           JobControl& job, platform::IoError* error = nullptr);
// The same with the temporary copies in the current folder.
DeleteResult DeleteRecords(const std::string& cardFolder, JobControl& job,
                           platform::IoError* error = nullptr);

// The full path of the folder that holds the temporary copies that the last DeleteRecords left
// behind (after kCopiesPresent, after a failure that kept them, or when they could not be
// removed); empty when it left none.
std::string DeletionCopiesFolder();
void ResetDeletionState();

}  // namespace zopt
