// record_list_bench [ROUNDS]: the main window's record list filled from a full table of 10000
// records and sorted by each column both ways through its heading-click handler, in the shown
// window, with the best time of each step over ROUNDS rounds (default 5). Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "manager/ui/manager_forms.h"
#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "recorder_config/cfg_items.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"

namespace {

using namespace zopt;

constexpr int kDefaultRounds = 5;
constexpr int kSortKeys = kRecordColumnCount - 1;
constexpr double kFillGoal = 0.3;
constexpr double kSortGoal = 0.1;
constexpr uint32_t kSeed = 20091;

// A full table of varied records, so that every column has many distinct keys.
void FillTable() {
    std::mt19937 random(kSeed);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    RecordTable& table = TheRecordTable();
    const uint16_t widths[] = {320, 640, 720, 1280, 1920};
    const uint16_t heights[] = {240, 480, 576, 720, 1080};
    for (uint32_t i = 0; i < kMaxRecords; ++i) {
        RecordInfo& r = table.Records[i];
        r = RecordInfo{};
        r.Id = i + 1;
        r.Date = {static_cast<uint8_t>(1 + pick(28)), static_cast<uint8_t>(1 + pick(12)),
                  static_cast<uint8_t>(pick(30)), 0};
        r.Time = {static_cast<uint8_t>(pick(60)), static_cast<uint8_t>(pick(60)),
                  static_cast<uint8_t>(pick(24)), 0};
        r.LengthMs = pick(4 * 3600) * 1000ull + pick(1000);
        const uint32_t size = pick(5);
        r.Width = widths[size];
        r.Height = heights[size];
        r.VideoBitrate = 500000 + pick(8) * 500000;
        r.AudioBitrate = 16000 * (1 + pick(8));
        r.FramePeriod = 90000 / (5 + pick(26));
        r.Flags = static_cast<uint8_t>(pick(3) | (pick(2) ? 0x10 : 0));
    }
    table.Count = kMaxRecords;
}

// Seconds that |step| takes, with the list laid out and painted afterwards.
template <typename Step>
double Timed(Step step) {
    QElapsedTimer clock;
    clock.start();
    step();
    QApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int rounds = kDefaultRounds;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), rounds);
    rounds = std::max(1, rounds);
    // Settings of its own in a scratch file: the user's are neither read nor written.
    const QString scratch = QDir::temp().filePath(QStringLiteral("record_list_bench.ini"));
    CfgResetDefaults();
    TIni ini(scratch.toStdString());
    Ini = &ini;
    CreateManagerForms();
    SDIAppForm->show();
    QApplication::processEvents();
    auto* list = SDIAppForm->findChild<QTreeWidget*>(QStringLiteral("ListViewRecord"));
    FillTable();

    // Clicks on a heading, through the window's own handler.
    auto click = [](int column) {
        QMetaObject::invokeMethod(SDIAppForm, "ListViewRecordColumnClick", Qt::DirectConnection,
                                  Q_ARG(int, column));
    };
    // Fills as the window does: the rows, then the sort that is chosen (none here).
    auto fill = [&] {
        FillRecordRows(list, GetRecordCount(), {});
        SortRecordRows(list, kUnsorted, true);
    };

    double fillBest = 1e9;
    double sorts[2][kSortKeys];
    std::fill(&sorts[0][0], &sorts[0][0] + 2 * kSortKeys, 1e9);
    for (int round = 0; round < rounds; ++round) {
        fillBest = std::min(fillBest, Timed(fill));
        for (int key = 0; key < kSortKeys; ++key) {
            // Each sort starts from the table order, as after a fill; the first click on a
            // heading sorts ascending, the second descending.
            click(0);
            fill();
            QApplication::processEvents();
            sorts[0][key] = std::min(sorts[0][key], Timed([&] { click(key + 1); }));
            sorts[1][key] = std::min(sorts[1][key], Timed([&] { click(key + 1); }));
        }
    }
    const char* headings[kSortKeys] = {"Date",       "Time", "Length",  "Record mode",
                                       "Resolution", "FPS",  "Bitrate", "GPS"};
    std::printf("records: %d\nrounds: %d\n", list->topLevelItemCount(), rounds);
    std::printf("fill: %.4f s (goal %.1f s)\n", fillBest, kFillGoal);
    double worst = 0;
    for (int key = 0; key < kSortKeys; ++key) {
        std::printf("sort %-12s ascending %.4f s, descending %.4f s\n", headings[key],
                    sorts[0][key], sorts[1][key]);
        worst = std::max({worst, sorts[0][key], sorts[1][key]});
    }
    std::printf("slowest sort: %.4f s (goal %.1f s)\n", worst, kSortGoal);
    DestroyManagerForms();
    Ini = nullptr;
    QFile::remove(scratch);
    return fillBest <= kFillGoal && worst <= kSortGoal ? 0 : 1;
}
