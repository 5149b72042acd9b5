#pragma once
// The two languages the program carries itself, as UTF-8 texts indexed by TextId. Every entry is
// a non-empty text; none holds a backslash, so the line-break rule of language files leaves the
// English texts unchanged when they stand in for a missing text.
#include "texts/text_ids.h"

namespace zopt {

extern const char* const EnglishTexts[kTextCount];
extern const char* const RussianTexts[kTextCount];

}  // namespace zopt
