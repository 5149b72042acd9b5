// zopt_bench make-sample-card FOLDER [RECORDS]: writes a small card of RECORDS (default 4)
// recordings of a few seconds of real H.264 and AAC, every other one with GPS, as the manager's
// window tests use; the manager's demo starts on one. ffmpeg makes the media once and keeps it in
// FOLDER/../media-cache.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bench_util.h"
#include "support/sample_card.h"

namespace zopt::bench {
namespace {

constexpr unsigned long kDefaultRecords = 4;
constexpr unsigned long kMaxSampleRecords = 100;

int RunMakeSampleCard(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: zopt_bench make-sample-card FOLDER [RECORDS]\n");
        return 2;
    }
    unsigned long records = kDefaultRecords;
    if (args.size() == 2) {
        char* end = nullptr;
        records = std::strtoul(args[1].c_str(), &end, 10);
        if (*end != '\0' || records == 0 || records > kMaxSampleRecords) {
            std::fprintf(stderr, "RECORDS must be 1..%lu\n", kMaxSampleRecords);
            return 2;
        }
    }
    const std::string& folder = args[0];
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(folder.c_str());
        return 1;
    }
    std::string error;
    if (!test::WriteSampleCard(folder, test::SampleRecords(static_cast<uint32_t>(records)),
                               folder + "/../media-cache", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("records: %lu\n", records);
    return 0;
}

const Registration kMakeSampleCard("make-sample-card", "FOLDER [RECORDS]", RunMakeSampleCard);

}  // namespace
}  // namespace zopt::bench
