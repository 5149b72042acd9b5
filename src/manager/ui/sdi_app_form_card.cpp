// Stand-in for card detection and the card commands until their own file replaces this one.
#include "manager/ui/sdi_app_form.h"

namespace zopt {

void TSDIAppForm::TimerCheckDriveTimer() {}

void TSDIAppForm::ButtonPrepareClick() {}

void TSDIAppForm::ButtonFormatClick() {}

void TSDIAppForm::ButtonCleanClick() {}

void TSDIAppForm::ButtonDeletingClick() {}

}  // namespace zopt
