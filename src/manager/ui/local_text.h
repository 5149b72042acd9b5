#pragma once
// A text of the window's current language, as the widgets take it.
#include <QString>

#include "texts/languages.h"

namespace zopt {

inline QString Local(TextId id) {
    return QString::fromStdString(LangText(id));
}

}  // namespace zopt
