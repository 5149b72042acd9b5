// The one place where the main window's controls are enabled and disabled: the window's state in,
// every control's enabled state out (EnabledControls).
#include <QListWidget>
#include <QPushButton>

#include "manager/ui/sdi_app_form.h"
#include "manager/ui/window_controls.h"

namespace zopt {

WindowState TSDIAppForm::State() const {
    WindowState state;
    state.job = job_;
    // The one notion of busy: the handlers ask CardFree(State()) as the controls do.
    state.workerBusy = !WorkerIdle();
    state.cardReady = FCardReady;
    state.recordsListed = recordsListed_;
    state.firmwareListed = firmwareListed_;
    state.firmwareOnDisk = ListBoxFirmwareOnDisk->count() > 0;
    state.firmwareOnCard = ListBoxFirmwareOnCard->count() > 0;
    return state;
}

void TSDIAppForm::UpdateControls() {
    const ControlEnables on = EnabledControls(State());
    const std::pair<QWidget*, bool> controls[] = {
        {ButtonSetup, on.buttonSetup},
        {ButtonFormat, on.buttonFormat},
        {ButtonPrepare, on.buttonPrepare},
        {ButtonClean, on.buttonClean},
        {ButtonScan, on.buttonScan},
        {ButtonConvert, on.buttonConvert},
        {ButtonDeleting, on.buttonDeleting},
        {ButtonSetAll, on.buttonSetAll},
        {ButtonClearAll, on.buttonClearAll},
        {ButtonFiltering, on.buttonFiltering},
        {ButtonResetSettings, on.buttonResetSettings},
        {ButtonCfgRead, on.buttonCfgRead},
        {ButtonCfgSave, on.buttonCfgSave},
        {ButtonFwRefresh, on.buttonFwRefresh},
        {ButtonFwCopyToCard, on.buttonFwCopyToCard},
        {ButtonFwCopyFromCard, on.buttonFwCopyFromCard},
    };
    for (const auto& [control, enabled] : controls) control->setEnabled(enabled);
}

}  // namespace zopt
