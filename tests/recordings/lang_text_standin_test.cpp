// Until the texts module is merged into this tree, the record list's mode names are looked up
// here with the English wording; with the module present this file is empty.
#if !__has_include("texts/languages.h")
#include <cstdint>
#include <string>

namespace zopt {
std::string LangText(int16_t id) {
    switch (id) {
        case 163:
            return "Linear";
        case 164:
            return "Loop 1";
        case 165:
            return "Loop 2";
        default:
            return "";
    }
}
}  // namespace zopt
#endif
