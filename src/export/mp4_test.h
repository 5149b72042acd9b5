#pragma once
// Tells whether an MP4 file made by the converter still holds the media bytes it was written
// with: walks the box structure, collects each track's sample tables and the stored check value,
// then reads every sample and forms the check value again.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/job_control.h"

namespace zopt {

enum class Mp4TestResult : uint8_t {
    kIntact = 0,
    kReadError = 1,  // cannot be opened, or a read failed before the end
    kDamaged = 2,    // changed, cut short or not of the converter's form
    kCancelled = 3,
};

// Sets the progress of |job| to 0 of 10000 on entry; another thread may ask |job| for a cancel to
// stop the test. While the samples are read, the progress is the bytes of samples read of the
// bytes of all samples.
Mp4TestResult Mp4TestFile(const std::string& fileName, JobControl& job);

// Seams for tests only; the program never sets them.
namespace mp4_test_testing {
// Runs at every point where the test looks at its cancel flag (before each box and each sample).
void SetPollHook(std::function<void()> hook);
void Reset();
}  // namespace mp4_test_testing

}  // namespace zopt
