#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zopt::bench {

using Command = std::function<int(const std::vector<std::string>& args)>;

// Registers a subcommand; used from a static object in each cmd_*.cpp.
struct Registration {
    Registration(const char* name, const char* usage, Command run);
};

struct Entry {
    std::string usage;
    Command run;
};
// Every registered subcommand by name.
std::map<std::string, Entry>& Commands();

// Prints "rchar: N" and "wchar: N" as /proc/self/io tells them now.
void PrintProcessIo();
// Seconds on a monotonic clock.
double Now();
// Scans the card in |card| into the record table and selects the records whose table indexes
// |indexes| give; 0, or the exit code of the command after it has said what went wrong.
int ScanAndSelect(const std::string& card, const std::vector<std::string>& indexes);

}  // namespace zopt::bench
