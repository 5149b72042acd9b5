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

// What a number shown alone stands for: "Timer 3", "Rectangle 2", from a pattern with one mark; a
// pattern of a language file without it gives the words and the number.
inline QString NumberedName(TextId pattern, const QString& number) {
    const QString words = Local(pattern);
    if (!words.contains(QLatin1String("%1"))) return words + QLatin1Char(' ') + number;
    return QString::fromStdString(LangFill(pattern, {number.toStdString()}));
}

}  // namespace zopt
