#include "manager/jobs/thread_firmware.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "manager/jobs/firmware_copy.h"
#include "platform/io_fault.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

// Long enough for a thread that would act on its own to have done so.
constexpr auto kQuiet = 50ms;
constexpr auto kListPatience = 5s;

bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kListPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The example of the firmware tab: 1.15 and 1.20 on disk, 1.10 on the card.
class ThreadFirmwareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(program_.Join("zopt-h264_v115.fw"), "fifteen");
        WriteFile(program_.Join("zopt-h264_v120.fw"), "twenty");
        WriteFile(card_.Join("zopt-h264_v110.fw"), "ten");
        TThreadFirmware::Options options;
        options.programFolder = program_.Path();
        options.cardFolder = [this] {
            std::lock_guard<std::mutex> lock(cardMutex_);
            return cardFolder_;
        };
        thread_ = std::make_unique<TThreadFirmware>(options);
    }
    void TearDown() override { platform::ResetIoFault(); }

    void SetCardFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(cardMutex_);
        cardFolder_ = folder;
    }
    // The next lists the thread offers.
    FirmwareLists NextLists() {
        FirmwareLists lists;
        EXPECT_TRUE(WaitUntil([&] { return thread_->TakeListsChanged(&lists); }));
        return lists;
    }
    // Switches the listing on as the card's arrival does and takes the first lists.
    FirmwareLists Arrive() {
        thread_->SetListingOn(true);
        thread_->RequestRefresh();
        FirmwareLists lists = NextLists();
        // The refresh may have come while the first listing ran: its own listing follows, and a
        // test's next lists must not be that one.
        EXPECT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
        thread_->TakeListsChanged(&lists);
        return lists;
    }

    TempDir program_;
    TempDir card_;
    std::mutex cardMutex_;
    std::string cardFolder_ = card_.Path() + "/";
    std::unique_ptr<TThreadFirmware> thread_;
};

TEST_F(ThreadFirmwareTest, ListsBothFoldersOnceTheListingIsOn) {
    std::this_thread::sleep_for(kQuiet);
    FirmwareLists lists;
    EXPECT_FALSE(thread_->TakeListsChanged(&lists)) << "listed without the card";
    // The refresh that the first arrival sends finds the thread off and is dropped; the listing
    // starts anyway.
    EXPECT_FALSE(thread_->RequestRefresh());
    lists = Arrive();
    EXPECT_EQ(lists.DiskNames, (Names{"zopt-h264_v115.fw", "zopt-h264_v120.fw"}));
    EXPECT_EQ(lists.DiskVersions, (Names{"1.15", "1.20"}));
    EXPECT_EQ(lists.CardNames, Names{"zopt-h264_v110.fw"});
    EXPECT_EQ(lists.CardVersions, Names{"1.10"});
    EXPECT_FALSE(lists.CopyError.Failed());
    EXPECT_FALSE(thread_->TakeListsChanged(&lists)) << "taken twice";
}

TEST_F(ThreadFirmwareTest, RequestsAreTakenOnlyWhenReadyAndNoneWaits) {
    Arrive();
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    {
        // The listing that follows the refresh waits for the card folder: whether the thread has
        // taken the refresh yet or not, it is not ready again before the two requests below.
        std::lock_guard<std::mutex> hold(cardMutex_);
        EXPECT_TRUE(thread_->RequestRefresh());
        EXPECT_FALSE(thread_->RequestCopyToCard(1)) << "a second request while one waits";
        EXPECT_FALSE(thread_->RequestCopyFromCard(0));
    }
    NextLists();
    // The dropped copy did not happen: the card still holds its own firmware.
    EXPECT_EQ(ReadFile(card_.Join("zopt-h264_v110.fw")), "ten");
    EXPECT_FALSE(std::filesystem::exists(card_.Join("zopt-h264_v120.fw")));
}

TEST_F(ThreadFirmwareTest, CopyToTheCardReplacesItsFirmware) {
    Arrive();
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    ASSERT_TRUE(thread_->RequestCopyToCard(1));
    const FirmwareLists lists = NextLists();
    EXPECT_FALSE(lists.CopyError.Failed()) << lists.CopyError.Message();
    EXPECT_EQ(lists.CardVersions, Names{"1.20"});
    EXPECT_EQ(ReadFile(card_.Join("zopt-h264_v120.fw")), "twenty");
    EXPECT_FALSE(std::filesystem::exists(card_.Join("zopt-h264_v110.fw")));
}

