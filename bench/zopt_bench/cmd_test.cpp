// zopt_bench test FILE: the MP4 integrity test of one file, its result and the time it took.
#include <atomic>
#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "export/mp4_test.h"

namespace zopt::bench {
namespace {

int RunTest(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zopt_bench test FILE\n");
        return 2;
    }
    JobControl job;
    double start = Now();
    Mp4TestResult result = Mp4TestFile(args[0], job);
    double seconds = Now() - start;
    std::printf("result: %d\nseconds: %.6f\n", static_cast<int>(result), seconds);
    PrintProcessIo();
    return 0;
}

const Registration kTest("test", "FILE", RunTest);

}  // namespace
}  // namespace zopt::bench
