// Stand-in for the recorder settings pages until their own file replaces this one: the seven
// pages stay empty and the picture shows the recorder.
#include "manager/ui/sdi_app_form.h"
#include "recorder_config/region_preview.h"

namespace zopt {

void TSDIAppForm::CreateRecorderPages() {}

void TSDIAppForm::FillRecorderPage() {
    RoiShow(0, nullptr);
}

}  // namespace zopt
