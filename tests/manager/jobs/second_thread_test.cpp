#include "manager/jobs/second_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/convert_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::CardBuilder;
using test::RecordSpec;
using namespace std::chrono_literals;

constexpr auto kPatience = 120s;  // a loaded machine under ThreadSanitizer is slow

RecordSpec Record(uint32_t id, uint32_t blocks, bool payload = true) {
    RecordSpec r;
    r.id = id;
    r.blocks = blocks;
    r.placeholders = payload;
    r.base.hours = static_cast<uint8_t>(id % 24);
    return r;
}

// Drives the worker as the windows do, on a card folder of the fixture writer.
class SecondThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        ini_ = std::make_unique<TIni>(settings_.Join("settings.ini"));
        ini_->SetInPath(card_.Path() + "/");
        ini_->SetOutPath(out_.Path() + "/");
        ini_->SetFileMask("%D_%T");
        Ini = ini_.get();
        worker_ = std::make_unique<TSecondThread>(false, temp_.Path() + "/");
    }
    void TearDown() override {
        worker_.reset();
        Ini = nullptr;
    }

    void Write(const CardBuilder& card, bool sparse = false) {
        ASSERT_TRUE(card.Write(card_.Path(), sparse));
    }
    // A card whose scan takes long enough for a cancel to come while it runs.
    void WriteLargeSparseCard() {
        CardBuilder card(2000);
        card.AddRecord(Record(1, 1)).AddRecord(Record(2, 20000, false)).AddRecord(Record(3, 1));
        Write(card, /*sparse=*/true);
    }
    // The inputs the window reads from the settings at the click.
    ScanRequest ScanInput() const { return ScanRequest{.cardFolder = ini_->InPath()}; }
    ConvertRequest ConvertInput(bool gpsExtract, std::vector<uint32_t> records = {}) const {
        ConvertRequest request{.cardFolder = ini_->InPath(),
                               .options = ConvertOptionsOf(*ini_),
                               .records = std::move(records)};
        request.options.gpsExtract = gpsExtract;
        return request;
    }
    DeleteRequest DeleteInput(std::vector<uint32_t> records) const {
        return DeleteRequest{.cardFolder = ini_->InPath(),
                             .tempFolder = temp_.Path() + "/",
                             .records = std::move(records)};
    }
    // A worker that takes no request before Resume(): a running one would serve the first
    // request before the test has made the next.
    void HoldWorker() { worker_ = std::make_unique<TSecondThread>(true, temp_.Path() + "/"); }
    bool WaitIdle() {
        auto end = std::chrono::steady_clock::now() + kPatience;
        while (!worker_->IsIdle()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Until |job| runs and has made progress; false when the worker went idle first.
    bool WaitRunning(SecondThreadJob job) {
        auto end = std::chrono::steady_clock::now() + kPatience;
        while (worker_->FBusy.load() != job || worker_->Progress() == 0) {
            if (std::chrono::steady_clock::now() > end || worker_->IsIdle()) return false;
            std::this_thread::yield();
        }
        return true;
    }
    void ScanAndWait() {
        ASSERT_TRUE(worker_->StartScan(ScanInput()));
        ASSERT_TRUE(WaitIdle());
    }
    std::vector<std::string> OutputFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out_.Path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    test::TempDir card_, out_, temp_, settings_;
    std::unique_ptr<TIni> ini_;
    std::unique_ptr<TSecondThread> worker_;
};

TEST_F(SecondThreadTest, ScanFillsTheTableAndPublishesTheCount) {
    EXPECT_EQ(worker_->FRecordCount.load(), 0u) << "before the first scan";
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 3)).AddRecord(Record(3, 1)));
    HoldWorker();
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    EXPECT_FALSE(worker_->StartScan(ScanInput())) << "the same request is still set";
    worker_->Resume();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->FRecordCount.load(), 3u);
    const JobResult result = worker_->Result();
    EXPECT_EQ(result.job, SecondThreadJob::kScan);
    EXPECT_EQ(result.scan, ScanResult::kComplete);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.recordCount, 3u);
    EXPECT_EQ(result.deletion, DeleteResult::kOk) << "a scan says nothing of a deletion";
    EXPECT_EQ(worker_->FScanRequest.load(), kRequestNone);
    EXPECT_EQ(worker_->Progress(), 0u);
    std::vector<RecordInfo> records;
    ASSERT_TRUE(CopyRecordTable(&records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].BlockCount, 3u);
}

