// A named pipe where a data file or an output file belongs: a blocking open() would wait for a
// program at the pipe's other end that never comes, and the scan, the conversion or the deletion
// would hang. Each job runs in a child with a deadline, so that a hang fails the case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_test_card.h"
#include "recordings/output_names.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "support/card_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

constexpr int kDeadlineSeconds = 20;

bool IsPipe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void MakePipe(const std::string& path) {
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

class NamedPipeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        ini_ = std::make_unique<TIni>(settings_.Join("settings.ini"));
        ini_->SetOutPath(out_.Path() + "/");
        ini_->SetFileMask("%D_%T");
        Ini = ini_.get();
    }
    void TearDown() override { Ini = nullptr; }

    // Two records with GPS over three data files of two blocks each.
    void WriteCard() {
        test::CardBuilder card(2);
        test::RecordSpec a;
        a.id = 1;
        a.blocks = 3;
        a.gps = true;
        test::RecordSpec b = a;
        b.id = 2;
        b.base.hours = 1;
        card.AddRecord(a).AddRecord(b);
        ASSERT_TRUE(card.Write(card_.Path()));
    }
    void Scan() {
        JobControl job;
        ASSERT_EQ(ScanRecords(card_.Path(), job), ScanResult::kComplete);
        ASSERT_EQ(GetRecordCount(), 2u);
    }
    // Converts record 0 in a child: 1 for success, 0 for failure, 2 + the error's operation when
    // an error was told with the pipe's path as "not a regular file".
    int ConvertFirstInChild(const std::string& pipe) {
        SetRecordSelected(0, true);
        return test::RunInChildWithin(kDeadlineSeconds, [&] {
            JobControl job;
            platform::IoError error;
            bool ok = ConvertRecords(card_.Path() + "/", ConvertOptionsOf(*ini_), job, &error);
            bool told = error.path == pipe && error.code == platform::kErrorNotRegularFile;
            return (ok ? 1 : 0) | (told ? 2 : 0);
        });
    }

    test::TempDir card_, out_, settings_;
    std::unique_ptr<TIni> ini_;
};

// A pipe ends the set of data files as a folder does.
TEST_F(NamedPipeTest, ScanEndsTheSetAtAPipe) {
    WriteCard();
    MakePipe(DataFileName(card_.Path(), 1));
    int files = test::RunInChildWithin(kDeadlineSeconds, [&] {
        JobControl job;
        if (ScanRecords(card_.Path(), job) != ScanResult::kComplete) return 100;
        return static_cast<int>(GetDataFileCount());
    });
    EXPECT_EQ(files, 1);
}

// A pipe under a part's MP4 or GPX name is a taken name like any other: the conversion neither
// waits on it nor writes to it, and the part takes the next name, both its files.
TEST_F(NamedPipeTest, ConversionPassesAPipeUnderAnOutputNameAndTakesTheNextName) {
    for (const char* extension : {".mp4", ".gpx"}) {
        SCOPED_TRACE(extension);
        ResetRecordTable();
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        WriteCard();
        Scan();
        const std::string stem =
            MakeOutputStem(Ini->OutPath(), Ini->FileMask(), GetRecordTable()[0], 0);
        const std::string pipe = stem + extension;
        MakePipe(pipe);
        SetRecordSelected(0, true);
        const int told = test::RunInChildWithin(kDeadlineSeconds, [&] {
            JobControl job;
            ConvertOutcome outcome;
            const bool ok =
                ConvertRecords(card_.Path() + "/", ConvertOptionsOf(*ini_), job, &outcome);
            const bool renamed = outcome.renamedParts == std::vector<std::string>{stem + "_1.mp4"};
            const bool files = test::FileThere(stem + "_1.mp4") && test::FileThere(stem + "_1.gpx");
            return (ok ? 1 : 0) | (renamed ? 2 : 0) | (files ? 4 : 0);
        });
        EXPECT_EQ(told, 1 | 2 | 4) << "succeeded under the next name, and told it";
        EXPECT_TRUE(IsPipe(pipe));
    }
}

TEST_F(NamedPipeTest, ConversionFailsWhenADataFileBecameAPipe) {
    WriteCard();
    Scan();
    MakePipe(DataFileName(card_.Path(), 1));
    EXPECT_EQ(ConvertFirstInChild(DataFileName(card_.Path(), 1)), 0 | 2);
}

// The set now ends before the pipe, and a data file lies behind it: refused untouched.
TEST_F(NamedPipeTest, DeletionRefusesACardWithAPipeInItsSet) {
    WriteCard();
    Scan();
    SetRecordSelected(0, true);
    MakePipe(DataFileName(card_.Path(), 1));
    test::TempDir temp;
    int result = test::RunInChildWithin(kDeadlineSeconds, [&] {
        JobControl job;
        return static_cast<int>(DeleteRecords(card_.Path(), temp.Path(), job));
    });
    EXPECT_EQ(result, static_cast<int>(DeleteResult::kFilesBehindGap));
    EXPECT_TRUE(IsPipe(DataFileName(card_.Path(), 1)));
    EXPECT_TRUE(test::FileThere(DataFileName(card_.Path(), 2)));
}

}  // namespace
}  // namespace zopt
