// The record filter dialog driven through its controls: the switches and their edits, the
// digit filter and the exit clamps, OK, Cancel and the close box, and what the record list then
// lists.
#include "manager/ui/form_filtering.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "recordings/record_table.h"
#include "scripted_dialogs.h"
#include "settings/program_settings.h"
#include "support/temp_dir.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Records of the table, by what the tests tell them apart by.
enum : uint32_t {
    // Each value is the record's index in the table and its place in what Listed() returns. A new
    // record goes before kRecordCount and needs its own row in SetUp().
    kShort = 0,      // 1999 ms, Linear
    kTwoSeconds,     // 2000 ms, Linear
    kLoop1,          // Loop 1, 10 s
    kLoop2Wide,      // Loop 2, 720 x 576
    kConverted,      // Loop 1, converted
    kModeFive,       // record mode 5
    kNoFramePeriod,  // Linear, frame period 0
    kRecordCount
};

// The records share one size, one pair of bitrates and one frame period, so a filter result can be
// traced to the flags, the length or the single field that SetUp() changes afterwards. In the
// flags the low bits hold the record mode and 0x80 marks a converted record: 0x81 is a converted
// Loop 1.
RecordInfo Record(uint8_t flags, uint64_t lengthMs) {
    RecordInfo r;
    r.Id = 1;
    r.Date = {5, 3, 9, 0};
    r.Time = {2, 7, 14, 0};
    r.LengthMs = lengthMs;
    r.Width = 640;
    r.Height = 480;
    r.VideoBitrate = 512000;
    r.AudioBitrate = 64000;
    r.FramePeriod = 3600;
    r.Flags = flags;
    return r;
}

