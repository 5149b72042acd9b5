#pragma once
// The main window on a card folder of fixture recordings, with the real worker thread and a card
// volume of the test's own (presence, FAT32, formatting); the test gives the card timer's ticks.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "manager/jobs/second_thread.h"
#include "manager/ui/card_volume_seam.h"
#include "manager/ui/record_list.h"
#include "manager_window_fixture.h"
#include "platform/io_fault.h"
#include "recordings/card_scan.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/output_names.h"
#include "recordings/record_table.h"
#include "support/sample_card.h"

namespace zopt::test {

inline constexpr int kJobTimeoutMs = 60000;

// The card's volume: presence as the file system answers for the folder, with another device
// number or UUID when a test swaps the card; FAT32 and formatting as the test chooses.
class FakeCardVolumes : public platform::CardVolumes {
  public:
    FakeCardVolumes() { SetCardVolumes(this); }
    ~FakeCardVolumes() override { SetCardVolumes(nullptr); }

    platform::CardPresence IsDriveReady(int cardDrive, const std::string& folder) override {
        platform::CardPresence presence = platform::IsDriveReady(cardDrive, folder);
        if (presence.ready && device) presence.device = *device;
        if (presence.ready && uuid) presence.uuid = *uuid;
        return presence;
    }
    bool IsFat32Drive(int, const std::string&) override { return fat32; }
    platform::FormatOutcome FormatDrive(int, const std::string& folder) override {
        formatted.push_back(folder);
        return format;
    }

    std::optional<uint64_t> device;
    std::optional<std::string> uuid;
    bool fat32 = true;
    platform::FormatOutcome format{platform::FormatResult::kFormatted};
    std::vector<std::string> formatted;
};

inline bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

class CardWindowTest : public ManagerWindowTest {
  protected:
    void SetUp() override {
        ManagerWindowTest::SetUp();
        ResetRecordTable();
        card_ = dir_.Join("card");
        out_ = dir_.Join("out");
        ASSERT_EQ(::mkdir(card_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(out_.c_str(), 0755), 0);
        ini_->SetInPath(card_);
        ini_->SetOutPath(out_);
        ini_->SetFileMask("%D_%T");
        ini_->AutoScan = true;
        // The deletion's temporary copies go to the test's own folder.
        worker_ = std::make_unique<TSecondThread>(false, dir_.Path());
        form_ = CreateForms();
        form_->SetWorker(worker_.get());
        // The tests give the ticks themselves.
        Find<QTimer>("TimerCheckDrive")->stop();
        list_ = Find<QTreeWidget>("ListViewRecord");
        status_ = Find<QLabel>("StatusText");
    }
    void TearDown() override {
        DestroyManagerForms();
        worker_.reset();
        ResetRecordTable();
        SetDeletionPhaseObserver(nullptr);
        platform::ResetIoFault();
        ManagerWindowTest::TearDown();
    }

    void WriteCard(uint32_t records) { WriteCard(SampleRecords(records)); }
    // The deletion of the second record of the card as written, stopped at its write-back: the
    // card's files are gone, and the copies in the working folder, listed, hold every record.
    void StopADeletionOfTheSecondRecord() {
        JobControl job;
        ResetRecordTable();
        ASSERT_EQ(ScanRecords(card_, job), ScanResult::kComplete);
        ASSERT_TRUE(SetRecordSelected(1, true));
        ASSERT_EQ(DeleteUpToTheWriteBack(card_, dir_.Path()), DeleteResult::kRebuildFailed);
        ResetRecordTable();
    }
    void WriteCard(const std::vector<SampleRecord>& records) {
        std::string error;
        ASSERT_TRUE(
            WriteSampleCard(card_, records, std::string(ZOPT_BINARY_DIR) + "/test-cache", &error))
            << error;
    }
    void Tick() {
        ASSERT_TRUE(QMetaObject::invokeMethod(form_, "TimerCheckDriveTimer", Qt::DirectConnection));
    }
    bool WaitUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, kJobTimeoutMs);
    }
    QString Status() const { return status_->text(); }
    bool WaitForStatus(const QString& text) {
        return WaitUntil([&] { return Status() == text; });
    }
    // The first two ticks: the card is found on the second, and autoscan lists it.
    void Arrive(uint32_t records) {
        Tick();
        EXPECT_NE(Status(), "Drive is ready") << "the first tick only counts";
        Tick();
        ASSERT_TRUE(WaitForStatus(QString("Records found: %1").arg(records)))
            << Status().toStdString();
    }
    std::vector<int32_t> Rows() const {
        std::vector<int32_t> rows;
        rows.reserve(list_->topLevelItemCount());
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            rows.push_back(RowRecordIndex(list_->topLevelItem(i)));
        return rows;
    }
    void TickRecords(const std::set<int32_t>& records) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list_->topLevelItem(i);
            if (records.count(RowRecordIndex(row))) row->setCheckState(kCheckColumn, Qt::Checked);
        }
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    // Clicks the heading of |column| as a person would.
    void ClickHeading(int column) {
        QHeaderView* header = list_->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // What the message boxes said, in order.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        texts.reserve(dialogs_.boxes.size());
        for (const ShownBox& box : dialogs_.boxes) texts.push_back(box.text.toStdString());
        return texts;
    }
    std::string Mp4Of(uint32_t record) const {
        return MakeMp4Name(ini_->FileMask(), GetRecordTable()[record], 0);
    }

    std::string card_;
    std::string out_;
    FakeCardVolumes volumes_;
    std::unique_ptr<TSecondThread> worker_;
    TSDIAppForm* form_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace zopt::test
