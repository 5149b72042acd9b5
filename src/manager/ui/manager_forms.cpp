/*
 * Creates and destroys the manager's windows and holds the global pointers to them. The pointers
 * are null before CreateManagerForms and after DestroyManagerForms, so they may be used only
 * between the two calls.
 */
#include "manager/ui/manager_forms.h"

#include "manager/ui/form_about.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/form_file_testing.h"
#include "manager/ui/form_filtering.h"
#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/sdi_app_form.h"
#include "manager/ui/setup_form.h"

namespace zopt {

TSDIAppForm* SDIAppForm = nullptr;
TSetupForm* SetupForm = nullptr;
TFormAbout* FormAbout = nullptr;
TFormFiltering* FormFiltering = nullptr;
TFormDeleting* FormDeleting = nullptr;
TFormFileTesting* FormFileTesting = nullptr;
TFormSetupCam* FormSetupCam = nullptr;
TFormSetupVin* FormSetupVin = nullptr;

void CreateManagerForms() {
    SDIAppForm = new TSDIAppForm();
    SetupForm = new TSetupForm(SDIAppForm);
    FormAbout = new TFormAbout(SDIAppForm);
    FormFiltering = new TFormFiltering(SDIAppForm);
    FormDeleting = new TFormDeleting(SDIAppForm);
    FormFileTesting = new TFormFileTesting(SDIAppForm);
    FormSetupCam = new TFormSetupCam(SDIAppForm);
    FormSetupVin = new TFormSetupVin(SDIAppForm);
}

namespace {

template <class Form>
void Destroy(Form*& form) {
    // Deleting null does nothing, so a repeated call is harmless once the pointer is cleared.
    delete form;
    form = nullptr;
}

}  // namespace

// Runs in reverse order of creation. The main window must go last: as the Qt parent it would
// delete the dialogs itself and leave their pointers dangling for a second delete.
void DestroyManagerForms() {
    Destroy(FormSetupVin);
    Destroy(FormSetupCam);
    Destroy(FormFileTesting);
    Destroy(FormDeleting);
    Destroy(FormFiltering);
    Destroy(FormAbout);
    Destroy(SetupForm);
    Destroy(SDIAppForm);
}

}  // namespace zopt