// Each test drives the real dialog by the object names of its controls, then checks three places:
// the stored criteria, the settings object behind Ini, and RecordMatches() over a small table. The
// table and Ini are globals, so SetUp() fills them before the dialog is constructed and TearDown()
// destroys the dialog before taking them away.
class FormFilteringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LangResetForTests();
        LangScan();
        LangSelect(0);
        ini_ = std::make_unique<TIni>(dir_.Join("settings.ini"));
        Ini = ini_.get();
        ResetRecordTable();
        RecordInfo* records = GetRecordTable();
        records[kShort] = Record(0, 1999);
        records[kTwoSeconds] = Record(0, 2000);
        records[kLoop1] = Record(1, 10000);
        records[kLoop2Wide] = Record(2, 10000);
        records[kLoop2Wide].Width = 720;
        records[kLoop2Wide].Height = 576;
        records[kConverted] = Record(0x81, 10000);
        records[kModeFive] = Record(5, 10000);
        records[kNoFramePeriod] = Record(0, 10000);
        records[kNoFramePeriod].FramePeriod = 0;
        // The rows are written straight into the table, which does not count them, so the count is
        // set by hand.
        TheRecordTable().Count = kRecordCount;
        form_ = std::make_unique<TFormFiltering>();
    }
    void TearDown() override {
        form_.reset();
        ResetRecordTable();
        Ini = nullptr;
    }

    // The records the list would show now.
    std::vector<uint32_t> Listed() const {
        // Asks the dialog about each index in ascending order, so the expected lists in the tests
        // must be ascending too.
        std::vector<uint32_t> listed;
        for (uint32_t i = 0; i < kRecordCount; ++i)
            if (form_->RecordMatches(i)) listed.push_back(i);
        return listed;
    }
    void Open() {
        form_->show();
        // The clamps on leaving an edit depend on focus events, which need an active window. A
        // failed wait ends this helper but not the test that called it.
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    QCheckBox* Box(const char* name) const {
        auto* box = form_->findChild<QCheckBox*>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }
    QLineEdit* Edit(const char* name) const {
        auto* edit = form_->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    void Click(const char* button) {
        auto* b = form_->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types |text| into an edit as a user would, from its start, then moves the focus away.
    void TypeAndLeave(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Deleting the text of a masked edit leaves its separators, so the caret has to return to
        // the start for the digits to fall into their places: "310201" then fills day, month and
        // year.
        edit->home(false);
        QTest::keyClicks(edit, text);
        // Losing the focus is what makes the edit correct its text. This box serves as the target
        // because moving the focus to it changes no criterion.
        Box("CheckBoxShowConverted")->setFocus();
        QApplication::processEvents();
    }

    test::TempDir dir_;
    std::unique_ptr<TIni> ini_;
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<TFormFiltering> form_;
};

using Records = std::vector<uint32_t>;

TEST_F(FormFilteringTest, TheStoredLengthBoundTakesEffectFromTheFirstShowing) {
    // Before the first showing the length bound of two seconds has no effect yet, so even the
    // record of 1999 ms is listed. Once the dialog has been shown it drops out, whether the dialog
    // was left by Cancel or by OK. The record of exactly 2000 ms stays, so the bound is inclusive.
    EXPECT_EQ(Listed(), (Records{kShort, kTwoSeconds, kLoop1, kLoop2Wide, kConverted, kModeFive,
                                 kNoFramePeriod}));
    for (const char* close : {"ButtonCancel", "ButtonOK"}) {
        Open();
        EXPECT_TRUE(Box("CheckBoxLengthFrom")->isChecked());
        EXPECT_EQ(Edit("MaskEditLengthFrom")->text(), "00:00:02");
        Click(close);
        EXPECT_FALSE(form_->isVisible()) << close;
        EXPECT_EQ(Listed(),
                  (Records{kTwoSeconds, kLoop1, kLoop2Wide, kConverted, kModeFive, kNoFramePeriod}))
            << close;
    }
}

TEST_F(FormFilteringTest, EachBoxEnablesItsOwnEdit) {
    const char* const pairs[][2] = {
        {"CheckBoxDateFrom", "MaskEditDateFrom"},
        {"CheckBoxDateTo", "MaskEditDateTo"},
        {"CheckBoxTimeFrom", "MaskEditTimeFrom"},
        {"CheckBoxTimeTo", "MaskEditTimeTo"},
        {"CheckBoxLengthFrom", "MaskEditLengthFrom"},
        {"CheckBoxLengthTo", "MaskEditLengthTo"},
        {"CheckBoxSizeXFrom", "EditSizeXFrom"},
        {"CheckBoxSizeXTo", "EditSizeXTo"},
        {"CheckBoxSizeYFrom", "EditSizeYFrom"},
        {"CheckBoxSizeYTo", "EditSizeYTo"},
        {"CheckBoxVideoBitrateFrom", "EditVideoBitrateFrom"},
        {"CheckBoxVideoBitrateTo", "EditVideoBitrateTo"},
        {"CheckBoxAudioBitrateFrom", "EditAudioBitrateFrom"},
        {"CheckBoxAudioBitrateTo", "EditAudioBitrateTo"},
        {"CheckBoxFPSFrom", "EditFPSFrom"},
        {"CheckBoxFPSTo", "EditFPSTo"},
    };
    Open();
    for (const auto& [box_name, edit_name] : pairs) {
        QCheckBox* box = Box(box_name);
        // The boxes do not all start alike: the lower length bound is ticked from the start. The
        // test therefore compares with the state it found instead of expecting an unticked box.
        const bool was = box->isChecked();
        EXPECT_EQ(Edit(edit_name)->isEnabled(), was) << edit_name;
        // The click goes to the left edge, where the tick mark is drawn; the centre of a wide box
        // may lie beyond its caption and not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(box->isChecked(), !was) << box_name;
        // Every other edit keeps its state.
        for (const auto& [other_box, other_edit] : pairs)
            EXPECT_EQ(Edit(other_edit)->isEnabled(), Box(other_box)->isChecked())
                << "after " << box_name << ": " << other_edit;
    }
}

TEST_F(FormFilteringTest, LeavingAnEditBringsItsTextIntoTheCalendarOrTheClock) {
    struct Case {
        const char* box;
        const char* edit;
        const char* typed;
        const char* shown;
    };
    // Each part is limited by itself, the day by its month and year: 31 February becomes the 28th
    // in 01 and the 29th in 00, a leap year. Day 00 rises to 01 and month 13 falls to 12. A time
    // of day stops at 23 hours, but a length may have up to 99, so 25:00:00 stands as a length
    // while 25:61:99 as a time becomes 23:59:59.
    const Case cases[] = {
        {"CheckBoxDateFrom", "MaskEditDateFrom", "310201", "28.02.01"},
        {"CheckBoxDateFrom", "MaskEditDateFrom", "310200", "29.02.00"},
        {"CheckBoxDateTo", "MaskEditDateTo", "001305", "01.12.05"},
        {"CheckBoxTimeFrom", "MaskEditTimeFrom", "256199", "23:59:59"},
        {"CheckBoxTimeTo", "MaskEditTimeTo", "070809", "07:08:09"},
        {"CheckBoxLengthTo", "MaskEditLengthTo", "997575", "99:59:59"},
        {"CheckBoxLengthFrom", "MaskEditLengthFrom", "250000", "25:00:00"},
    };
    Open();
    for (const Case& c : cases) {
        // An edit whose box is not ticked is disabled and takes neither focus nor keys.
        Box(c.box)->setChecked(true);
        TypeAndLeave(Edit(c.edit), QString::fromLatin1(c.typed));
        EXPECT_EQ(Edit(c.edit)->text(), c.shown) << c.edit << " typed " << c.typed;
    }
}

TEST_F(FormFilteringTest, NumberEditsKeepDigitsAndAtMostThreeTypedOnes) {
    Open();
    Box("CheckBoxSizeXFrom")->setChecked(true);
    QLineEdit* width = Edit("EditSizeXFrom");
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Delete);
    QTest::keyClicks(width, "1a2");
    EXPECT_EQ(width->text(), "12");
    // The minus and the blank are dropped, the 3 completes "123" and the 4 finds no room.
    QTest::keyClicks(width, "-3 4");
    EXPECT_EQ(width->text(), "123") << "a fourth digit is refused";

    // The program's 1024 is shown whole and can be shortened.
    Box("CheckBoxVideoBitrateTo")->setChecked(true);
    QLineEdit* video = Edit("EditVideoBitrateTo");
    EXPECT_EQ(video->text(), "1024");
    video->end(false);
    // The limit of three digits applies to typing, not to text set by the program, so a longer
    // number must still accept a deletion.
    QTest::keyClick(video, Qt::Key_Backspace);
    EXPECT_EQ(video->text(), "102");
}

TEST_F(FormFilteringTest, OkStoresTheCriteriaAndTheListFollowsThem) {
    Open();
    Box("CheckBoxSizeXFrom")->setChecked(true);
    TypeAndLeave(Edit("EditSizeXFrom"), "700");
    Box("CheckBoxLinear")->setChecked(false);
    Box("CheckBoxShowConverted")->setChecked(false);
    Click("ButtonOK");
    EXPECT_FALSE(form_->isVisible());
    const FilterCriteria& stored = form_->Criteria();
    EXPECT_TRUE(stored.Ranges[kFilterSizeX].From.On);
    EXPECT_EQ(stored.Ranges[kFilterSizeX].From.Limit, 700);
    EXPECT_FALSE(stored.LinearOn);
    // This switch is kept in the settings and not in the criteria, so it is checked there.
    EXPECT_FALSE(Ini->ShowConverted);
    // The width decides this list: 720 passes the bound of 700 and the other records are 640 wide.
    // The two unticked boxes are therefore checked through the stored values above.
    EXPECT_EQ(Listed(), (Records{kLoop2Wide}));
}

TEST_F(FormFilteringTest, AllModeBoxesOffHideModesZeroToTwoOnly) {
    Open();
    for (const char* box : {"CheckBoxLinear", "CheckBoxLoop1", "CheckBoxLoop2"})
        Box(box)->setChecked(false);
    Click("ButtonOK");
    // Mode 5 has no box of its own, so no box can hide it. The converted record goes with Loop 1,
    // since its mode is read without the 0x80 mark.
    EXPECT_EQ(Listed(), (Records{kModeFive}));
}

TEST_F(FormFilteringTest, FrameRateBoundsOnAFramePeriodOfZero) {
    Open();
    Box("CheckBoxFPSFrom")->setChecked(true);
    TypeAndLeave(Edit("EditFPSFrom"), "1");
    Click("ButtonOK");
    const Records listed = Listed();
    // A frame period of zero gives no usable rate, so the record fails even the lowest bound of 1,
    // while Loop 1 with its period of 3600 passes.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), kNoFramePeriod), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), kLoop1), 1);
    Open();
    Box("CheckBoxFPSFrom")->setChecked(false);
    Click("ButtonOK");
    // With the bound off the zero period no longer matters and the record is listed again.
    EXPECT_TRUE(form_->RecordMatches(kNoFramePeriod));
}

TEST_F(FormFilteringTest, OkWithAnEmptyNumberStoresNothingAndStaysOnThatField) {
    Open();
    // A copy, not a reference: it has to keep the old limit for the comparison after the refused
    // OK.
    const FilterCriteria before = form_->Criteria();
    // These two changes are valid in themselves. They are made so that the checks below can show
    // that a refused OK stores none of the changes, not just the faulty number.
    Box("CheckBoxDateFrom")->setChecked(true);
    Box("CheckBoxShowConverted")->setChecked(false);
    Box("CheckBoxVideoBitrateFrom")->setChecked(true);
    TypeAndLeave(Edit("EditVideoBitrateFrom"), "");
    // A disabled edit left empty is caught as well.
    Box("CheckBoxVideoBitrateFrom")->setChecked(false);
    Click("ButtonOK");

    // One message in all: leaving the edit empty said nothing, and the click on OK brought the
    // box.
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, "'' is not a valid integer value");
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbError);
    EXPECT_EQ(dialogs_.boxes[0].title, "Record filters");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(Box("CheckBoxVideoBitrateFrom")->isChecked()) << "the user's box was ticked";
    // A disabled edit cannot hold the focus, so OK enables it to let the user correct the number,
    // but leaves the box unticked as the user had it.
    EXPECT_TRUE(Edit("EditVideoBitrateFrom")->isEnabled());
    EXPECT_TRUE(Edit("EditVideoBitrateFrom")->hasFocus());
    EXPECT_FALSE(form_->Criteria().Ranges[kFilterDate].From.On) << "a switch was stored";
    EXPECT_EQ(form_->Criteria().Ranges[kFilterVideoBitrate].From.Limit,
              before.Ranges[kFilterVideoBitrate].From.Limit);
    EXPECT_TRUE(Ini->ShowConverted);

    TypeAndLeave(Edit("EditVideoBitrateFrom"), "256");
    Click("ButtonOK");
    EXPECT_FALSE(form_->isVisible());
    // The limit is stored although its switch is off, so a number typed under an unticked box is
    // kept without filtering.
    EXPECT_EQ(form_->Criteria().Ranges[kFilterVideoBitrate].From.Limit, 256);
    EXPECT_FALSE(form_->Criteria().Ranges[kFilterVideoBitrate].From.On);
    EXPECT_TRUE(form_->Criteria().Ranges[kFilterDate].From.On);
    EXPECT_FALSE(Ini->ShowConverted);
    Open();
    EXPECT_FALSE(Box("CheckBoxVideoBitrateFrom")->isChecked());
    // Showing the dialog again brings the edit back in line with its box, which ends the exception
    // made for the correction.
    EXPECT_FALSE(Edit("EditVideoBitrateFrom")->isEnabled());
}

