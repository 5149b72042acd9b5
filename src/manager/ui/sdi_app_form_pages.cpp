// The recorder settings pages of the main window: their controls, the page fill of UpdateView and
// the region editor live in RecorderSetupPages, which shares the window's selection state.
#include "manager/ui/preview_image.h"
#include "manager/ui/recorder_pages.h"
#include "manager/ui/sdi_app_form.h"

namespace zopt {

void TSDIAppForm::CreateRecorderPages() {
    const RecorderSetupPages::Fields shared{&FCardReady, &FVideoSource, &FTimerIndex,
                                            &FRoiIndex,  &FRectIndex,   &FWindowParams,
                                            &FDragging,  &FDragX,       &FDragY};
    recorderSetupPages_ = new RecorderSetupPages(PageControlRecorderSetup, ImageCfg, this, &shared);
    recorderSetupPages_->SetAsk(
        [this](const QString& text, int flags) { return MsgBox(text, flags); });
    recorderSetupPages_->SetUpdateView([this] { UpdateView(); });
}

void TSDIAppForm::FillRecorderPage() {
    recorderSetupPages_->FillActivePage();
}

bool TSDIAppForm::StoreMovedTrackBars() {
    return recorderSetupPages_->StoreMovedTrackBars();
}

}  // namespace zopt
