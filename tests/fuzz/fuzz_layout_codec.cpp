// Layout texts come from a file anyone can edit: the decoder must refuse garbage without reading
// outside its buffers, touch no flag on refusal and hand back only what its CRC vouches for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "layout_codec/string_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zopt;
    static bool ready = [] {
        CfgBitsInit();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;

    // The first byte picks the capacity, so short buffers see long texts too.
    const size_t capacity = data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<uint8_t> units(capacity + 1, 0xA5);
    const bool ok = StringDecode(text, units.data(), capacity);
    if (units[capacity] != 0xA5) abort();  // wrote past the capacity
    if (ok) {
        const size_t n = text.size() - 7;
        if (n > capacity || text.size() > kStringMaxLength) abort();
        for (size_t i = 0; i < n; ++i) {
            if (units[i] > 63) abort();
        }
        for (size_t i = n; i < capacity; ++i) {
            if (units[i] != 0xA5) abort();
        }
        // What decodes must encode again to a text that decodes to the same units.
        std::string again;
        if (!StringEncode(units.data(), n, &again)) abort();
        std::vector<uint8_t> back(n, 0);
        if (!StringDecode(again, back.data(), n)) abort();
        if (!std::equal(back.begin(), back.end(), units.begin())) abort();
    } else {
        for (size_t i = 0; i < capacity; ++i) {
            if (units[i] != 0xA5) abort();
        }
    }

    // The flag buffer: a refused text leaves the flags as they were.
    CfgBitsInit();
    CfgBitSet(3, true);
    CfgBitSet(64, true);
    if (!CfgBitsDecode(text)) {
        for (int i = 0; i < kCfgFlagCount; ++i) {
            if (CfgBitGet(i) != (i == 3 || i == 64)) abort();
        }
    }
    return 0;
}
