/*
 * Runs the card volume code against a mock disk service on a private bus and checks both its
 * answers and the calls that reach the service. One bus serves the whole suite, while each service
 * lives for one case and is given a device that usually carries the real device number of the test
 * folder, by which the two are matched. Formatting is asked for the mount point that holds the
 * temporary folder, and the requests go to the mock. The checks made without a service need the
 * earlier ones gone from the bus, which their destructors wait for.
 */
#include "platform/card_volume/udisks_card_volumes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "mock_udisks.h"
#include "platform/folders.h"
#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

using test::MockBehaviour;
using test::MockDevice;
using test::MockUdisks;
using test::PrivateBus;
using test::TempDir;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kDismissed = "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed";
constexpr const char* kCanObtain = "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain";
constexpr const char* kFailed = "org.freedesktop.UDisks2.Error.Failed";

// When stat fails, the zeroed struct makes this 0 and the test is marked as failed.
uint64_t DeviceOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<uint64_t>(st.st_dev);
}

// The top folder of the file system that holds path: formatting is only done from there.
std::string MountPointOf(std::string path) {
    // Goes up one folder at a time: /tmp/a/b becomes /tmp/a, then /tmp, and then /, as the only
    // slash left is at 0. It stops at the first mount point; a name without a slash goes straight
    // to /, so the loop ends.
    while (path.size() > 1 && !IsMountPoint(path)) {
        size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return path;
}

class UdisksCardVolumesTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { bus_ = new PrivateBus(); }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // address.
    void SetUp() override { ASSERT_FALSE(bus_->Address().empty()) << bus_->Error(); }

    // The service knows only the devices given; a test folder's device gets the number of the
    // folder's real file system.
    std::unique_ptr<MockUdisks> StartService(const std::vector<MockDevice>& devices,
                                             const MockBehaviour& behaviour = {}) {
        // The caller must hold the result while it needs the service. In a loop it is destroyed at
        // the end of each pass, which frees the bus name for the next service.
        auto service = std::make_unique<MockUdisks>(*bus_, devices, behaviour);
        EXPECT_EQ(service->Error(), "");
        return service;
    }
    UdisksCardVolumes Volumes(int changeTimeoutMs = 10000) {
        return UdisksCardVolumes(UdisksOptions{bus_->Address(), 5000, changeTimeoutMs});
    }

    static PrivateBus* bus_;
    TempDir dir_;
    // Initialised from dir_, which therefore has to be declared before it.
    const std::string card_ = MountPointOf(dir_.Path());
};

PrivateBus* UdisksCardVolumesTest::bus_ = nullptr;

TEST_F(UdisksCardVolumesTest, Fat32IsTheServicesTypeAndVersionOfTheFoldersDevice) {
    struct Case {
        const char* what;
        const char* idType;
        const char* idVersion;
        bool otherDevice;
        int cardDrive;
        bool want;
    };
    const Case cases[] = {
        {"FAT32", "vfat", "FAT32", false, 0, true},
        {"FAT16", "vfat", "FAT16", false, 0, false},
        {"FAT12", "vfat", "FAT12", false, 0, false},
        {"ext4", "ext4", "1.0", false, 0, false},
        {"exFAT", "exfat", "1.0", false, 0, false},
        {"FAT32 on another device", "vfat", "FAT32", true, 0, false},
        {"no drive", "vfat", "FAT32", false, -1, false},
    };
    for (const auto& c : cases) {
        MockDevice device;
        // One more than the folder's number gives the service a device that does not match, so its
        // FAT32 type must not count for this folder.
        device.deviceNumber = DeviceOf(dir_.Path()) + (c.otherDevice ? 1 : 0);
        device.idType = c.idType;
        device.idVersion = c.idVersion;
        auto service = StartService({device});
        EXPECT_EQ(Volumes().IsFat32Drive(c.cardDrive, dir_.Path()), c.want) << c.what;
    }
}

