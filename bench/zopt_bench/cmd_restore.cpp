// zopt_bench restore CARD_FOLDER TEMP_FOLDER INDEX...: scans the card, selects the records with
// these table indexes and deletes them through temporary copies in TEMP_FOLDER, stopping the
// deletion at its write-back (the card's files gone, the copies listed), then puts the card back
// from the copies; prints the restore's result and the time it took: its checks, the copies
// written back and flushed, the card read back from the device, the copies removed.
#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "platform/io_fault.h"
#include "recordings/copies_restore.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"

namespace zopt::bench {
namespace {

void StopAtTheWriteBack(DeletionPhase phase, uint64_t) {
    if (phase == DeletionPhase::kWriteBack) platform::SetIoFault(1, platform::IoFaultMode::kFail);
}

int RunRestore(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: zopt_bench restore CARD_FOLDER TEMP_FOLDER INDEX...\n");
        return 2;
    }
    if (int failed = ScanAndSelect(args[0], {args.begin() + 2, args.end()})) return failed;
    JobControl job;
    SetDeletionPhaseObserver(StopAtTheWriteBack);
    const DeleteResult deleted = DeleteRecords(args[0], args[1], job);
    SetDeletionPhaseObserver(nullptr);
    platform::ResetIoFault();
    if (deleted != DeleteResult::kRebuildFailed) {
        std::fprintf(stderr, "the deletion did not stop at its write-back (code %d)\n",
                     static_cast<int>(deleted));
        return 1;
    }
    const double start = Now();
    const RestoreResult result = RestoreDeletionCopies(args[0], args[1], job);
    const double seconds = Now() - start;
    std::printf("result: %d\ncode: %d\nseconds: %.6f\n", result == RestoreResult::kOk ? 1 : 0,
                static_cast<int>(result), seconds);
    return result == RestoreResult::kOk ? 0 : 1;
}

const Registration kRestore("restore", "CARD_FOLDER TEMP_FOLDER INDEX...", RunRestore);

}  // namespace
}  // namespace zopt::bench
