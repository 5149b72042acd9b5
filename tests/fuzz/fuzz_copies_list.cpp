// Feeds arbitrary bytes to the reader of the list a deletion writes beside its copies (a file of
// the working folder, which anything may have changed), and checks that what it takes is sound:
// no more copies than data file numbers, copies named unless the list is finished, and a list
// written again from it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recordings/card_format.h"
#include "recordings/copies_list.h"

namespace {

bool SameList(const zopt::CopiesList& a, const zopt::CopiesList& b) {
    return a.lengths == b.lengths && a.state == b.state && a.hasVolume == b.hasVolume &&
           a.device == b.device && a.fsid == b.fsid && a.uuid == b.uuid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zopt::CopiesList list;
    if (!zopt::ParseCopiesList(text, &list)) return 0;
    if (list.lengths.size() > zopt::kMaxDataFiles) std::abort();
    if (list.lengths.empty() && list.state != zopt::CopiesState::kFinished) std::abort();
    if (!list.hasVolume && !list.uuid.empty()) std::abort();
    zopt::CopiesList again;
    if (!zopt::ParseCopiesList(zopt::CopiesListText(list), &again) || !SameList(list, again))
        std::abort();
    return 0;
}
