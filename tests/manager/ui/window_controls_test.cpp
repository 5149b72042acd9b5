// Which of the main window's controls each state of the window enables, written out state by
// state from the window's job, card and firmware tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "manager/ui/window_controls.h"

namespace zopt::test {
namespace {

using Names = std::set<std::string>;

// Turns the flags into the set of names that are on, so that a failed comparison prints the
// controls that differ rather than a row of booleans. Order plays no part in it, and a window with
// everything off gives the empty set.
Names EnabledNames(const ControlEnables& on) {
    // Each flag is paired by hand with its control's name. A flag with no entry here never reaches
    // the set, so the tests below would pass whatever its value; a new control needs its line here
    // as well as in the expected sets.
    const std::pair<const char*, bool> controls[] = {
        {"ButtonSetup", on.buttonSetup},
        {"ButtonFormat", on.buttonFormat},
        {"ButtonPrepare", on.buttonPrepare},
        {"ButtonClean", on.buttonClean},
        {"ButtonScan", on.buttonScan},
        {"ButtonConvert", on.buttonConvert},
        {"ButtonDeleting", on.buttonDeleting},
        {"ButtonSetAll", on.buttonSetAll},
        {"ButtonClearAll", on.buttonClearAll},
        {"ButtonFiltering", on.buttonFiltering},
        {"ButtonResetSettings", on.buttonResetSettings},
        {"ButtonCfgRead", on.buttonCfgRead},
        {"ButtonCfgSave", on.buttonCfgSave},
        {"ButtonFwRefresh", on.buttonFwRefresh},
        {"ButtonFwCopyToCard", on.buttonFwCopyToCard},
        {"ButtonFwCopyFromCard", on.buttonFwCopyFromCard},
    };
    Names names;
    for (const auto& [name, enabled] : controls)
        if (enabled) names.insert(name);
    return names;
}

// No job of the window's own. The worker may still be busy then, after a cancel, which is why that
// is a separate value of the state and not a job.
constexpr WindowJob kIdle = WindowJob::kNone;
constexpr WindowJob kScan = WindowJob::kScan;
constexpr WindowJob kConvert = WindowJob::kConvert;
constexpr WindowJob kPutBack = WindowJob::kPutBack;

TEST(WindowControlsTest, EachStateEnablesItsControls) {
    struct Case {
        const char* state;
        // The values are given by position and all but the first are booleans, so two swapped ones
        // still compile. Rows that stop after six leave the worker not busy.
        WindowState window;  // job, card, records listed, firmware listed, on disk, on card,
                             // worker still busy
        Names enabled;
    };
    // Many rows differ from another in one value, which shows what that value alone decides.
    // Listing records adds Convert, Deleting, SetAll and ClearAll to the nine controls of a card
    // just arrived, giving thirteen; a busy worker then takes away Format, Prepare, Clean, Convert
    // and Deleting, leaving eight.
    const Case cases[] = {
        {"start: no card", {kIdle, false, false, false, false, false}, {"ButtonSetup"}},
        {"card arrived, nothing listed",
         {kIdle, true, false, false, false, false},
         {"ButtonSetup", "ButtonFormat", "ButtonPrepare", "ButtonClean", "ButtonScan",
          "ButtonFiltering", "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}},
        {"records listed",
         {kIdle, true, true, false, false, false},
         {"ButtonSetup", "ButtonFormat", "ButtonPrepare", "ButtonClean", "ButtonScan",
          "ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClearAll", "ButtonFiltering",
          "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}},
        {"scan runs: its button cancels it",
         {kScan, true, false, false, false, false},
         {"ButtonScan", "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}},
        {"conversion runs: its button cancels it",
         {kConvert, true, true, false, false, false},
         {"ButtonConvert", "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}},
        {"card gone under a scan", {kScan, false, false, false, false, false}, {}},
        {"card gone under a conversion", {kConvert, false, true, false, false, false}, {}},
        {"job ended while the card was away",
         {kIdle, false, true, false, false, false},
         {"ButtonSetup"}},
        {"firmware lists taken, files on both sides",
         {kIdle, false, false, true, true, true},
         {"ButtonSetup", "ButtonFwRefresh", "ButtonFwCopyToCard", "ButtonFwCopyFromCard"}},
        {"firmware lists taken, none on the card",
         {kIdle, false, false, true, true, false},
         {"ButtonSetup", "ButtonFwRefresh", "ButtonFwCopyToCard"}},
        {"firmware lists taken, none in the program folder",
         {kIdle, false, false, true, false, true},
         {"ButtonSetup", "ButtonFwRefresh", "ButtonFwCopyFromCard"}},
        {"firmware lists taken, both empty",
         {kIdle, false, false, true, false, false},
         {"ButtonSetup", "ButtonFwRefresh"}},
        {"firmware request waits for the next lists",
         {kIdle, false, false, false, true, true},
         {"ButtonSetup"}},
        // A scan waits in the worker's queue and the list is the window's; what would act on the
        // card or the table now is off until the worker has left the cancelled job.
        {"worker winds a cancelled job down",
         {kIdle, true, true, false, false, false, true},
         {"ButtonSetup", "ButtonScan", "ButtonSetAll", "ButtonClearAll", "ButtonFiltering",
          "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}},
        {"worker winds down, card gone",
         {kIdle, false, true, false, false, false, true},
         {"ButtonSetup"}},
        {"the card is put back from a deletion's copies: every command waits",
         {kPutBack, true, false, true, true, true},
         {}},
        {"a deletion rewrites the card: every command waits",
         {WindowJob::kDelete, true, true, true, true, true},
         {}},
        {"the copies are read against the card: every command waits",
         {WindowJob::kReadCopies, true, true, true, true, true},
         {}},
        {"a job leaves the firmware tab alone",
         {kConvert, true, true, true, true, true},
         {"ButtonConvert", "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave",
          "ButtonFwRefresh", "ButtonFwCopyToCard", "ButtonFwCopyFromCard"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure's message, as every row fails at the same line.
        SCOPED_TRACE(c.state);
        // The whole sets are compared, so a control wrongly on fails as surely as one wrongly off.
        // A failed row does not stop the rows after it.
        EXPECT_EQ(EnabledNames(EnabledControls(c.window)), c.enabled);
    }
}

// Three conditions must hold together: the card is present, the job is kNone and the worker is not
// busy. Each refusal below breaks just one of them.
TEST(WindowControlsTest, TheCardIsFreeOnlyWhenThereAndNoJobHoldsItOrWindsDown) {
    EXPECT_TRUE(CardFree({kIdle, true}));
    EXPECT_FALSE(CardFree({kIdle, false}));
    EXPECT_FALSE(CardFree({kScan, true}));
    EXPECT_FALSE(CardFree({kConvert, true}));
    // kRemoveCopies has no row in the table above; here it is checked to hold the card like the
    // others. The number printed tells which job failed.
    for (WindowJob job : {WindowJob::kDelete, WindowJob::kPutBack, WindowJob::kRemoveCopies,
                          WindowJob::kReadCopies})
        EXPECT_FALSE(CardFree({job, true})) << static_cast<int>(job);
    // Differs from the accepted state only in the seventh value; the four false ones between are
    // written out to reach its position.
    EXPECT_FALSE(CardFree({kIdle, true, false, false, false, false, true})) << "worker busy";
}

}  // namespace
}  // namespace zopt::test