TEST_F(ThreadFirmwareTest, CopyFromTheCardOverwritesTheFileOfThatName) {
    WriteFile(card_.Join("ZOPT-H264_V105.FW"), "five");
    WriteFile(program_.Join("ZOPT-H264_V105.FW"), "stale");
    Arrive();
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    ASSERT_TRUE(thread_->RequestCopyFromCard(0));
    const FirmwareLists lists = NextLists();
    EXPECT_FALSE(lists.CopyError.Failed()) << lists.CopyError.Message();
    EXPECT_EQ(ReadFile(program_.Join("ZOPT-H264_V105.FW")), "five");
    EXPECT_EQ(lists.DiskVersions, (Names{"1.05", "1.15", "1.20"}));
}

TEST_F(ThreadFirmwareTest, AFailedCopyIsReportedWithTheNextListsAndKeepsTheOldFirmware) {
    WriteFile(program_.Join("zopt-h264_v120.fw"), std::string(200000, 'N'));
    Arrive();
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    // A copy's third file operation (after opening the source and creating the temporary copy)
    // is the copy itself; it finds the card full.
    platform::SetIoFault(3, platform::IoFaultMode::kFail, ENOSPC);
    ASSERT_TRUE(thread_->RequestCopyToCard(1));
    const FirmwareLists lists = NextLists();
    EXPECT_EQ(lists.CopyError.code, ENOSPC) << lists.CopyError.Message();
    EXPECT_EQ(lists.CardVersions, Names{"1.10"});
    EXPECT_EQ(ReadFile(card_.Join("zopt-h264_v110.fw")), "ten");
    // The failure is told once.
    ASSERT_TRUE(thread_->RequestRefresh());
    EXPECT_FALSE(NextLists().CopyError.Failed());
}

TEST_F(ThreadFirmwareTest, OutOfRangeIndexesCopyNothing) {
    Arrive();
    for (int32_t index : {-1, 2, 99}) {
        ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
        ASSERT_TRUE(thread_->RequestCopyToCard(index)) << index;
        const FirmwareLists lists = NextLists();
        EXPECT_EQ(lists.CardVersions, Names{"1.10"}) << index;
        EXPECT_FALSE(lists.CopyError.Failed()) << index;
    }
}

TEST_F(ThreadFirmwareTest, RemovalStopsTheListingAndReinsertionListsAgain) {
    Arrive();
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    thread_->SetListingOn(false);  // the card goes
    // Still waiting: a request is taken, and the thread then stays off.
    ASSERT_TRUE(thread_->RequestRefresh());
    ASSERT_TRUE(WaitUntil([&] { return !thread_->Ready(); }));
    std::this_thread::sleep_for(kQuiet);
    FirmwareLists lists;
    EXPECT_FALSE(thread_->TakeListsChanged(&lists));
    EXPECT_FALSE(thread_->RequestRefresh());

    // Another card without firmware comes: the switch alone wakes the thread, which lists again
    // without a request.
    TempDir otherCard;
    SetCardFolder(otherCard.Path());
    thread_->SetListingOn(true);
    lists = NextLists();
    EXPECT_TRUE(lists.CardNames.empty());
    EXPECT_TRUE(lists.CardVersions.empty());
    EXPECT_EQ(lists.DiskVersions, (Names{"1.15", "1.20"}));
}

TEST_F(ThreadFirmwareTest, EmptyFoldersGiveEmptyLists) {
    TempDir empty;
    SetCardFolder(empty.Path());
    std::filesystem::remove(program_.Join("zopt-h264_v115.fw"));
    std::filesystem::remove(program_.Join("zopt-h264_v120.fw"));
    const FirmwareLists lists = Arrive();
    EXPECT_TRUE(lists.DiskNames.empty());
    EXPECT_TRUE(lists.CardNames.empty());
    SetCardFolder(empty.Join("missing"));
    ASSERT_TRUE(WaitUntil([&] { return thread_->Ready(); }));
    ASSERT_TRUE(thread_->RequestRefresh());
    EXPECT_TRUE(NextLists().CardNames.empty());
}

TEST_F(ThreadFirmwareTest, EndsPromptlyWhileWaiting) {
    TThreadFirmware::Options options;
    options.programFolder = program_.Path();
    options.cardFolder = [] { return std::string(); };
    auto slow = std::make_unique<TThreadFirmware>(options);
    const auto start = std::chrono::steady_clock::now();
    slow.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace zopt
