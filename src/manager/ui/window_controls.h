#pragma once
// Which of the main window's controls are enabled, decided from the window's state alone: the job
// that runs, the card, the records the list shows and the firmware lists. Each change of that
// state sets every one of them again, so that no step has to know which controls another step
// switched, and a job that ends while the card is away leaves the card's commands off.
//
// Enabled is not shown: a control that the layout hides keeps the state decided here.
namespace zopt {

// The job of the worker that the window follows. The last four hold the card, and the deletion
// window follows them: the deletion of the ticked records, and the jobs on the copies that an
// interrupted deletion left (the card put back from them, their removal, their reading against
// the card).
enum class WindowJob { kNone, kScan, kConvert, kDelete, kPutBack, kRemoveCopies, kReadCopies };

// The job holds the card with the deletion window up: nothing else is done with the card.
bool HoldsTheCard(WindowJob job);

struct WindowState {
    WindowJob job = WindowJob::kNone;
    bool cardReady = false;
    // The list shows the records of a scan of this card; none while a scan rewrites the table.
    bool recordsListed = false;
    // The firmware thread's last lists are shown, and no request and no removal came since.
    bool firmwareListed = false;
    bool firmwareOnDisk = false;
    bool firmwareOnCard = false;
    // The worker is not idle: it runs a job that the window no longer follows (a cancelled scan
    // or conversion that has not reached its next poll yet), or one the window has just asked
    // for. It owns the record table until then.
    bool workerBusy = false;
};

// One flag per control whose enabled state ever changes, named after the control.
struct ControlEnables {
    bool buttonSetup = false;
    bool buttonFormat = false;
    bool buttonPrepare = false;
    bool buttonClean = false;
    bool buttonScan = false;
    bool buttonConvert = false;
    bool buttonDeleting = false;
    bool buttonSetAll = false;
    bool buttonClearAll = false;
    bool buttonFiltering = false;
    bool buttonResetSettings = false;
    bool buttonCfgRead = false;
    bool buttonCfgSave = false;
    bool buttonFwRefresh = false;
    bool buttonFwCopyToCard = false;
    bool buttonFwCopyFromCard = false;
};

// The card may be acted on: it is there and no job holds it, neither the window's nor one the
// worker still winds down. The handlers of the card's commands ask this too, since a click can
// come before the controls follow a change.
bool CardFree(const WindowState& state);

ControlEnables EnabledControls(const WindowState& state);

}  // namespace zopt
