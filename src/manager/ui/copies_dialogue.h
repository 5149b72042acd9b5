#pragma once
// The dialogue about the copies of the card's data files that a deletion left in the working
// folder. A deletion stopped half-way (the program killed, the machine off) leaves the card with
// a few of its records and the copies with all of them; the next start must say so, and offer to
// put the card back before anything else reads or changes it. Copies are removed only when the
// deletion finished with the card, or when the card was read to hold every block of them.
//
// Copies without a list (an older release's, or the user's own) are read against the card by the
// worker, minutes for a full card, with Cancel; once per card and run, so that a No or a Cancel
// stands until the next start. A No to the put-back leaves a notice in the status bar of where
// the copies are, until they are put back or removed.
//
// It lives beside the main window and reaches it only through CopiesDialogueWindow. All on the
// window's thread.
#include <QString>

#include <set>
#include <string>

#include "manager/jobs/job_result.h"
#include "manager/ui/window_controls.h"
#include "recordings/left_copies.h"

namespace zopt {

// What the dialogue needs of the main window.
class CopiesDialogueWindow {
  public:
    virtual ~CopiesDialogueWindow() = default;
    // One of the window's message boxes; kIdYes and so on.
    virtual int CopiesBox(const QString& text, int flags) = 0;
    // Whether the card that was there is still there, tested now.
    virtual bool CardStillThere() = 0;
    virtual bool CardReady() const = 0;
    // No job of the window runs, none winds down on the worker, and the card is there.
    virtual bool CardFreeForJob() const = 0;
    // Starts a job on the copies under the deletion window; false when it could not start.
    virtual bool StartCopiesJob(WindowJob job) = 0;
    // Where the copies lie, and the card's folder, as the window works with them now.
    virtual std::string CopiesFolder() const = 0;
    virtual std::string CardFolder() const = 0;
    // The card that is there: the same key for the same card until it goes.
    virtual std::string CardKey() const = 0;
    // A notice that stands in the status bar; an empty text takes it away.
    virtual void ShowKeptCopies(const QString& notice) = 0;
    // The scan that the card's arrival would have started.
    virtual void ScanAsAtArrival() = 0;
};

class CopiesDialogue {
  public:
    explicit CopiesDialogue(CopiesDialogueWindow& window) : window_(window) {}
    CopiesDialogue(const CopiesDialogue&) = delete;
    CopiesDialogue& operator=(const CopiesDialogue&) = delete;

    // The card arrived while no job runs: asks about the copies in the working folder before
    // anything reads the card, or starts their reading against it. True when a job started.
    bool CardArrived();
    // The card went away: a reading that runs now is about a card that is gone.
    void CardWent();
    // While no card is there, the first test after the start tells where copies are.
    void TellWithoutCard();
    // Whether an arrival now would ask about copies (and so must not open a box over a dialog).
    bool ArrivalWouldAsk() const;
    // Asks about |found| (or tells it, when nothing is offered) and starts what the user chose;
    // true when a job started. |deletionRefused|: a deletion was refused as they were there.
    bool Ask(const LeftCopiesFound& found, bool deletionRefused);
    // A job on the copies ended; |cancelled|: the user stopped their reading.
    void JobEnded(WindowJob job, const JobResult& result, bool cancelled);
    // The notice of copies kept, composed again in the window's language.
    void Relocalize();

  private:
    bool ReadingEnded(const JobResult& result, bool cancelled);
    // After the answer to the question about |found|: a put-back declined leaves the notice.
    void NoteKept(const LeftCopiesFound& found);
    void ShowNotice();

    CopiesDialogueWindow& window_;
    // Something was said about the copies this run: the report without a card is not repeated.
    bool told_ = false;
    // The card's folder is the copies' folder: said once a run, not at every arrival.
    bool sameFolderTold_ = false;
    // The card whose copies are being read, and whether it went (or was swapped) meanwhile.
    std::string readingKey_;
    bool readingCardWent_ = false;
    // Cards whose copies were read, or whose reading was stopped, this run.
    std::set<std::string> read_;
    // The folder named by the notice of copies kept; empty while none stands.
    std::string keptFolder_;
};

}  // namespace zopt
