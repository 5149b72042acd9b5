// The card's comings and goings: arrival, removal, and a card or folder swapped between two tests.
#include "platform/card_watch.h"

#include <gtest/gtest.h>

namespace zopt {
namespace {

TEST(CardWatchTest, ChangesBetweenTests) {
    struct Step {
        const char* what;
        const char* folder;
        bool ready;  // what the test of the folder answers
        uint64_t device;
        const char* uuid;
        CardChange want;
    };
    const Step steps[] = {
        {"absent at start", "/card", false, 0, "", CardChange::kNone},
        {"card inserted", "/card", true, 7, "A1B2-0001", CardChange::kArrival},
        {"still there", "/card", true, 7, "A1B2-0001", CardChange::kNone},
        {"another card between two tests", "/card", true, 8, "A1B2-0001", CardChange::kSwap},
        {"the new card stays", "/card", true, 8, "A1B2-0001", CardChange::kNone},
        // Two cards of one recorder, one after the other in one reader slot: one device number.
        {"another card in the same slot", "/card", true, 8, "C3D4-0002", CardChange::kSwap},
        {"that card stays", "/card", true, 8, "C3D4-0002", CardChange::kNone},
        {"the first card back in the slot", "/card", true, 8, "A1B2-0001", CardChange::kSwap},
        {"input folder changed, same file system", "/card/sub", true, 8, "A1B2-0001",
         CardChange::kSwap},
        {"pulled", "/card/sub", false, 0, "", CardChange::kRemoval},
        {"still away", "/card/sub", false, 0, "", CardChange::kNone},
        {"back", "/card/sub", true, 8, "A1B2-0001", CardChange::kArrival},
        {"input folder changed while away, then found", "/other", false, 0, "",
         CardChange::kRemoval},
        {"the other folder answers", "/other", true, 9, "A1B2-0001", CardChange::kArrival},
    };
    CardWatch watch;
    for (const Step& s : steps) {
        EXPECT_EQ(watch.Update(s.folder, {s.ready, s.device, s.uuid}), s.want) << s.what;
        EXPECT_EQ(watch.Present(), s.ready) << s.what;
    }
}

}  // namespace
}  // namespace zopt
