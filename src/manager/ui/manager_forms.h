#pragma once
// The manager's eight forms, created once in a fixed order and reached through these pointers
// for the whole run. The main window comes first; the dialogs are its hidden children, shown
// modally by their callers.
namespace zopt {

class TSDIAppForm;
class TSetupForm;
class TFormAbout;
class TFormFiltering;
class TFormDeleting;
class TFormFileTesting;
class TFormSetupCam;
class TFormSetupVin;

extern TSDIAppForm* SDIAppForm;
extern TSetupForm* SetupForm;
extern TFormAbout* FormAbout;
extern TFormFiltering* FormFiltering;
extern TFormDeleting* FormDeleting;
extern TFormFileTesting* FormFileTesting;
extern TFormSetupCam* FormSetupCam;
extern TFormSetupVin* FormSetupVin;

// Creates the eight forms in their order (a QApplication must exist).
void CreateManagerForms();
// Destroys them, dialogs first, and clears the pointers.
void DestroyManagerForms();

}  // namespace zopt
