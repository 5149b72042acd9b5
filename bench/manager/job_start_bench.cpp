// job_start_bench [RUNS]: how long a job waits for its worker thread. For each of the three
// worker threads, the time from the window's request to the moment the thread takes it, median
// and worst of RUNS runs (default 40), with a random pause between runs so that a request meets
// the thread at any point of its idle wait:
//   - scan: ButtonScan clicked in the shown main window, on an empty card folder;
//   - firmware: a refresh of the firmware lists, as ButtonFwRefresh asks for it;
//   - file test: a test of a missing file, as the progress window asks for it.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "manager/jobs/second_thread.h"
#include "manager/jobs/thread_file_testing.h"
#include "manager/jobs/thread_firmware.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/sdi_app_form.h"
#include "recorder_config/cfg_items.h"
#include "settings/program_settings.h"

namespace {

using namespace zopt;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 40;
constexpr int kMaxPauseMs = 120;
constexpr int kPatienceMs = 10000;
constexpr uint32_t kSeed = 20091;

// Lets the window run its timers until |done| holds; false when it never does.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kPatienceMs) return false;
        QApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* name, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-10s no run finished\n", name);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-10s median %8.3f ms  worst %8.3f ms  (%zu runs)\n", name,
                times[times.size() / 2], times.back(), times.size());
}

// Runs |once| |runs| times after a random pause each; |once| gives the time of one run, or a
// negative value when the run did not finish.
std::vector<double> Measure(int runs, std::mt19937& random, const std::function<double()>& once) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QThread::msleep(static_cast<unsigned long>(random() % kMaxPauseMs));
        const double time = once();
        if (time < 0) break;
        times.push_back(time);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = kDefaultRuns;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), runs);
    runs = std::max(1, runs);
    std::mt19937 random(kSeed);

    // Settings, card and program folder of its own: the user's are neither read nor written.
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();
    QDir().mkpath(scratch.filePath(QStringLiteral("card")));
    CfgResetDefaults();
    TIni ini(root + "/settings.ini");
    ini.SetInPath(root + "/card/");
    ini.SetOutPath(root + "/");
    ini.AutoScan = false;
    Ini = &ini;

    TSecondThread worker(false, root + "/");
    TThreadFirmware::Options firmwareOptions;
    firmwareOptions.programFolder = root;
    TThreadFirmware firmware(firmwareOptions);
    TThreadFileTesting fileTesting;

    CreateManagerForms();
    SDIAppForm->SetWorker(&worker);
    SDIAppForm->show();
    auto* scan = SDIAppForm->findChild<QPushButton*>(QStringLiteral("ButtonScan"));
    auto* bar = SDIAppForm->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    int status = 0;
    // The card timer finds the card folder present and enables the scan.
    if (!WaitFor([&] { return scan->isEnabled(); })) {
        std::printf("the window never found the card\n");
        status = 1;
    }

    const std::vector<double> scans = Measure(runs, random, [&]() -> double {
        const Clock::time_point click = Clock::now();
        scan->click();
        while (worker.FScanRequest.load() == kRequestAsked) {
        }
        const Clock::time_point taken = Clock::now();
        // The window's job timer notices the end and hides the bar.
        if (!WaitFor([&] { return worker.IsIdle() && bar->isHidden(); })) return -1;
        return Milliseconds(taken - click);
    });

    firmware.SetListingOn(true);
    FirmwareLists lists;
    const std::vector<double> refreshes = Measure(runs, random, [&]() -> double {
        if (!WaitFor([&] { return firmware.Ready(); })) return -1;
        firmware.TakeListsChanged(&lists);
        const Clock::time_point request = Clock::now();
        if (!firmware.RequestRefresh()) return -1;
        // Taken: no longer ready, or (when the listing was quicker than this loop) listed anew.
        bool listed = false;
        while (firmware.Ready() && !listed) listed = firmware.TakeListsChanged(&lists);
        const Clock::time_point taken = Clock::now();
        if (!listed && !WaitFor([&] { return firmware.TakeListsChanged(&lists); })) return -1;
        return Milliseconds(taken - request);
    });

    // A missing file ends the test at once, so the time to its end is the time to its start.
    const std::string missing = root + "/missing.mp4";
    const std::vector<double> tests = Measure(runs, random, [&]() -> double {
        const Clock::time_point request = Clock::now();
        if (!fileTesting.StartTest(missing)) return -1;
        while (fileTesting.TestRequested()) {
        }
        return Milliseconds(Clock::now() - request);
    });

    std::printf("request to start of the job, %d runs each\n", runs);
    Report("scan", scans);
    Report("firmware", refreshes);
    Report("file test", tests);
    if (scans.size() != static_cast<size_t>(runs) ||
        refreshes.size() != static_cast<size_t>(runs) || tests.size() != static_cast<size_t>(runs))
        status = 1;

    DestroyManagerForms();
    worker.StopThread();
    worker.WaitFor();
    Ini = nullptr;
    return status;
}
