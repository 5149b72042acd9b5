// Each worker thread starts a job as soon as the window asks, not at the next tick of a poll: many
// short jobs asked for one after the other take far less than one poll each.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "manager/jobs/second_thread.h"
#include "manager/jobs/thread_file_testing.h"
#include "manager/jobs/thread_firmware.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using namespace std::chrono_literals;

constexpr int kRequests = 20;
// A worker that slept through a 100 ms poll between jobs would need about 2 s.
constexpr auto kWakeBound = 1s;
constexpr auto kWakePatience = 30s;

bool WaitForTheWorker(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kWakePatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(WorkerWakeTest, JobsAskedForOneAfterTheOtherStartAtOnce) {
    test::TempDir card;
    test::TempDir settings;
    ResetRecordTable();
    TIni ini(settings.Join("settings.ini"));
    ini.SetInPath(card.Path() + "/");
    Ini = &ini;
    TSecondThread worker(false, settings.Path() + "/");
    TThreadFileTesting fileTesting;
    TThreadFirmware::Options options;
    options.programFolder = settings.Path();
    options.cardFolder = [&card] { return card.Path() + "/"; };
    TThreadFirmware firmware(options);
    FirmwareLists lists;

    struct Case {
        const char* worker;
        std::function<bool()> askAndWait;  // one job, asked for and waited for
    };
    const Case cases[] = {
        {"scan on an empty card",
         [&] {
             return worker.StartScan(ScanRequest{.cardFolder = ini.InPath()}) &&
                    WaitForTheWorker([&] { return worker.IsIdle(); });
         }},
        {"test of a missing file",
         [&] {
             return fileTesting.StartTest(card.Join("missing.mp4")) &&
                    WaitForTheWorker([&] { return !fileTesting.TestRequested(); });
         }},
        {"firmware listing",
         [&] {
             // The first: the card arrives, the refresh finds the thread off and is dropped, the
             // listing starts anyway. Later ones are refreshes of a ready thread.
             if (!firmware.ListingOn()) {
                 firmware.SetListingOn(true);
                 firmware.RequestRefresh();
             } else if (!firmware.RequestRefresh()) {
                 return false;
             }
             // The arrival's refresh may come after the first listing: its own listing follows,
             // and the thread is ready only once no request is left.
             return WaitForTheWorker(
                 [&] { return firmware.Ready() && firmware.TakeListsChanged(&lists); });
         }},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(c.askAndWait()) << c.worker << " " << i;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWakeBound) << c.worker;
    }
    worker.StopThread();
    worker.WaitFor();
    Ini = nullptr;
}

}  // namespace
}  // namespace zopt
