#pragma once
// What the window tests reach inside the main window: the state its concerns share, and the
// steps that tests run again.
#include "manager/ui/sdi_app_form.h"

namespace zopt {

class SdiAppFormTestAccess {
  public:
    static void SetCardReady(TSDIAppForm* form, bool ready) { form->FCardReady = ready; }
    static bool CardReady(const TSDIAppForm* form) { return form->FCardReady; }
    static bool Scanning(const TSDIAppForm* form) { return form->job_ == WindowJob::kScan; }
    static bool Converting(const TSDIAppForm* form) { return form->job_ == WindowJob::kConvert; }
    static int VideoSource(const TSDIAppForm* form) { return form->FVideoSource; }
    static void ApplyLayoutFlags(TSDIAppForm* form) { form->ApplyLayoutFlags(); }
    static bool Relocalize(TSDIAppForm* form) { return form->Relocalize(); }
    static void TimerCommonTimer(TSDIAppForm* form) { form->TimerCommonTimer(); }
    static bool InModal(const TSDIAppForm* form) { return form->InModal(); }
    // Firmware tab: the card detection's steps.
    static void FirmwareCardArrived(TSDIAppForm* form) { form->FirmwareCardArrived(); }
    static void FirmwareCardRemoved(TSDIAppForm* form) { form->FirmwareCardRemoved(); }
    static void TakeFirmwareLists(TSDIAppForm* form) { form->TakeFirmwareLists(); }
};

}  // namespace zopt
