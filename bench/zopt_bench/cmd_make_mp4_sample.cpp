// zopt_bench make-mp4-sample OUT BYTES: an MP4 file of about BYTES bytes in the converter's
// layout, made by the tests' sample builder, to time the integrity test on large files before
// real converted files are at hand. Video frames of 20 to 120 KB at 25 a second in chunks of 25,
// AAC frames of about 350 bytes at 43 a second in chunks of 43.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_util.h"
// The tool links only the core libraries, so the builder is compiled in here.
#include "support/mp4_sample_file.h"

namespace zopt::bench {
namespace {

int RunMakeMp4Sample(const std::vector<std::string>& args) {
    char* end = nullptr;
    unsigned long long bytes = args.size() == 2 ? std::strtoull(args[1].c_str(), &end, 10) : 0;
    if (args.size() != 2 || !end || *end || bytes == 0 || bytes > 0xE0000000ull) {
        std::fprintf(stderr, "usage: zopt_bench make-mp4-sample OUT BYTES (below 3.5 GiB)\n");
        return 2;
    }
    test::Mp4SampleSpec spec;
    spec.videoSamplesPerChunk = 25;
    spec.audioSamplesPerChunk = 43;
    uint64_t sum = 0;
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    while (sum < bytes) {
        uint32_t n = 20000 + (next() >> 8) % 100000;
        spec.videoSamples.push_back(n);
        sum += n;
        if (spec.videoSamples.size() * 43 / 25 > spec.audioSamples.size()) {
            for (int i = 0; i < 2; ++i) {
                uint32_t a = 300 + (next() >> 8) % 100;
                spec.audioSamples.push_back(a);
                sum += a;
            }
        }
    }
    test::Mp4SampleLayout layout;
    if (!test::WriteMp4SampleFile(args[0], spec, &layout)) {
        std::fprintf(stderr, "cannot write %s\n", args[0].c_str());
        return 1;
    }
    std::printf("bytes: %llu\nvideo samples: %zu\naudio samples: %zu\ncheck value: %08X\n",
                static_cast<unsigned long long>(layout.size), spec.videoSamples.size(),
                spec.audioSamples.size(), layout.checkValue);
    return 0;
}

const Registration kMakeMp4Sample("make-mp4-sample", "OUT BYTES", RunMakeMp4Sample);

}  // namespace
}  // namespace zopt::bench
