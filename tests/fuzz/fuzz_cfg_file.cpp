// Feeds arbitrary bytes to the recorder configuration file reader, as a whole file and as one
// line, and checks that the store stays sound: values within their ranges, texts terminated and
// writable; and that the report of refused lines can be shown.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_params.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_cfg_XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return pattern;
    }();
    return path;
}

void CheckStore() {
    const zopt::CfgStore& store = zopt::CfgCurrentStore();
    for (int i = 0; i < zopt::kCfgParamCount; ++i) {
        if (store.value[i] < zopt::CfgParamMin(i) || store.value[i] > zopt::CfgParamMax(i)) {
            std::abort();
        }
    }
    for (int k = 0; k < zopt::kCfgTextCount; ++k) {
        const char* text = store.osdText[k];
        size_t length = strnlen(text, zopt::kCfgTextField);
        if (length > zopt::kCfgTextMax) std::abort();
        for (size_t j = 0; j < length; ++j) {
            auto c = static_cast<unsigned char>(text[j]);
            if (c < 0x20 || c > 0x7E || c == '"' || c == ';') std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zopt::CfgResetStoreForTests();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int code = zopt::CfgParseLine(bytes);
    if (code < 0 || code > 4) std::abort();
    CheckStore();

    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) std::abort();
    if (std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    // Only a file larger than any settings file is refused; it then changes nothing.
    const zopt::CfgStore before = zopt::CfgCurrentStore();
    zopt::CfgLineFaults faults;
    if (!zopt::CfgReadPath(InputPath(), nullptr, &faults)) {
        if (size <= zopt::kCfgFileMaxSize) std::abort();
        const zopt::CfgStore& after = zopt::CfgCurrentStore();
        if (std::memcmp(before.value, after.value, sizeof before.value) != 0) std::abort();
        return 0;
    }
    CheckStore();
    // A refused line is shown in a message box: printable, whatever the bytes were.
    if ((faults.count > 0) == faults.Message().empty()) std::abort();
    for (char c : faults.firstText) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            std::abort();
    }

    // What was read is written and read back unchanged.
    std::string text = zopt::CfgFileText();
    zopt::CfgStore once = zopt::CfgCurrentStore();
    file = std::fopen(InputPath().c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    zopt::CfgResetValues();
    if (!zopt::CfgReadPath(InputPath())) std::abort();
    const zopt::CfgStore& twice = zopt::CfgCurrentStore();
    for (int i = 0; i < zopt::kCfgParamCount; ++i) {
        if (zopt::CfgParamActive(i, true) && once.value[i] != twice.value[i]) std::abort();
    }
    if (std::memcmp(once.osdText, twice.osdText, sizeof once.osdText) != 0) std::abort();
    return 0;
}
