// zopt_bench scan CARD_FOLDER: scans a card folder into the record table and lists the records,
// the time it took and the bytes the process read.
#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "bench_util.h"
#include "recordings/card_scan.h"
#include "recordings/record_table.h"

namespace zopt::bench {
namespace {

int RunScan(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zopt_bench scan CARD_FOLDER\n");
        return 2;
    }
    JobControl job;
    double start = Now();
    // The call returns only the outcome. The records land in the shared table, so its pointer and
    // count are fetched afterwards, and the listing below stays out of the measured time.
    ScanResult result = ScanRecords(args[0], job);
    double seconds = Now() - start;
    const RecordInfo* records = GetRecordTable();
    uint32_t count = GetRecordCount();
    for (uint32_t i = 0; i < count; ++i) {
        const RecordInfo& r = records[i];
        // Frames a second are 90000 / FramePeriod, rounded to the nearest: 3003 gives (1501 +
        // 90000) / 3003 = 30. A zero period prints 0 instead of dividing by zero.
        uint32_t fps = r.FramePeriod ? (r.FramePeriod / 2 + 90000) / r.FramePeriod : 0;
        std::printf(
            "record %u id=%u blocks=%u seq=%u..%u date=%02u.%02u.%02u time=%02u:%02u:%02u "
            "length_ms=%" PRIu64
            " size=%ux%u fps=%u vbr=%u abr=%u flags=0x%02X content=%u "
            "wrapped=%u\n",
            i, r.Id, r.BlockCount, r.LowestSeq, r.HighestSeq, r.Date.Day, r.Date.Month, r.Date.Year,
            r.Time.Hours, r.Time.Minutes, r.Time.Seconds, r.LengthMs, r.Width, r.Height, fps,
            r.VideoBitrate, r.AudioBitrate, r.Flags, r.Content, r.Wrapped ? 1u : 0u);
    }
    std::printf("records: %u\nfiles: %u\nseconds: %.6f\n", count, GetDataFileCount(), seconds);
    if (result == ScanResult::kReadError) std::printf("read error: yes\n");
    PrintProcessIo();
    // After a read error the table's records are still listed, but the exit code is 1 so that
    // scripts notice.
    return result == ScanResult::kReadError ? 1 : 0;
}

const Registration kScan("scan", "CARD_FOLDER", RunScan);

}  // namespace
}  // namespace zopt::bench
