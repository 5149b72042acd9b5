// zopt_bench layout OUT_FILE [FLAG...]: writes a layout file (as the configuration utility writes
// it) whose layout text has the given show/hide flags set, or all of them when none are given.
// Other sections and keys of an existing file are kept.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "bench_util.h"
#include "layout_codec/string_code.h"
#include "platform/ini_file.h"

namespace zopt::bench {
namespace {

// The layout file's entries, as the configuration utility writes them and the manager reads them.
constexpr const char* kLayoutSection = "Configuration";
constexpr const char* kLayoutKey = "CfgString";
constexpr const char* kOverridesSection = "RecSettings";
constexpr const char* kPlaceholderKey = "parameter";
constexpr const char* kPlaceholderValue = "value";

bool ParseFlag(const std::string& text, int* flag) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value >= kCfgFlagCount) return false;
    *flag = static_cast<int>(value);
    return true;
}

int RunLayout(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: zopt_bench layout OUT_FILE [FLAG...]\n");
        return 2;
    }
    std::set<int> flags;
    for (size_t i = 1; i < args.size(); ++i) {
        int flag = 0;
        if (!ParseFlag(args[i], &flag)) {
            std::fprintf(stderr, "not a flag number 0..%d: %s\n", kCfgFlagCount - 1,
                         args[i].c_str());
            return 2;
        }
        flags.insert(flag);
    }
    CfgBitsInit();
    for (int flag = 0; flag < kCfgFlagCount; ++flag)
        CfgBitSet(flag, flags.empty() || flags.count(flag) != 0);
    std::string text;
    if (!CfgBitsEncode(&text)) {
        std::fprintf(stderr, "cannot encode the layout text\n");
        return 1;
    }
    platform::IniFile ini(args[0]);
    // Saving over a file that could not be read would drop its other sections.
    if (!ini.ReadOk()) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    ini.SetString(kLayoutSection, kLayoutKey, text);
    ini.SetString(kOverridesSection, kPlaceholderKey, kPlaceholderValue);
    if (!ini.Save()) {
        std::fprintf(stderr, "cannot write %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

const Registration kLayout("layout", "OUT_FILE [FLAG...]", RunLayout);

}  // namespace
}  // namespace zopt::bench