TEST_F(UdisksCardVolumesTest, WithoutTheServiceTheKernelsTypeDecides) {
    // No service on the private bus, and no bus at all: the test folder is not on FAT.
    EXPECT_FALSE(Volumes().IsFat32Drive(0, dir_.Path()));
    // Names a socket in the temporary folder that nothing has created, so that connecting fails.
    UdisksCardVolumes noBus(UdisksOptions{"unix:path=" + dir_.Join("no-bus")});
    EXPECT_FALSE(noBus.IsFat32Drive(0, dir_.Path()));
    FormatOutcome formatted = noBus.FormatDrive(0, card_);
    EXPECT_EQ(formatted.result, FormatResult::kFailed);
    EXPECT_EQ(formatted.fault, FormatFault::kNoMessageBus);
    EXPECT_NE(formatted.detail, "");
    EXPECT_FALSE(formatted.cardMayHaveChanged);
    // A bus without the service: the window says that the disk service is not running.
    formatted = Volumes().FormatDrive(0, card_);
    EXPECT_EQ(formatted.result, FormatResult::kFailed);
    EXPECT_EQ(formatted.fault, FormatFault::kDiskService);
    EXPECT_EQ(formatted.service, ServiceFailure::kNotRunning) << formatted.detail;
    EXPECT_FALSE(formatted.cardMayHaveChanged);
}

TEST_F(UdisksCardVolumesTest, FormatUnmountsFormatsKeepingTheLabelAndMountsAgain) {
    struct Case {
        const char* what;
        bool removable;
        bool mediaRemovable;
    };
    // Each row sets just one of the two flags: either alone must be enough to count as removable.
    const Case cases[] = {
        {"card reader slot", false, true},
        {"removable stick", true, false},
    };
    for (const auto& c : cases) {
        MockDevice device;
        device.deviceNumber = DeviceOf(card_);
        // The space shows that the label is passed on whole, and FAT16 that a card need not be
        // FAT32 already to be formatted.
        device.idLabel = "REC 01";
        device.idVersion = "FAT16";
        device.removable = c.removable;
        device.mediaRemovable = c.mediaRemovable;
        auto service = StartService({device});
        FormatOutcome outcome = Volumes().FormatDrive(0, card_);
        EXPECT_EQ(outcome.result, FormatResult::kFormatted) << c.what << ": " << outcome.detail;
        EXPECT_EQ(outcome.fault, FormatFault::kNone) << c.what;
        EXPECT_THAT(service->Calls(),
                    ElementsAre("Unmount sdx1", "Format sdx1 vfat label=REC 01 tear-down=false",
                                "Mount sdx1"))
            << c.what;
    }
}

TEST_F(UdisksCardVolumesTest, FormatRefusesWhatIsNotAWholeRemovableCard) {
    struct Case {
        const char* what;
        MockDevice device;
        int cardDrive;
        bool subfolder;
        FormatResult want;
        FormatFault fault;
    };
    MockDevice fixed;
    // Both flags have to be off here, since the test above shows that one of them suffices.
    fixed.removable = fixed.mediaRemovable = false;
    MockDevice system;
    // The flags stay at their removable default, so the system hint alone must cause the refusal.
    system.hintSystem = true;
    MockDevice other;
    other.deviceNumber = 1;
    MockDevice unmounted;
    unmounted.filesystem = false;
    MockDevice card;
    const Case cases[] = {
        {"fixed disk", fixed, 0, false, FormatResult::kFailed, FormatFault::kNotRemovable},
        {"system device", system, 0, false, FormatResult::kFailed, FormatFault::kSystemDevice},
        {"no file system", unmounted, 0, false, FormatResult::kFailed, FormatFault::kNoFileSystem},
        {"no device holds the folder", other, 0, false, FormatResult::kNoDrive,
         FormatFault::kNoBlockDevice},
        {"folder below the top", card, 0, true, FormatResult::kNoDrive, FormatFault::kNotTopFolder},
        {"no drive", card, -1, false, FormatResult::kNoDrive, FormatFault::kNoCardFolder},
    };
    for (const auto& c : cases) {
        MockDevice device = c.device;
        // 0 marks a device that is to match the card; the 1 of the other device stays as it is, so
        // that no device fits the folder.
        if (device.deviceNumber == 0) device.deviceNumber = DeviceOf(card_);
        auto service = StartService({device});
        std::string folder = c.subfolder ? dir_.Path() : card_;
        FormatOutcome outcome = Volumes().FormatDrive(c.cardDrive, folder);
        EXPECT_EQ(outcome.result, c.want) << c.what;
        EXPECT_EQ(outcome.fault, c.fault) << c.what;
        // The faults that name a folder name the one asked about.
        if (c.cardDrive >= 0) {
            EXPECT_EQ(outcome.folder, folder) << c.what;
        }
        // A refusal has to come before the first change, so not even an unmount may be recorded.
        EXPECT_THAT(service->Calls(), IsEmpty()) << c.what;
    }
}