TEST_F(FormFilteringTest, EnterStoresWhatAClickOnOkStores) {
    struct Case {
        const char* box;
        const char* edit;
        const char* typed;
        const char* shown;
        FilterCriterion criterion;
        int32_t stored;
    };
    const Case cases[] = {
        {"CheckBoxTimeFrom", "MaskEditTimeFrom", "256199", "23:59:59", kFilterTime,
         PackTime(23, 59, 59)},
        {"CheckBoxDateTo", "MaskEditDateTo", "310201", "28.02.01", kFilterDate, PackDate(28, 2, 1)},
        {"CheckBoxLengthTo", "MaskEditLengthTo", "997575", "99:59:59", kFilterLength,
         PackTime(99, 59, 59)},
        {"CheckBoxSizeYTo", "EditSizeYTo", "480", "480", kFilterSizeY, 480},
    };
    // The keys are sent here without TypeAndLeave(), which would move the focus away and correct
    // the text too early. With Enter the focus is still in the edit, so OK itself has to bring
    // 25:61:99 to 23:59:59 before storing it.
    for (const bool click : {false, true}) {
        for (const Case& c : cases) {
            const char* how = click ? "click" : "Enter";
            Open();
            Box(c.box)->setChecked(true);
            QLineEdit* edit = Edit(c.edit);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            edit->home(false);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            if (click) {
                Click("ButtonOK");
            } else {
                QTest::keyClick(edit, Qt::Key_Return);
            }
            EXPECT_FALSE(form_->isVisible()) << how << " " << c.edit;
            const FilterRange& range = form_->Criteria().Ranges[c.criterion];
            // The end of the box's name tells which bound the case is about: CheckBoxTimeFrom
            // checks From, CheckBoxDateTo checks To.
            const FilterBound& bound = QByteArray(c.box).endsWith("From") ? range.From : range.To;
            EXPECT_TRUE(bound.On) << how << " " << c.edit;
            EXPECT_EQ(bound.Limit, c.stored) << how << " " << c.edit;
            Open();
            EXPECT_EQ(Edit(c.edit)->text(), c.shown) << how << " " << c.edit;
            Click("ButtonCancel");
        }
    }
}

