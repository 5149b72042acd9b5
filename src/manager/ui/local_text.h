#pragma once
// A text of the window's current language, as the widgets take it.
#include <QString>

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
    QString pattern = Local(Text::kNameWithPlace);
    if (!pattern.contains(QLatin1String("%1")) || !pattern.contains(QLatin1String("%2")))
        pattern = QStringLiteral("%1, %2");
    QString out;
    for (qsizetype at = 0; at < pattern.size(); ++at) {
        if (pattern[at] == QLatin1Char('%') && at + 1 < pattern.size() &&
            (pattern[at + 1] == QLatin1Char('1') || pattern[at + 1] == QLatin1Char('2'))) {
            out += pattern[at + 1] == QLatin1Char('1') ? name : place;
            ++at;
            continue;
        }
        out += pattern[at];
    }
    return out;
}

}  // namespace zopt