TEST_F(UdisksCardVolumesTest, FormatAnswersDismissalAsCancelAndOtherErrorsAsFailure) {
    struct Case {
        const char* what;
        MockBehaviour behaviour;
        FormatResult want;
        FormatFault fault;
        std::vector<std::string> calls;
        ServiceFailure service;
        // Only a format begun and not done as asked may have changed the card.
        bool changed;
    };
    const std::string format = "Format sdx1 vfat label=CARD tear-down=false";
    const ServiceFailure refused = ServiceFailure::kRefused;
    // In each behaviour the first braces hold the errors by method and the second the delays in
    // seconds. The rows follow the order of the work: an error at Unmount ends it there, one at
    // Format is still followed by Mount, and one at Mount comes when the card is already
    // formatted.
    const Case cases[] = {
        {"unmount dismissed",
         {{{"Unmount", kDismissed}}, {}},
         FormatResult::kCancelled,
         FormatFault::kNone,
         {"Unmount sdx1"},
         refused,
         false},
        {"unmount not asked for",
         {{{"Unmount", kCanObtain}}, {}},
         FormatResult::kCancelled,
         FormatFault::kNone,
         {"Unmount sdx1"},
         refused,
         false},
        {"unmount busy",
         {{{"Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy"}}, {}},
         FormatResult::kFailed,
         FormatFault::kUnmountFailed,
         {"Unmount sdx1"},
         refused,
         false},
        // The old file system is mounted again when the format did not happen.
        {"format dismissed",
         {{{"Format", kDismissed}}, {}},
         FormatResult::kCancelled,
         FormatFault::kNone,
         {"Unmount sdx1", format, "Mount sdx1"},
         refused,
         false},
        {"format failed",
         {{{"Format", kFailed}}, {}},
         FormatResult::kFailed,
         FormatFault::kFormatFailed,
         {"Unmount sdx1", format, "Mount sdx1"},
         refused,
         true},
        {"mount failed",
         {{{"Mount", kFailed}}, {}},
         FormatResult::kFailed,
         FormatFault::kMountFailed,
         {"Unmount sdx1", format, "Mount sdx1"},
         refused,
         true},
        {"format hangs",
         {{}, {{"Format", 3.0}}},
         FormatResult::kFailed,
         FormatFault::kFormatFailed,
         {"Unmount sdx1", format},
         ServiceFailure::kNoAnswer,
         true},
    };
    for (const auto& c : cases) {
        MockDevice device;
        device.deviceNumber = DeviceOf(card_);
        auto service = StartService({device}, c.behaviour);
        // 1000 ms is shorter than the 3 s that the hanging Format takes, so that row ends in
        // kNoAnswer; no other row has a delay.
        FormatOutcome outcome = Volumes(1000).FormatDrive(0, card_);
        EXPECT_EQ(outcome.result, c.want) << c.what;
        EXPECT_EQ(outcome.fault, c.fault) << c.what;
        // The service's own words come along, also for a dismissal.
        EXPECT_NE(outcome.detail, "") << c.what;
        // For a cancelled format the service value in the row is not compared.
        if (c.want == FormatResult::kFailed) {
            EXPECT_EQ(outcome.service, c.service) << c.what << ": " << outcome.detail;
        }
        EXPECT_EQ(outcome.cardMayHaveChanged, c.changed) << c.what;
        // Calls after the expected ones are cut off, so a later Mount does not matter to the
        // hanging row. Taking the smaller size leaves a list that is too short as it is, where
        // resize would otherwise pad it with empty strings.
        std::vector<std::string> calls = service->Calls();
        // A hung call is recorded when the service wakes up; only the order up to it counts.
        calls.resize(std::min(calls.size(), c.calls.size()));
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

}  // namespace
}  // namespace zopt::platform
