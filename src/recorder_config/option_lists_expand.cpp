// Expansion of the option templates through the texts module.
#include "recorder_config/option_lists.h"
#include "texts/languages.h"

namespace zopt {

std::vector<std::string> ExpandOptionList(const OptionList& list) {
    std::vector<std::string> texts;
    for (std::int32_t k = 0; k < list.count && k < kOptionListMaxEntries; ++k) {
        texts.push_back(LangExpand(OptionTemplate(list, k)));
    }
    return texts;
}

}  // namespace zopt
