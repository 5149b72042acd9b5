// The card's presence through the input folder: arrival, removal, and a card or folder swapped
// between two tests.
#include "manager/jobs/card_presence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace zopt {
namespace {

// Checks the folder probe against a real temporary directory, then the change detection against a
// scripted probe. The second test runs its whole table through one CardWatch, so each expected
// change depends on the state left by the rows before it, and moving or removing a row can alter
// later results.
TEST(CardPresenceTest, ProbeOfRealFolders) {
    test::TempDir dir;
    struct stat info {};
    ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
    const CardProbe folder = IsDriveReady(0, dir.path());
    EXPECT_TRUE(folder.ready);
    // The expected device comes from a separate stat of the same folder, so the probe must report
    // the file system's own number.
    EXPECT_EQ(folder.device, static_cast<uint64_t>(info.st_dev));

    test::WriteFile(dir.Join("file"), "x");
    struct Case {
        const char* what;
        int8_t drive;
        std::string folder;
    };
    // The first row names a folder that exists, so the negative drive alone must make it not
    // ready.
    const Case absent[] = {
        {"no drive", -1, dir.path()},
        {"a file, not a folder", 0, dir.Join("file")},
        {"missing folder", 0, dir.Join("gone")},
        {"empty folder name", 0, ""},
    };
    for (const Case& c : absent) EXPECT_FALSE(IsDriveReady(c.drive, c.folder).ready) << c.what;
}

TEST(CardPresenceTest, ChangesBetweenTests) {
    struct Step {
        const char* what;
        int8_t drive;
        const char* folder;
        bool ready;  // what the file system answers
        uint64_t device;
        CardChange want;
    };
    // Device 7 turning into 8 is a swap with no removal between; "/card/sub" keeps device 8, so
    // there the folder name alone makes the swap.
    const Step steps[] = {
        {"absent at start", 0, "/card", false, 0, CardChange::kNone},
        {"card inserted", 0, "/card", true, 7, CardChange::kArrival},
        {"still there", 0, "/card", true, 7, CardChange::kNone},
        {"another card between two tests", 0, "/card", true, 8, CardChange::kSwap},
        {"the new card stays", 0, "/card", true, 8, CardChange::kNone},
        {"input folder changed, same file system", 0, "/card/sub", true, 8, CardChange::kSwap},
        {"pulled", 0, "/card/sub", false, 0, CardChange::kRemoval},
        {"still away", 0, "/card/sub", false, 0, CardChange::kNone},
        {"back", 0, "/card/sub", true, 8, CardChange::kArrival},
        {"input folder without a drive", -1, "", true, 8, CardChange::kRemoval},
        {"never present without a drive", -1, "", true, 8, CardChange::kNone},
    };
    const Step* current = nullptr;
    int probes = 0;
    // The probe reads the step through a pointer that is null until the loop sets it, so no probe
    // may run before the first Test.
    CardWatch watch([&](int8_t, const std::string&) {
        ++probes;
        return CardProbe{current->ready, current->device};
    });
    for (const Step& s : steps) {
        current = &s;
        const int before = probes;
        EXPECT_EQ(watch.Test(s.drive, s.folder), s.want) << s.what;
        EXPECT_EQ(watch.Present(), s.drive >= 0 && s.ready) << s.what;
        // The rows with drive -1 are scripted as ready, so a needless probe would show up in this
        // count.
        EXPECT_EQ(probes - before, s.drive >= 0 ? 1 : 0) << s.what << ": the folder is looked at";
    }
}

}  // namespace
}  // namespace zopt
