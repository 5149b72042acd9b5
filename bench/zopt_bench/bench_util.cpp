/*
 * Keeps the table of subcommands and the helpers they share: a monotonic clock, the process's I/O
 * counters, and a card scan that selects records by index. Static Registration objects fill the
 * table before main runs, in no fixed order across source files, so the table is created on its
 * first use.
 */
#include "bench_util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/job_control.h"
#include "recordings/card_scan.h"
#include "recordings/record_table.h"

namespace zopt::bench {

std::map<std::string, Entry>& Commands() {
    static std::map<std::string, Entry> commands;
    return commands;
}

Registration::Registration(const char* name, const char* usage, Command run) {
    Commands()[name] = Entry{usage, std::move(run)};
}

void PrintProcessIo() {
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:" || key == "wchar:") std::printf("%s %llu\n", key.c_str(), value);
    }
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int ScanAndSelect(const std::string& card, const std::vector<std::string>& indexes) {
    JobControl job;
    if (ScanRecords(card, job) != ScanResult::kComplete) {
        std::fprintf(stderr, "the scan did not complete\n");
        return 1;
    }
    for (const std::string& text : indexes) {
        char* end = nullptr;
        const unsigned long long index = std::strtoull(text.c_str(), &end, 10);
        // Text left over after the number is refused, as in "12x". A text of "-1" wraps round to
        // the largest value and fails the range check.
        if (text.empty() || *end != '\0' || index >= GetRecordCount()) {
            std::fprintf(stderr, "no record %s (records: %u)\n", text.c_str(), GetRecordCount());
            return 2;
        }
        SetRecordSelected(static_cast<uint32_t>(index), true);
    }
    return 0;
}

}  // namespace zopt::bench
