// Feeds arbitrary bytes to the language layer as a language file: scan, select, every text and an
// option template made of the same bytes must end without a crash or an overrun.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "texts/languages.h"

namespace {

// Keeps each expansion small: every star reference may insert a whole file text.
constexpr size_t kMaxTemplate = 512;

std::string g_folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

// A private folder for the whole run, so the scan only ever sees the file written there.
void CreateFolder() {
    if (!g_folder.empty()) return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zopt_fuzz_lng_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) std::abort();
    g_folder = name.data();
    std::atexit(RemoveFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CreateFolder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(g_folder + "/fuzz.lng", std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    zopt::LangResetForTests();
    zopt::LangScan(g_folder);
    const int32_t count = zopt::LangCount();
    for (int32_t language = -1; language <= count; ++language) {
        zopt::LangSelect(language);
        (void)zopt::LangName(language);
        size_t total = 0;
        for (int32_t id = -1; id <= zopt::kTextCount; ++id)
            total += zopt::LangText(static_cast<zopt::TextId>(id)).size();
        if (total > zopt::kTextCount * (size + 1) + 100000)
            std::abort();  // texts cannot outgrow the file
        (void)zopt::LangExpand(input.substr(0, std::min(size, kMaxTemplate)));
    }
    return 0;
}
