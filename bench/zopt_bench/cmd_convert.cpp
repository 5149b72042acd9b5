// zopt_bench convert CARD_FOLDER OUT_FOLDER [--limit BYTES] [--gpx] [--mask MASK]: scans a card
// folder, selects every record and converts them with the options given, then lists the
// files written, the result, the time it took and the bytes the process read and wrote.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "platform/folders.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"

namespace zopt::bench {
namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: zopt_bench convert CARD_FOLDER OUT_FOLDER [--limit BYTES] [--gpx] "
                 "[--mask MASK]\n");
    return 2;
}

// Checks all the arguments before it touches the card, then scans, selects and converts, and
// reports last. An unknown option ends in the usage text, and so does --limit or --mask as the
// last word, because neither then has a value to take.
int RunConvert(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage();
    uint32_t limit = kMaxFileLenLimit;
    bool gpx = false;
    std::string mask = "%D_%T";
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--gpx") {
            gpx = true;
        } else if (args[i] == "--limit" && i + 1 < args.size()) {
            char* end = nullptr;
            unsigned long long value = std::strtoull(args[++i].c_str(), &end, 10);
            // Refuses a value without digits, with trailing text or too large for the 32-bit
            // limit, so the cast below cannot cut it short: 4294967295 passes and 4294967296 does
            // not.
            if (end == args[i].c_str() || *end != '\0' || value > UINT32_MAX) return Usage();
            limit = static_cast<uint32_t>(value);
        } else if (args[i] == "--mask" && i + 1 < args.size()) {
            mask = args[++i];
        } else {
            return Usage();
        }
    }
    const std::string card = platform::WithBackslash(args[0]);
    const std::string out = platform::WithBackslash(args[1]);

    ConvertOptions options;
    options.outFolder = out;
    options.fileMask = mask;
    options.sizeLimit = limit;
    options.gpsExtract = gpx;

    // The seconds cover the scan and the selection as well as the conversion, but not the listing
    // below.
    double start = Now();
    JobControl job;
    ScanRecords(card, job);
    for (uint32_t r = 0; r < GetRecordCount(); ++r) SetRecordSelected(r, true);
    bool ok = ConvertRecords(card, options, job);
    double seconds = Now() - start;

    std::error_code ec;
    // With an error code given, a folder that cannot be opened yields an empty listing instead of
    // an exception. Files that were in the folder before the conversion are listed too.
    for (const auto& entry : std::filesystem::directory_iterator(out, ec)) {
        if (!entry.is_regular_file()) continue;
        std::printf("file: %s %" PRIuMAX "\n", entry.path().filename().c_str(),
                    static_cast<uintmax_t>(entry.file_size()));
    }
    std::printf("result: %d\nseconds: %.6f\n", ok ? 1 : 0, seconds);
    PrintProcessIo();
    return ok ? 0 : 1;
}

const Registration kConvert("convert",
                            "CARD_FOLDER OUT_FOLDER [--limit BYTES] [--gpx] [--mask MASK]",
                            RunConvert);

}  // namespace
}  // namespace zopt::bench
