#pragma once
// Qt's own texts (the Yes, No, OK and Cancel of message boxes, the file dialogs) in the language
// the user chose for the manager's texts.
#include <QString>

namespace zopt {

// Installs Qt's translation for the language named |languageName| as the manager offers it
// ("English", "Русский", or the name a language file gives), in place of the one installed before.
// False when Qt has none for it; Qt then speaks English.
bool ApplyQtTranslations(const QString& languageName);

}  // namespace zopt