// The window cancels and asks again at once, while the old scan still winds down: the new
// request is served, not wiped by the end of the old job.
TEST_F(SecondThreadTest, CancelThenRestartAtOnce) {
    WriteLargeSparseCard();
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kScan));
    worker_->CancelScan();
    EXPECT_FALSE(worker_->IsIdle()) << "the cancelled scan owns the table until it returns";
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->Result().scan, ScanResult::kComplete);
    EXPECT_EQ(worker_->FRecordCount.load(), 3u);
    EXPECT_EQ(GetRecordTable()[1].BlockCount, 20000u);
}

// A request withdrawn before the worker took it is never served.
TEST_F(SecondThreadTest, WithdrawnRequestIsNotServed) {
    WriteLargeSparseCard();
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kScan));
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false)));  // waits behind the scan
    worker_->CancelConvert();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->Result().job, SecondThreadJob::kScan) << "no conversion ran";
}

// Scan first, then the conversion in the next pass: the scan rewrote the table that the ticks of
// the conversion stood for, so the conversion that follows it converts nothing and succeeds.
TEST_F(SecondThreadTest, ScanAndConvertRequestedTogether) {
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 2)));
    ScanAndWait();
    ASSERT_EQ(worker_->FRecordCount.load(), 2u);
    HoldWorker();
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {0})));
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    worker_->Resume();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->FRecordCount.load(), 2u);
    const JobResult result = worker_->Result();
    EXPECT_EQ(result.job, SecondThreadJob::kConvert) << "the conversion ran too";
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.recordCount, 2u);
    EXPECT_TRUE(OutputFiles().empty()) << "the conversion ran before the scan";
}

TEST_F(SecondThreadTest, ConversionOfTheTickedRecordsWithTheGpsChoice) {
    RecordSpec withGps = Record(2, 2);
    withGps.gps = true;
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(withGps));
    ScanAndWait();
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(true, {1})));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker_->Result().ok);
    std::vector<std::string> files = OutputFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"D090305_T020702_P0.gpx", "D090305_T020702_P0.mp4"}));
    EXPECT_TRUE(IsRecordConverted(1));
    EXPECT_FALSE(IsRecordConverted(0));
}

// The ticked records travel in the request: the job selects exactly those, whatever an earlier
// job left selected, and passes over an index beyond the table.
TEST_F(SecondThreadTest, AJobSelectsExactlyTheRecordsOfItsRequest) {
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 3)).AddRecord(Record(3, 1)));
    ScanAndWait();
    ASSERT_TRUE(SetRecordSelected(2, true));  // as an earlier job left it
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {1, 7})));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker_->Result().ok);
    EXPECT_FALSE(IsRecordConverted(0));
    EXPECT_TRUE(IsRecordConverted(1));
    EXPECT_FALSE(IsRecordConverted(2));
    EXPECT_EQ(OutputFiles().size(), 1u);

    ASSERT_TRUE(SetRecordSelected(2, true));
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({0, 9})));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->Result().deletion, DeleteResult::kOk);
    ScanAndWait();
    ASSERT_EQ(GetRecordCount(), 2u);
    EXPECT_EQ(GetRecordTable()[0].BlockCount, 3u);
    EXPECT_EQ(GetRecordTable()[1].BlockCount, 1u);
}

// A request waiting behind the held worker keeps the inputs of its click: settings changed before
// the job starts count from the next request on.
TEST_F(SecondThreadTest, AJobWorksFromItsRequestNotFromTheSettingsWhenItStarts) {
    RecordSpec withGps = Record(2, 2);
    withGps.gps = true;
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(withGps));
    test::TempDir elsewhere, otherOut;
    const auto changeSettings = [&] {
        ini_->SetInPath(elsewhere.Path() + "/");
        ini_->SetOutPath(otherOut.Path() + "/");
        ini_->SetFileMask("%T");
        ini_->GpsExtract = true;
    };

    HoldWorker();
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    const ConvertRequest convert = ConvertInput(false, {1});
    changeSettings();
    worker_->Resume();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker_->FRecordCount.load(), 2u) << "the scan read the card of its request";

    HoldWorker();
    ASSERT_TRUE(worker_->StartConvert(convert));
    worker_->Resume();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker_->Result().ok);
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"D090305_T020702_P0.mp4"}))
        << "folder, mask and GPS choice of the request";
    EXPECT_TRUE(std::filesystem::is_empty(otherOut.Path()));
}

