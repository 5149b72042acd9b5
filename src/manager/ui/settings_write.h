#pragma once
// The program settings written back at the end of the run, with a word to the user when they
// could not be: the next start would otherwise come up with the old folders and language.
namespace zopt {

class TIni;
class TSDIAppForm;

// Saves `ini`; when that fails, an error box of `owner` names the settings file. True when saved.
bool SaveProgramSettings(TIni& ini, TSDIAppForm& owner);

}  // namespace zopt
