// zopt_bench delete CARD_FOLDER TEMP_FOLDER INDEX...: scans the card, selects the records with
// these table indexes and deletes them through temporary copies in TEMP_FOLDER; prints the
// result and the time the deletion took. With ZOPT_DELETE_PHASES set in the environment it also
// prints one line per phase: "phase NAME: seconds S bytes B MB/s R".
// zopt_bench make-dense-card FOLDER MIB [BLOCKS_PER_FILE]: a card of MIB mebibytes whose blocks
// are written in full (headers, payload bytes, trailers), records of 64 blocks each, so that
// copies of it move real data rather than holes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_util.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/record_table.h"

namespace zopt::bench {
namespace {

// Accepts the text just when strtoull consumes all of it and it is not empty. The value is
// overwritten even when the answer is false, so callers must not use it then.
bool ParseNumber(const std::string& text, unsigned long long* value) {
    char* end = nullptr;
    *value = std::strtoull(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

// When each phase began, and the bytes it moves.
struct PhaseMark {
    DeletionPhase phase;
    uint64_t bytes;
    double at;
};
// Filled by MarkPhase during the deletion and read by PrintPhases afterwards. It is kept at file
// scope because the observer is handed just the phase and its bytes.
std::vector<PhaseMark> phase_marks;

void MarkPhase(DeletionPhase phase, uint64_t bytes) {
    phase_marks.push_back(PhaseMark{phase, bytes, Now()});
}

const char* PhaseName(DeletionPhase phase) {
    switch (phase) {
        case DeletionPhase::kCopyOut:
            return "copy-out";
        case DeletionPhase::kCardDelete:
            return "card-delete";
        case DeletionPhase::kWriteBack:
            return "write-back";
        case DeletionPhase::kReadBack:
            return "read-back";
        case DeletionPhase::kCopiesDelete:
            return "copies-delete";
        case DeletionPhase::kDone:
            break;
    }
    return "done";
}

// A phase lasts until the next mark, and the last one until the given end. Marks at 1.0 and 3.0 s
// with an end of 6.0 s give phases of 2 and 3 s. Rates are in decimal megabytes: 500000000 bytes
// in 2 s print as 250 MB/s.
void PrintPhases(double end) {
    for (size_t i = 0; i < phase_marks.size(); ++i) {
        const PhaseMark& mark = phase_marks[i];
        // This mark closes the phase before it and has no duration of its own.
        if (mark.phase == DeletionPhase::kDone) break;
        double until = i + 1 < phase_marks.size() ? phase_marks[i + 1].at : end;
        double seconds = until - mark.at;
        std::printf("phase %s: seconds %.6f bytes %llu MB/s %.0f\n", PhaseName(mark.phase), seconds,
                    static_cast<unsigned long long>(mark.bytes),
                    seconds > 0 ? static_cast<double>(mark.bytes) / seconds / 1e6 : 0.0);
    }
}

int RunDelete(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: zopt_bench delete CARD_FOLDER TEMP_FOLDER INDEX...\n");
        return 2;
    }
    // A nonzero answer is already the exit code, and the message has been printed, so nothing is
    // deleted when one index is bad.
    if (int failed = ScanAndSelect(args[0], {args.begin() + 2, args.end()})) return failed;
    JobControl job;
    // The variable's presence is what counts; even an empty value turns the phase lines on.
    const bool phases = std::getenv("ZOPT_DELETE_PHASES") != nullptr;
    // Set after the scan and right before the clock starts, so that the marks and the total time
    // share one time base.
    if (phases) SetDeletionPhaseObserver(MarkPhase);
    double start = Now();
    DeleteOutcome outcome;
    DeleteResult result = DeleteRecords(args[0], args[1], job, &outcome);
    double end = Now();
    double seconds = end - start;
    SetDeletionPhaseObserver(nullptr);
    std::printf("result: %d\ncode: %d\nprogress: %u\nseconds: %.6f\n",
                result == DeleteResult::kOk ? 1 : 0, static_cast<int>(result), job.Scaled(10000),
                seconds);
    if (phases) PrintPhases(end);
    const std::string& copies = outcome.copiesFolder;
    if (!copies.empty()) std::printf("copies kept in: %s\n", copies.c_str());
    PrintProcessIo();
    return result == DeleteResult::kOk ? 0 : 1;
}

// Builds each block in one reused buffer and writes it whole, going on to the next data file after
// perFile blocks. The block count runs on across files, so the last file may be shorter than the
// others.
int RunMakeDenseCard(const std::vector<std::string>& args) {
    unsigned long long mib = 0;
    unsigned long long perFile = 1024;
    if (args.size() < 2 || args.size() > 3 || !ParseNumber(args[1], &mib) ||
        (args.size() == 3 && !ParseNumber(args[2], &perFile))) {
        std::fprintf(stderr, "usage: zopt_bench make-dense-card FOLDER MIB [BLOCKS_PER_FILE]\n");
        return 2;
    }
    uint64_t blocks = mib * (uint64_t{1} << 20) / kBlockSize;
    // The division rounds up to count a partly filled last file: 2500 blocks at 1024 per file need
    // 3 files. The zero test on perFile has to come before it.
    if (blocks == 0 || perFile == 0 || (blocks + perFile - 1) / perFile > kMaxDataFiles) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    std::vector<uint8_t> block(kBlockSize);
    // The generator starts from a fixed value and runs on from block to block, so payloads vary
    // within a card while equal arguments give the same card again.
    uint32_t state = 1;
    uint64_t done = 0;
    for (unsigned file = 0; done < blocks; ++file) {
        std::string name = DataFileName(args[0], file);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(name.c_str());
            return 1;
        }
        for (uint64_t k = 0; k < perFile && done < blocks; ++k, ++done) {
            for (size_t i = kBlockHeaderSize; i < kTrailerOffset; i += 4) {
                state = state * 1664525u + 1013904223u;
                StoreLe32(block.data() + i, state);
            }
            uint8_t* header = block.data();
            // The buffer still holds the previous block's header, so it is cleared before the
            // fields are set.
            std::fill(header, header + kBlockHeaderSize, 0);
            StoreLe32(header, kBlockMagic);
            header[0x0C] = 5;
            header[0x0D] = 3;
            header[0x0E] = 9;
            StoreLe32(header + 0x1C, 3600);
            // Blocks 0 to 63 get record number 1, block 64 starts record 2. The next field is the
            // block's number on the whole card and does not restart with a record.
            StoreLe32(header + 0x28, static_cast<uint32_t>(done / 64 + 1));
            StoreLe32(header + 0x2C, static_cast<uint32_t>(done));
            // Has to follow the other header fields, since it is computed from the header as it
            // stands.
            StoreLe32(header + 0x3C, BlockCheckWord(header));
            StoreLe32(block.data() + kTrailerOffset, 2560);
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                std::perror(name.c_str());
                ::close(fd);
                return 1;
            }
        }
        // A delayed write error may show up at close, so its result counts as well.
        if (::close(fd) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    std::printf("blocks: %llu\n", static_cast<unsigned long long>(blocks));
    return 0;
}

const Registration kDelete("delete", "CARD_FOLDER TEMP_FOLDER INDEX...", RunDelete);
const Registration kMakeDenseCard("make-dense-card", "FOLDER MIB [BLOCKS_PER_FILE]",
                                  RunMakeDenseCard);

}  // namespace
}  // namespace zopt::bench
