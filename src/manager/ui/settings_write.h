#pragma once
// The program settings written back when Setup's OK takes them and at the end of the run, with a
// word to the user when they could not be: the next start would otherwise come up with the old
// folders and language.
#include <QString>

#include "platform/io_error.h"

namespace zopt {

class TIni;
class TSDIAppForm;

// What a box says when `ini` could not be written: the settings file, then why.
QString SettingsNotSavedText(const TIni& ini, const platform::IoError& error);

// Saves `ini`; when that fails, an error box of `owner` names the settings file. True when saved.
bool SaveProgramSettings(TIni& ini, TSDIAppForm& owner);

}  // namespace zopt
