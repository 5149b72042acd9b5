#pragma once
// "Fail at every step" for a writer of outside files: the job is run once to count its file
// operations, then once for each operation with that one failing (EIO), so that a test can check
// that every failure is reported with its reason and leaves nothing half-written.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "platform/io_error.h"
#include "platform/io_fault.h"
#include "support/temp_dir.h"

namespace zopt::test {

struct FaultRun {
    uint64_t failed = 0;  // the operation made to fail, from 1
    bool ok = false;      // what the job returned
    platform::IoError error;
};

// |prepare| sets the files up before each run (also before the counting run); |job| runs the
// writer and tells its result and error; |check| looks at each faulty run's outcome at once,
// given the number of operations a clean run has.
inline void FailEachOperation(const std::function<void()>& prepare,
                              const std::function<bool(platform::IoError*)>& job,
                              const std::function<void(const FaultRun&, uint64_t)>& check) {
    prepare();
    platform::ResetIoFault();
    platform::IoError error;
    const bool clean = job(&error);
    const uint64_t operations = platform::IoOperationCount();
    EXPECT_TRUE(clean) << "without a fault the job succeeds: " << error.Message();
    EXPECT_GT(operations, 0u);
    for (uint64_t n = 1; n <= operations; ++n) {
        prepare();
        platform::ResetIoFault();
        platform::SetIoFault(n, platform::IoFaultMode::kFail);
        FaultRun run;
        run.failed = n;
        run.ok = job(&run.error);
        platform::ResetIoFault();
        SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(operations) +
                     " failed");
        check(run, operations);
    }
}

// Names in a folder, so that a test can see that no temporary file was left behind.
inline std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

// A failure told with the injected reason and a path that starts with |path|.
inline void ExpectToldWithReason(const FaultRun& run, const std::string& path) {
    EXPECT_EQ(run.error.code, EIO) << run.error.Message();
    EXPECT_EQ(run.error.path.rfind(path, 0), 0u) << run.error.Message();
    EXPECT_NE(run.error.Message().find("Input/output error"), std::string::npos);
}

// The contract of a file replaced in one step: a failed run is told with the injected reason and
// the path, and leaves the old file and nothing else; the only run that may succeed is the one
// whose failure came after the new file was in place (the flush of its folder), and it left the
// new file.
inline std::function<void(const FaultRun&, uint64_t)> ReplacedInOneStep(
    const std::string& folder, const std::string& path, const std::string& before,
    const std::string& after, const std::set<std::string>& names) {
    return [=](const FaultRun& run, uint64_t operations) {
        if (run.ok) {
            EXPECT_EQ(run.failed, operations) << "only the last step may fail unseen";
            EXPECT_TRUE(ReadFile(path) == after) << "the new file is in place";
        } else {
            ExpectToldWithReason(run, path);
            EXPECT_TRUE(ReadFile(path) == before) << "the old file stays whole";
        }
        EXPECT_EQ(NamesIn(folder), names);
    };
}

}  // namespace zopt::test
