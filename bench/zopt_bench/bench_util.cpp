#include "bench_util.h"

#include <chrono>
#include <cstdio>
#include <fstream>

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

}  // namespace zopt::bench
