/*
 * Saves the program settings and tells the user when that fails; the message text is built apart
 * from the box, so that Setup can show the same words in a box of its own.
 */
#include "manager/ui/settings_write.h"

#include <QString>

#include "manager/ui/dialog_seam.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"
#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {

QString SettingsNotSavedText(const TIni& ini, const platform::IoError& error) {
    QString text = QString::fromStdString(LangText(Text::kWriteError)) + QLatin1Char('\n') +
                   QString::fromStdString(ini.FilePath());
    // An error without a recorded failure adds no line, and the text ends with the path.
    if (error.Failed()) text += QLatin1Char('\n') + QString::fromStdString(IoErrorText(error));
    return text;
}

bool SaveProgramSettings(TIni& ini, TSDIAppForm& owner) {
    platform::IoError error;
    if (ini.Save(&error)) return true;
    owner.MsgBox(SettingsNotSavedText(ini, error), kMbError);
    return false;
}

}  // namespace zopt