// The window tells the user which file failed and why; the next job's outcome replaces it.
TEST_F(SecondThreadTest, AFailedConversionKeepsItsReasonUntilTheNextJob) {
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 2)));
    ScanAndWait();
    EXPECT_FALSE(worker_->Result().failure.Failed());
    platform::ResetIoFault();
    platform::SetIoFault(1, platform::IoFaultMode::kFail, ENOSPC);
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {0})));
    ASSERT_TRUE(WaitIdle());
    platform::ResetIoFault();
    const JobResult result = worker_->Result();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure.code, ENOSPC);
    EXPECT_FALSE(result.failure.path.empty());

    ScanAndWait();
    EXPECT_FALSE(worker_->Result().failure.Failed()) << "a clean scan clears it";
}

// A converted mark that could not be written comes back apart from the conversion's failure: the
// files are complete, the record is not marked.
TEST_F(SecondThreadTest, AMarkThatFailedIsHandedBackApartFromTheFiles) {
    const CardBuilder card = CardBuilder(8).AddRecord(Record(1, 2));
    Write(card);
    ScanAndWait();
    platform::ResetIoFault();
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {0})));
    ASSERT_TRUE(WaitIdle());
    // The mark's write is followed by its flush and close and by the close of the file read.
    const uint64_t markWrite = platform::IoOperationCount() - 3;
    Write(card);
    ScanAndWait();
    platform::ResetIoFault();
    platform::SetIoFault(markWrite, platform::IoFaultMode::kFail, EROFS);
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {0})));
    ASSERT_TRUE(WaitIdle());
    platform::ResetIoFault();
    const JobResult result = worker_->Result();
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.failure.Failed()) << result.failure.Message();
    EXPECT_EQ(result.conversion.markFailure.op, platform::IoOp::kWrite);
    EXPECT_EQ(result.conversion.markFailure.code, EROFS);
    EXPECT_FALSE(IsRecordConverted(0));
}

TEST_F(SecondThreadTest, DeletionHandsBackItsOwnResult) {
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 2)).AddRecord(Record(3, 1)));
    ScanAndWait();
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({1})));
    ASSERT_TRUE(WaitIdle());
    JobResult result = worker_->Result();
    EXPECT_EQ(result.job, SecondThreadJob::kDelete);
    EXPECT_EQ(result.deletion, DeleteResult::kOk);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.recordCount, 0u);
    EXPECT_EQ(worker_->FRecordCount.load(), 0u) << "the table is empty until the rescan";
    ScanAndWait();
    EXPECT_EQ(worker_->FRecordCount.load(), 2u);

    // Refused: copies of an earlier failed deletion lie in the temporary folder.
    std::filesystem::copy_file(test::CardFileName(card_.Path(), 0),
                               test::CardFileName(temp_.Path(), 0));
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({0})));
    ASSERT_TRUE(WaitIdle());
    result = worker_->Result();
    EXPECT_EQ(result.deletion, DeleteResult::kCopiesPresent);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.copiesFolder.empty());
    // Told by the check a start makes: the card holds every recording of such a copy.
    EXPECT_EQ(result.copies.kind, LeftCopies::kOnCard);
}

// The window tells which file a deletion failed on and why, as it does for a conversion.
TEST_F(SecondThreadTest, AFailedDeletionKeepsItsReason) {
    Write(CardBuilder(8).AddRecord(Record(1, 2)).AddRecord(Record(2, 2)));
    ScanAndWait();
    platform::ResetIoFault();
    platform::SetIoFault(1, platform::IoFaultMode::kFail, ENOSPC);
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({0})));
    ASSERT_TRUE(WaitIdle());
    platform::ResetIoFault();
    const JobResult result = worker_->Result();
    EXPECT_NE(result.deletion, DeleteResult::kOk);
    EXPECT_EQ(result.failure.code, ENOSPC);
    EXPECT_FALSE(result.failure.path.empty());
}

