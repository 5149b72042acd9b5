#pragma once
// A text of the window's current language, as the widgets take it.
#include <QString>

#include <string>

#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {

inline QString Local(TextId id) {
    return QString::fromStdString(LangText(id));
}

// A spoken name made distinct by the group, axis or input it belongs to, in the current language's
// order ("%1, %2"). Both are put in at once, so that a name holding "%2" stays as it is; a pattern
// of a language file without its marks gives the two with the built-in comma.
inline QString NameWithPlace(const QString& name, const QString& place) {
    const std::string pattern = LangText(Text::kNameWithPlace);
    if (pattern.find("%1") == std::string::npos || pattern.find("%2") == std::string::npos)
        return name + QStringLiteral(", ") + place;
    return QString::fromStdString(
        LangFill(Text::kNameWithPlace, {name.toStdString(), place.toStdString()}));
}

}  // namespace zopt
