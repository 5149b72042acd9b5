#pragma once
// What each of the manager's 65 show/hide flags stands for, as the manager's users know it: the
// path of tab, group and control captions in the manager's Russian wording.
#include "layout_codec/string_code.h"

namespace zopt {

// Entry i describes flag i; UTF-8.
extern const char* const kLayoutListTexts[kCfgFlagCount];

}  // namespace zopt