TEST_F(FormFilteringTest, UntickingOnlyLoop2KeepsLoop1) {
    Open();
    Box("CheckBoxLoop2")->setChecked(false);
    Click("ButtonOK");
    EXPECT_FALSE(form_->Criteria().Loop2On);
    EXPECT_TRUE(form_->Criteria().Loop1On);
    EXPECT_TRUE(form_->Criteria().LinearOn);
    // The record of 1999 ms is missing because of the length bound, not because of the mode boxes.
    EXPECT_EQ(Listed(), (Records{kTwoSeconds, kLoop1, kConverted, kModeFive, kNoFramePeriod}));
    Open();
    EXPECT_FALSE(Box("CheckBoxLoop2")->isChecked());
    EXPECT_TRUE(Box("CheckBoxLoop1")->isChecked());
    EXPECT_TRUE(Box("CheckBoxLinear")->isChecked());
}

TEST_F(FormFilteringTest, OvertypingOneSelectedDigitOfAFullNumber) {
    struct Case {
        const char* box;
        const char* edit;
        int selectFrom;  // the digit selected
        const char* typed;
        const char* shown;
    };
    // A selected digit makes room for the typed one, so 1024 can become 1020 or 2024 although it
    // is already over the typing limit. A refused character still removes the selection: "x" over
    // the 1 of 128 leaves "28".
    const Case cases[] = {
        {"CheckBoxVideoBitrateTo", "EditVideoBitrateTo", 3, "0", "1020"},
        {"CheckBoxVideoBitrateTo", "EditVideoBitrateTo", 0, "2", "2024"},
        {"CheckBoxSizeXTo", "EditSizeXTo", 2, "5", "725"},
        {"CheckBoxAudioBitrateTo", "EditAudioBitrateTo", 0, "x", "28"},
    };
    for (const Case& c : cases) {
        Open();
        Box(c.box)->setChecked(true);
        QLineEdit* edit = Edit(c.edit);
        edit->setFocus();
        edit->setSelection(c.selectFrom, 1);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.shown) << c.edit << " at " << c.selectFrom;
        // Cancel restores the number, which the next case relies on: the second one starts from
        // 1024 again and not from 1020.
        Click("ButtonCancel");
    }
}