// StopThread ends the thread promptly at every stage; nothing asked afterwards is served.
TEST_F(SecondThreadTest, StopThreadDuringAScan) {
    WriteLargeSparseCard();
    ASSERT_TRUE(worker_->StartScan(ScanInput()));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kScan));
    worker_->StopThread();
    worker_->WaitFor();
    EXPECT_EQ(worker_->Result().scan, ScanResult::kCancelled);
    EXPECT_EQ(worker_->FScanRequest.load(), kRequestNone);
    EXPECT_EQ(worker_->FBusy.load(), SecondThreadJob::kNone);
    EXPECT_EQ(worker_->Progress(), 0u);
    EXPECT_FALSE(worker_->StartScan(ScanInput())) << "a request after StopThread";
    EXPECT_EQ(worker_->FScanRequest.load(), kRequestNone);
}

TEST_F(SecondThreadTest, StopThreadDuringAConversion) {
    Write(CardBuilder(400).AddRecord(Record(1, 300)).AddRecord(Record(2, 2)));
    ScanAndWait();
    ASSERT_TRUE(worker_->StartConvert(ConvertInput(false, {0, 1})));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kConvert));
    worker_->StopThread();
    worker_->WaitFor();
    EXPECT_TRUE(worker_->Result().ok) << "a cancel is no failure";
    EXPECT_EQ(worker_->FConvertRequest.load(), kRequestNone);
    EXPECT_FALSE(IsRecordConverted(0)) << "the record cut short is marked";
    EXPECT_EQ(GetRecordTable()[1].State, kRecordSelected) << "the later record was not reached";
}

TEST_F(SecondThreadTest, StopThreadDuringADeletionLetsItFinish) {
    Write(CardBuilder(400).AddRecord(Record(1, 300)).AddRecord(Record(2, 2)));
    ScanAndWait();
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({1})));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kDelete));
    worker_->StopThread();
    worker_->WaitFor();
    EXPECT_EQ(worker_->Result().deletion, DeleteResult::kOk);
    EXPECT_TRUE(worker_->Result().ok);
    EXPECT_FALSE(std::filesystem::exists(test::CardFileName(temp_.Path(), 0)))
        << "the copies are gone: the deletion ran to its end";
    JobControl rescan;
    ASSERT_EQ(ScanRecords(card_.Path() + "/", rescan), ScanResult::kComplete);
    ASSERT_EQ(GetRecordCount(), 1u);
    EXPECT_EQ(GetRecordTable()[0].BlockCount, 300u);
}

void FailTheWriteBackOfTheDeletion(DeletionPhase phase, uint64_t) {
    if (phase == DeletionPhase::kWriteBack) platform::SetIoFault(1, platform::IoFaultMode::kFail);
}

// The restore of an interrupted deletion's copies is a job like the deletion: one result with
// its reason, an emptied table, and no cancel, so that a stop waits for the card to be whole.
TEST_F(SecondThreadTest, TheRestoreHandsBackItsResultAndRunsToItsEndOnAStop) {
    const RestoreRequest input{.cardFolder = ini_->InPath(), .tempFolder = temp_.Path() + "/"};
    Write(CardBuilder(400).AddRecord(Record(1, 300)).AddRecord(Record(2, 2)));
    ScanAndWait();
    ASSERT_TRUE(worker_->StartRestore(input));  // nothing to put back
    ASSERT_TRUE(WaitIdle());
    JobResult result = worker_->Result();
    EXPECT_EQ(result.job, SecondThreadJob::kRestore);
    EXPECT_EQ(result.restore, RestoreResult::kNoList);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(worker_->FRecordCount.load(), 0u) << "the table stands for no card now";

    ScanAndWait();
    SetDeletionPhaseObserver(FailTheWriteBackOfTheDeletion);
    ASSERT_TRUE(worker_->StartDelete(DeleteInput({1})));
    ASSERT_TRUE(WaitIdle());
    SetDeletionPhaseObserver(nullptr);
    platform::ResetIoFault();
    ASSERT_EQ(FindLeftCopies(temp_.Path() + "/"), LeftCopies::kRestorable);

    ASSERT_TRUE(worker_->StartRestore(input));
    ASSERT_TRUE(WaitRunning(SecondThreadJob::kRestore));
    worker_->StopThread();
    worker_->WaitFor();
    result = worker_->Result();
    EXPECT_EQ(result.restore, RestoreResult::kOk) << result.failure.Message();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(FindLeftCopies(temp_.Path() + "/"), LeftCopies::kNone);
    JobControl rescan;
    ASSERT_EQ(ScanRecords(card_.Path() + "/", rescan), ScanResult::kComplete);
    EXPECT_EQ(GetRecordCount(), 2u) << "the card holds both records again";
}

