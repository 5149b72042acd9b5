// zopt_bench: a developer tool that runs one job of the core and prints figures for benchmarks.
#include <cstdio>

#include "bench_util.h"

int main(int argc, char** argv) {
    auto& commands = zopt::bench::Commands();
    if (argc < 2 || !commands.count(argv[1])) {
        std::fprintf(stderr, "usage:\n");
        for (const auto& [name, entry] : commands)
            std::fprintf(stderr, "  zopt_bench %s %s\n", name.c_str(), entry.usage.c_str());
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    return commands[argv[1]].run(args);
}