TEST_F(FormFilteringTest, CancelPutsBoxesAndTextsBack) {
    Open();
    // Showing and confirming once puts the length bound into effect, so the list taken here can be
    // compared with the one after Cancel.
    Click("ButtonOK");
    const Records listed = Listed();
    Open();
    Box("CheckBoxLengthFrom")->setChecked(false);
    Box("CheckBoxDateTo")->setChecked(true);
    TypeAndLeave(Edit("MaskEditDateTo"), "010101");
    Box("CheckBoxLoop2")->setChecked(false);
    Box("CheckBoxShowConverted")->setChecked(false);
    Click("ButtonCancel");
    EXPECT_TRUE(Box("CheckBoxLengthFrom")->isChecked());
    EXPECT_FALSE(Box("CheckBoxDateTo")->isChecked());
    EXPECT_FALSE(Edit("MaskEditDateTo")->isEnabled());
    EXPECT_EQ(Edit("MaskEditDateTo")->text(), "31.12.99");
    EXPECT_TRUE(Box("CheckBoxLoop2")->isChecked());
    EXPECT_TRUE(Box("CheckBoxShowConverted")->isChecked());
    EXPECT_TRUE(Ini->ShowConverted);
    EXPECT_EQ(Listed(), listed);
}

TEST_F(FormFilteringTest, TheCloseBoxKeepsTheBoxesButCommitsNothing) {
    Open();
    Box("CheckBoxLinear")->setChecked(false);
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(form_->Criteria().LinearOn);
    // The list follows the boxes as they were left, not the stored criteria: Linear is still on in
    // Criteria(), yet the linear records are gone. Showing the dialog again sets the boxes from
    // the criteria and ends the difference.
    EXPECT_EQ(Listed(), (Records{kLoop1, kLoop2Wide, kConverted, kModeFive}));
    Open();
    EXPECT_TRUE(Box("CheckBoxLinear")->isChecked());
}

