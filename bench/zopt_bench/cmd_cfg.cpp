// zopt_bench cfg OUT_FILE: writes the recorder configuration file of the built-in defaults.
// zopt_bench cfg IN_FILE OUT_FILE: reads IN_FILE over the defaults, prints whether it could be
// read, and saves the result to OUT_FILE.
// Both go the way of the manager's reset, read and save buttons, so the setting items and their
// consistency rules lie between the file read and the file written.
#include <cstdio>

#include "bench_util.h"
#include "recorder_config/cfg_items.h"

namespace zopt::bench {
namespace {

int RunCfg(const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 2) {
        std::fprintf(stderr, "usage: zopt_bench cfg [IN_FILE] OUT_FILE\n");
        return 2;
    }
    CfgResetDefaults();
    if (args.size() == 2) {
        bool read = CfgLoadFromFile(args[0]);
        std::printf("result: %d\n", read ? 1 : 0);
    }
    const std::string& out = args.back();
    if (!CfgSaveToFile(out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

const Registration kCfg("cfg", "[IN_FILE] OUT_FILE", RunCfg);

}  // namespace
}  // namespace zopt::bench
