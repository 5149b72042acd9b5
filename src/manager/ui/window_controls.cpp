#include "manager/ui/window_controls.h"

namespace zopt {

bool HoldsTheCard(WindowJob job) {
    switch (job) {
        case WindowJob::kDelete:
        case WindowJob::kPutBack:
        case WindowJob::kRemoveCopies:
        case WindowJob::kReadCopies:
            return true;
        case WindowJob::kNone:
        case WindowJob::kScan:
        case WindowJob::kConvert:
            break;
    }
    return false;
}

bool CardFree(const WindowState& state) {
    return state.job == WindowJob::kNone && !state.workerBusy && state.cardReady;
}

ControlEnables EnabledControls(const WindowState& state) {
    const bool idle = state.job == WindowJob::kNone;
    const bool cardFree = CardFree(state);
    // What waits for the worker by itself: a scan asked for while it winds a cancelled job down
    // is served after it, and the list that the filter or the ticks change is the window's own.
    const bool cardWaits = idle && state.cardReady;
    const bool records = cardFree && state.recordsListed;
    ControlEnables on;
    on.buttonSetup = idle;
    on.buttonFormat = cardFree;
    on.buttonPrepare = cardFree;
    on.buttonClean = cardFree;
    on.buttonFiltering = cardWaits;
    // A job's own button cancels it; a removal takes it away with the other card controls.
    on.buttonScan = state.job == WindowJob::kScan ? state.cardReady : cardWaits;
    on.buttonConvert = state.job == WindowJob::kConvert ? state.cardReady : records;
    on.buttonDeleting = records;
    on.buttonSetAll = cardWaits && state.recordsListed;
    on.buttonClearAll = cardWaits && state.recordsListed;
    // The recorder's settings are the card's; a scan or conversion does not hold them. While a
    // deletion rewrites the card, or the card is put back from a deletion's copies, nothing else
    // is done with it.
    const bool restoring = HoldsTheCard(state.job);
    on.buttonResetSettings = state.cardReady && !restoring;
    on.buttonCfgRead = state.cardReady && !restoring;
    on.buttonCfgSave = state.cardReady && !restoring;
    // The firmware thread serves one request at a time: its buttons wait for the lists it makes.
    const bool firmware = state.firmwareListed && !restoring;
    on.buttonFwRefresh = firmware;
    on.buttonFwCopyToCard = firmware && state.firmwareOnDisk;
    on.buttonFwCopyFromCard = firmware && state.firmwareOnCard;
    return on;
}

}  // namespace zopt