TEST_F(FormFilteringTest, ShowConvertedOutlivesTheRunTheOtherCriteriaDoNot) {
    Open();
    Box("CheckBoxShowConverted")->setChecked(false);
    Box("CheckBoxLoop1")->setChecked(false);
    Click("ButtonOK");
    ASSERT_TRUE(Ini->Save());
    // The dialog goes before the settings object is replaced, and the new one is built only after
    // Ini points to the settings read back from the file, as at a new start of the program.
    form_.reset();
    ini_ = std::make_unique<TIni>(dir_.Join("settings.ini"));
    Ini = ini_.get();
    form_ = std::make_unique<TFormFiltering>();
    EXPECT_FALSE(Ini->ShowConverted);
    EXPECT_TRUE(form_->Criteria().Loop1On);
    // Holds before any showing, unlike the length bound. The Loop 1 record below is still listed,
    // so it is the converted mark that hides this one and not its mode.
    EXPECT_FALSE(form_->RecordMatches(kConverted));
    EXPECT_TRUE(form_->RecordMatches(kLoop1));
}

TEST_F(FormFilteringTest, AnEmptyNumberIsToldInTheCurrentLanguage) {
    // A language file words the message its own way, the number's text where it wants it.
    test::TempDir languages;
    test::WriteFile(languages.Join("de.lng"), "[LANGUAGE]\r\nNAME=Deutsch\r\n[STRINGS]\r\nSTR" +
                                                  std::to_string(Text::kIsNotAValidIntegerValue) +
                                                  "=Keine ganze Zahl: \"%1\"\r\n");
    struct Case {
        const char* folder;
        int32_t language;
        const char* want;
    };
    // Without a language file, index 0 is English and 1 is Russian; with de.lng in the scanned
    // folder, index 0 is the German of that file. The number is empty, so nothing stands between
    // the quotation marks in any of the three messages.
    const Case cases[] = {
        {nullptr, 1, "«» не является допустимым целым числом"},
        {nullptr, 0, "'' is not a valid integer value"},
        {"de", 0, "Keine ganze Zahl: \"\""},
    };
    for (const Case& c : cases) {
        LangResetForTests();
        LangScan(c.folder != nullptr ? languages.Path() : dir_.Path());
        LangSelect(c.language);
        // The scripted dialogs collect their boxes across cases, so the list is emptied for the
        // count below to mean this case alone.
        dialogs_.boxes.clear();
        Open();
        Box("CheckBoxFPSTo")->setChecked(true);
        TypeAndLeave(Edit("EditFPSTo"), "");
        Click("ButtonOK");
        ASSERT_EQ(dialogs_.boxes.size(), 1u) << c.want;
        EXPECT_EQ(dialogs_.boxes[0].text.toStdString(), c.want);
        EXPECT_EQ(dialogs_.boxes[0].title.toStdString(), LangText(Text::kRecordFilters));
        // The refused OK has left the dialog open; it is hidden so that the next case can show it
        // afresh in another language.
        form_->hide();
    }
}

TEST_F(FormFilteringTest, CaptionsInTheCurrentLanguage) {
    Open();
    EXPECT_EQ(form_->windowTitle(), "Record filters");
    EXPECT_EQ(Box("CheckBoxSizeYTo")->text(), "To");
    EXPECT_EQ(Box("CheckBoxLoop2")->text(), "Loop 2");
    // The captions are set when the dialog is shown, so it is hidden before the language changes
    // and then opened again.
    form_->hide();
    LangSelect(1);
    Open();
    EXPECT_EQ(form_->windowTitle().toStdString(), LangText(11));
    EXPECT_EQ(Box("CheckBoxShowConverted")->text().toStdString(), LangText(233));
}

}  // namespace
}  // namespace zopt
