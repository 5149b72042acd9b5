#pragma once
// What a job of the worker hands back when it has returned, in one value: which job it was,
// whether it succeeded, what the scan or the deletion reported, the records in the table after
// it, and the first file operation that failed. The worker publishes it once, at the job's end;
// the window reads it whole while the worker is idle, so that it never pairs the outcome of one
// job with the reason of another.
#include <cstdint>
#include <string>

#include "platform/io_error.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/copies_job.h"
#include "recordings/delete_records.h"
#include "recordings/left_copies.h"

namespace zopt {

enum class SecondThreadJob : uint8_t { kNone, kScan, kConvert, kDelete, kRestore };

struct JobResult {
    // kNone until the first job has ended.
    SecondThreadJob job = SecondThreadJob::kNone;
    // A scan that read the whole card, a conversion, deletion or restore that succeeded. A
    // cancelled conversion is no failure.
    bool ok = false;
    // Of a scan; kComplete for the other jobs.
    ScanResult scan = ScanResult::kComplete;
    // Of a deletion: what failed; kOk for the other jobs.
    DeleteResult deletion = DeleteResult::kOk;
    // Of a deletion: the full path of the folder where it left copies of the card's data files;
    // empty when it left none. Of a restore or a removal of copies: where the copies are now when
    // the working folder moved away from its path meanwhile; empty otherwise.
    std::string copiesFolder;
    // Of a restore of a deletion's copies or their removal; kOk for the other jobs.
    RestoreResult restore = RestoreResult::kOk;
    // Of a restore or a removal of copies: data files that are not the copies it removed stay in
    // the working folder.
    bool othersKept = false;
    // Of an examination of the copies against the card, or of a deletion refused as copies were
    // there (kCopiesPresent): which they are, and how many recordings only they hold; kNone
    // otherwise. Why the reading failed is |failure|.
    LeftCopiesFound copies;
    // Records in the table after the job: a scan's find, an empty table after a deletion that
    // changed the card or after a restore, the last scan's count after a conversion.
    uint32_t recordCount = 0;
    // The first file operation that failed ("cannot write /x/y.mp4: No space left on device"),
    // also one the conversion went on after (a GPX track or a converted mark). After a deletion,
    // |deletion| tells the step and this the file and the reason.
    platform::IoError failure;
    // Of a conversion: the part that holds a record only in part, the part and the GPX tracks
    // removed as they could not be completed, the parts that took other names, and the converted
    // marks that did not reach the card. Its |failure| is the one above.
    ConvertOutcome conversion;
};

}  // namespace zopt
