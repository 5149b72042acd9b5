#include "manager/ui/settings_write.h"

#include <QString>

#include "manager/ui/dialog_seam.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {

bool SaveProgramSettings(TIni& ini, TSDIAppForm& owner) {
    if (ini.Save()) return true;
    owner.MsgBox(QString::fromStdString(LangText(Text::kWriteError)) + QLatin1Char('\n') +
                     QString::fromStdString(ini.FilePath()),
                 kMbError);
    return false;
}

}  // namespace zopt