// The worker's reading of copies without a list against the card: which thread reads the first
// copy, held there until the test lets it go on.
std::string g_firstCopy;
std::atomic<bool> g_firstCopyHeld{false};
std::atomic<bool> g_firstCopyGoOn{false};
std::thread::id g_firstCopyReader;
void HoldTheReadOfTheFirstCopy(platform::IoOp op, const std::string& path) {
    // Only the reading job reads the copies: no other thread comes here.
    if (op != platform::IoOp::kRead || path != g_firstCopy || g_firstCopyHeld.load()) return;
    g_firstCopyReader = std::this_thread::get_id();
    g_firstCopyHeld = true;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!g_firstCopyGoOn && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
}

// Reading copies without their list against the card is a job of the worker: it hands back what
// the copies are and how many recordings only they hold, changes neither the copies nor the card
// nor the table, and a stop cuts it short, leaving nothing told.
TEST_F(SecondThreadTest, TheCopiesAreReadAgainstTheCardOnTheWorker) {
    struct Case {
        const char* name;
        bool stop;
        LeftCopies kind;
        uint32_t missing;
    };
    const Case cases[] = {
        {"read to the end", false, LeftCopies::kNotOnCard, 2},
        {"stopped", true, LeftCopies::kUnlisted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worker_ = std::make_unique<TSecondThread>(false, temp_.Path() + "/");
        test::RemoveDataFiles(temp_.Path());
        Write(CardBuilder(400).AddRecord(Record(1, 300)).AddRecord(Record(2, 2)));
        ScanAndWait();
        SetDeletionPhaseObserver(FailTheWriteBackOfTheDeletion);
        ASSERT_TRUE(worker_->StartDelete(DeleteInput({1})));
        ASSERT_TRUE(WaitIdle());
        SetDeletionPhaseObserver(nullptr);
        platform::ResetIoFault();
        ASSERT_TRUE(std::filesystem::remove(temp_.Join(kDeletionCopiesListName)));
        ASSERT_EQ(FindLeftCopies(temp_.Path() + "/"), LeftCopies::kUnlisted);
        const uint32_t records = worker_->FRecordCount.load();

        g_firstCopy = test::CardFileName(temp_.Path() + "/", 0);
        g_firstCopyHeld = false;
        g_firstCopyGoOn = false;
        g_firstCopyReader = std::this_thread::get_id();
        platform::SetIoObserver(HoldTheReadOfTheFirstCopy);
        ASSERT_TRUE(worker_->StartRestore(RestoreRequest{.cardFolder = ini_->InPath(),
                                                         .tempFolder = temp_.Path() + "/",
                                                         .mode = CopiesJob::kExamine}));
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!g_firstCopyHeld && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(g_firstCopyHeld);
        EXPECT_NE(g_firstCopyReader, std::this_thread::get_id());
        EXPECT_EQ(worker_->FBusy.load(), SecondThreadJob::kRestore);
        if (c.stop) worker_->StopThread();
        g_firstCopyGoOn = true;
        if (c.stop) {
            worker_->WaitFor();
        } else {
            ASSERT_TRUE(WaitIdle());
        }
        platform::SetIoObserver(nullptr);
        const JobResult result = worker_->Result();
        EXPECT_EQ(result.job, SecondThreadJob::kRestore);
        EXPECT_EQ(result.copies.kind, c.kind);
        EXPECT_EQ(result.copies.missingRecords, c.missing);
        EXPECT_EQ(result.recordCount, records) << "the table is left as it was";
        EXPECT_EQ(FindLeftCopies(temp_.Path() + "/"), LeftCopies::kUnlisted);
        EXPECT_TRUE(std::filesystem::exists(g_firstCopy));
    }
}

TEST(SecondThread, CreatedSuspendedServesNothingUntilResumed) {
    ResetRecordTable();
    TSecondThread worker(true);
    ASSERT_TRUE(worker.StartScan(ScanRequest{}));
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(worker.FScanRequest.load(), kRequestAsked);
    worker.Resume();
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (!worker.IsIdle() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(worker.IsIdle());
    // Destroyed without StopThread: the destructor stops and joins it.
}

}  // namespace
}  // namespace zopt
