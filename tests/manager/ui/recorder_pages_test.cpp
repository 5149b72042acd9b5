// The recorder settings pages: fills that change nothing, each control changing only its own
// items, the parsing of the edits through the window, and the pages' edge cases.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>
#include <functional>
#include <map>
#include <set>

#include "manager/ui/settings_binding.h"
#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_names.h"
#include "recorder_config/settings_input.h"
#include "recorder_pages_fixture.h"

namespace zopt {
namespace {

// Selects and deletes the old text and then sends single keys, so masks, length limits and filters
// act as they do for a user. The value is not stored yet: that takes Enter or the loss of the
// focus.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Enter commits the edit by moving the focus on.
void Enter(QWidget* control) {
    QTest::keyClick(control, Qt::Key_Return);
}

void SetItem(int item, std::int32_t v) {
    CfgSetItem(item, v);
}

// Configurations the pages are filled from.
struct Config {
    const char* name;
    // Gets the pages as well as the store because the pages keep a video source of their own,
    // which a configuration has to set along with kVsource.
    std::function<void(RecorderSetupPages*)> apply;
};

std::vector<Config> Configs() {
    std::vector<Config> configs = {
        {"defaults", [](RecorderSetupPages*) {}},
        {"every active parameter off its default",
         [](RecorderSetupPages* pages) {
             for (int i = 0; i < kCfgParamCount; ++i) {
                 if (!CfgParamActive(i, true)) continue;
                 const std::int32_t d = CfgParamDefault(i);
                 // Takes the minimum, or the maximum where the minimum is the default: a parameter
                 // of range 0..5 with default 3 becomes 0, with default 0 becomes 5.
                 CfgSetParam(i, d != CfgParamMin(i) ? CfgParamMin(i) : CfgParamMax(i));
             }
             CfgSetText(0, std::string(47, 'x'));
             CfgParamsToItems();
             pages->SetVideoSource(CfgGetItem(Item::kVsource));
         }},
        {"voice activation on, AGC off (a card's file)",
         [](RecorderSetupPages*) {
             // The interlock of the two check boxes does not let clicks leave voice activation on
             // without AGC, but a parsed file can hold that pair. A fill has to show it as it is,
             // without a question and without correcting it.
             CfgParseLine("AUDIO_AGC = 0");
             CfgParseLine("AUTO_START_MODE = 3");
             CfgParamsToItems();
         }},
    };
    for (int s = 0; s < kVideoSourceCount; ++s) {
        for (int z = 0; z < kFrameSizeCount; ++z) {
            configs.push_back({"source and frame size", [s, z](RecorderSetupPages* pages) {
                                   SetItem(Item::kVsource, s);
                                   SetItem(FrameSizeItem(s), z);
                                   pages->SetVideoSource(s);
                               }});
        }
    }
    return configs;
}

TEST_F(RecorderSetupPagesTest, FillingAPageChangesNothingAndAsksNothing) {
    for (const Config& config : Configs()) {
        for (int page = 0; page < kRecorderPageCount; ++page) {
            CfgResetDefaults();
            pages_->SetVideoSource(0);
            config.apply(pages_);
            const CfgSnapshot before = CfgSnapshot::Take();
            Show(page);
            EXPECT_EQ(CfgSnapshot::Take(), before) << config.name << ", page " << page;
            // The second fill starts from controls already bound and filled, where a stray change
            // signal would be written back to the store.
            pages_->FillActivePage();
            EXPECT_EQ(CfgSnapshot::Take(), before) << config.name << ", page " << page << " again";
            EXPECT_TRUE(asked_.empty()) << config.name << ", page " << page;
        }
    }
}

// The items a control may change: its own, and those its item's rule corrects.
std::set<int> MayChange(int item) {
    std::set<int> items{item};
    if (item >= Item::kCropWidthVsL && item <= Item::kStringCoord1NtscC) {
        // Each crop family is one block of sources times sizes items, so the remainder is the
        // place within the block, and f + k names the same source and size in every family listed.
        // With blocks of N items, the item at offset N + 2 gives k = 2. A rule may thus correct a
        // width together with its offset, but not those of another source or size.
        const int k =
            (item - Item::kCropWidthVsL) % (int{kVideoSourceCount} * int{kFrameSizeCount});
        for (CropFamily f :
             {CropFamily::kWidth, CropFamily::kHeight, CropFamily::kOffsetX, CropFamily::kOffsetY,
              CropFamily::kFrameWidth, CropFamily::kFrameHeight, CropFamily::kTextRow0,
              CropFamily::kTextRow1}) {
            items.insert(static_cast<int>(f) + k);
        }
    }
    for (int a = 0; a < kMdAreaCount; ++a) {
        for (int r = 0; r < kMdRectCount; ++r) {
            // A rectangle's four fields are consecutive items from kX on, so an item anywhere in
            // x..x + 3 admits the other three.
            const int x = RectItem(a, r, RectField::kX);
            if (item >= x && item <= x + 3) {
                for (int f = 0; f < 4; ++f) items.insert(x + f);
            }
        }
    }
    return items;
}

// Walks the real controls of each page instead of a list of names: the Tag property marks those
// bound to a setting, and the widget class decides how one is driven. Snapshots around the action
// must differ, and only in the items allowed for that control. Changes stay in the store until the
// next page, so later controls work on top of earlier ones.
TEST_F(RecorderSetupPagesTest, EachControlChangesOnlyItsOwnItems) {
    int tried = 0;
    for (int page = 0; page < kRecorderPageCount; ++page) {
        CfgResetDefaults();
        pages_->SetVideoSource(0);
        Show(page);
        for (QWidget* control : tabs_->widget(page)->findChildren<QWidget*>()) {
            const QVariant tagProperty = control->property("Tag");
            if (!tagProperty.isValid() || !control->isEnabled()) continue;
            const std::string name = control->objectName().toStdString();
            const int tag = tagProperty.toInt();
            const CfgSnapshot before = CfgSnapshot::Take();
            std::set<int> may;
            if (auto* box = qobject_cast<QComboBox*>(control)) {
                may = MayChange(tag);
                QTest::keyClick(box,
                                box->currentIndex() + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                // A check box's tag holds both an item and a bit, so ItemOfTag takes the item out;
                // the raw tag is no item number to hand to MayChange.
                may = {ItemOfTag(tag)};
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
            } else if (auto* bar = qobject_cast<QSlider*>(control)) {
                may = MayChange(tag);
                bar->setFocus();
                QTest::keyClick(bar, bar->value() < bar->maximum() ? Qt::Key_Right : Qt::Key_Left);
                tabs_->setFocus();
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                // These tags are the number of the text, 0 or 1, not an item. The texts lie
                // outside the items, so here no item may change and the typed letter has to turn
                // up at the end of the stored text.
                if (name == "EditText1" || name == "EditText2") {
                    edit->setFocus();
                    edit->end(false);
                    QTest::keyClicks(edit, "Q");
                    Enter(edit);
                    EXPECT_EQ(ChangedItems(before, CfgSnapshot::Take()), std::vector<int>{})
                        << name;
                    EXPECT_EQ(std::string(CfgGetOsdText(tag)).back(), 'Q') << name;
                    ++tried;
                    continue;
                }
                if (name.rfind("MaskEdit", 0) == 0) {
                    may = {tag, tag + 1, tag + 2};
                    // Only digits are typed and the mask supplies the separators: 150310 reads
                    // 15.03.10 and 013007 reads 01:30:07. One edit spans three consecutive items,
                    // starting at its tag.
                    TypeInto(edit, name == "MaskEditTimerDate" ? "150310" : "013007");
                } else {
                    may = MayChange(tag);
                    const int v = CfgGetItem(tag);
                    // Types a number that differs from the stored one: 16 below it, or 16 above
                    // where that would pass the minimum. With a value of 0 and a minimum of 0 it
                    // types 16.
                    TypeInto(edit, QString::number(v - 16 >= CfgItemMin(tag) ? v - 16 : v + 16));
                }
                Enter(edit);
            } else {
                continue;
            }
            ++tried;
            const std::vector<int> changed = ChangedItems(before, CfgSnapshot::Take());
            EXPECT_FALSE(changed.empty()) << name << " changed nothing";
            for (int item : changed)
                EXPECT_TRUE(may.count(item) > 0) << name << " changed item " << item;
            EXPECT_TRUE(asked_.empty()) << name;
        }
    }
    // Every kind of bound control on the seven pages was tried.
    EXPECT_GT(tried, 60);
}

TEST_F(RecorderSetupPagesTest, NumberEditsClampAndShowTheStoredValue) {
    Show(kPageAutostart);
    QLineEdit* x = pages_->EditMDROIX;  // 0..100, holding 40
    struct Case {
        const char* typed;
        std::int32_t stored;
    };
    // 150 is cut to 100 and -5 raised to 0, an empty edit counts as 0, and letters after the
    // digits do not count, so 12abc gives 12.
    const Case cases[] = {{"150", 100}, {"", 0}, {"12abc", 12}, {"-5", 0}, {"1x", 1}};
    for (const Case& c : cases) {
        // 40 is none of the expected results, so an edit that failed to commit shows up as 40 and
        // not as a pass.
        SetItem(RectItem(0, 0, RectField::kX), 40);
        Show(kPageAutostart);
        TypeInto(x, c.typed);
        Enter(x);
        EXPECT_EQ(CfgGetItem(RectItem(0, 0, RectField::kX)), c.stored) << c.typed;
        EXPECT_EQ(x->text().toStdString(), std::to_string(c.stored)) << c.typed;
    }
    // A program text longer than the typing limit is shown whole.
    Show(kPageTime);
    TypeInto(pages_->EditRTCCorr, "-100");
    // The edit takes three typed characters: the last 0 of -100 is refused, and what remains, -10,
    // is what gets stored.
    EXPECT_EQ(pages_->EditRTCCorr->text(), "-10");
    Enter(pages_->EditRTCCorr);
    EXPECT_EQ(CfgGetItem(Item::kRtcCorr), -10);
}

TEST_F(RecorderSetupPagesTest, TimeAndDateEditsKeepTheirFields) {
    Show(kPageRecord);
    // Each field is limited by itself with no carry: 25, 61 and 61 become 23, 59 and 59.
    TypeInto(pages_->MaskEditTimerTime, "256161");
    Enter(pages_->MaskEditTimerTime);
    EXPECT_EQ(pages_->MaskEditTimerTime->text(), "23:59:59");
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kStartHour)), 23);
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kStartSecond)), 59);
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The day is limited by the month and the year: 31 February becomes 28 in 09, while 29 stands
    // in 08 and also in 00, which counts as the leap year 2000. In 001309 day 0 rises to 1 and
    // month 13 falls to 12.
    const Case cases[] = {{"310209", "28.02.09"},
                          {"290208", "29.02.08"},
                          {"290200", "29.02.00"},
                          {"001309", "01.12.09"},
                          {"310410", "30.04.10"}};
    for (const Case& c : cases) {
        TypeInto(pages_->MaskEditTimerDate, c.typed);
        Enter(pages_->MaskEditTimerDate);
        EXPECT_EQ(pages_->MaskEditTimerDate->text().toStdString(), c.shown) << c.typed;
    }
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kDay)), 30);
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kMonth)), 4);
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kYear)), 10);
}

TEST_F(RecorderSetupPagesTest, CheckBoxEditsItsOneBit) {
    // 0x7F is every bit but 7, the one behind the enable box, so the first click gives 0xFF.
    // Weekday box 2 then clears bit 2: 0xFF - 0x04 = 0xFB. Another bit lost on the way would show
    // in either value.
    SetItem(TimerItem(0, TimerField::kSwitches), 0x7F);
    Show(kPageRecord);
    EXPECT_FALSE(pages_->CheckBoxTimerEnable->isChecked());
    QTest::mouseClick(pages_->CheckBoxTimerEnable, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kSwitches)), 0xFF);
    QTest::mouseClick(pages_->CheckBoxWeekday[2], Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(TimerItem(0, TimerField::kSwitches)), 0xFB);
}

// Voice activation needs AGC, so a click that would leave it on without AGC asks first. Yes
// changes both settings; the other answer leaves both as they were, and the clicked box, which Qt
// has already toggled, has to return to the stored state.
TEST_F(RecorderSetupPagesTest, AgcAndVoiceActivationInterlock) {
    struct Case {
        const char* what;
        bool startAgc, startVas;
        bool clickAgc;  // else the voice-activation box
        int answer;
        const char* question;  // empty: none
        bool agc, vas;
    };
    const Case cases[] = {
        {"AGC off while VAS on, No", true, true, true, 0,
         "Voice activation will be turned off, continue?", true, true},
        {"AGC off while VAS on, Yes", true, true, true, kIdYes,
         "Voice activation will be turned off, continue?", false, false},
        {"VAS on while AGC off, No", false, false, false, 0,
         "AGC must be switched-on for voice activation, continue?", false, false},
        {"VAS on while AGC off, Yes", false, false, false, kIdYes,
         "AGC must be switched-on for voice activation, continue?", true, true},
        {"AGC off, VAS off", true, false, true, 0, "", false, false},
        {"VAS off", true, true, false, 0, "", true, false},
        {"AGC on", false, false, true, 0, "", true, false},
    };
    for (const Case& c : cases) {
        // The interlock is tried with each of the two pages in front, and both boxes are checked
        // afterwards, since they must agree with the store even when one lies on a page that is
        // not shown.
        for (int page : {kPageAutostart, kPageAudio}) {
            asked_.clear();
            answer_ = c.answer;
            SetItem(Item::kAudioAgc, c.startAgc ? 1 : 0);
            SetItem(Item::kAutoStartMode, c.startVas ? 2 : 0);
            Show(page);
            QCheckBox* box = c.clickAgc ? pages_->CheckBoxAudioAGC : pages_->CheckBoxVASOn;
            // The box of the other page is bound too; a click reaches it as the user's.
            box->click();
            const std::vector<std::string> want =
                *c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{};
            EXPECT_EQ(asked_, want) << c.what;
            EXPECT_EQ(CfgGetItem(Item::kAudioAgc) & 1, c.agc ? 1 : 0) << c.what;
            EXPECT_EQ(BitOf(CfgGetItem(Item::kAutoStartMode), kVoiceActivationBit), c.vas)
                << c.what;
            EXPECT_EQ(pages_->CheckBoxAudioAGC->isChecked(), c.agc) << c.what;
            EXPECT_EQ(pages_->CheckBoxVASOn->isChecked(), c.vas) << c.what;
        }
    }
}

TEST_F(RecorderSetupPagesTest, OnScreenTextEditFiltersAndShowsLongStoredTexts) {
    Show(kPageVideo);
    QLineEdit* edit = pages_->EditText1;
    edit->setFocus();
    edit->selectAll();
    // insert puts the text in as one piece, much like a paste. The six Cyrillic letters are
    // dropped and the double quotes become apostrophes, so 12 characters shrink to 6, and the
    // cursor has to come back within the shorter text.
    edit->insert(QString::fromUtf8("Камера \"A\" 1"));
    EXPECT_EQ(edit->text(), " 'A' 1");
    EXPECT_LE(edit->cursorPosition(), edit->text().size());
    Enter(edit);
    EXPECT_STREQ(CfgGetOsdText(0), " 'A' 1");

    const std::string stored(47, 'S');
    CfgSetOsdText(1, stored);
    Show(kPageVideo);
    EXPECT_EQ(pages_->EditText2->text().toStdString(), stored);
    // Typing stops at 46 characters, but the shown 47 are committed whole.
    pages_->EditText2->setFocus();
    pages_->EditText2->end(false);
    QTest::keyClicks(pages_->EditText2, "T");
    EXPECT_EQ(pages_->EditText2->text().toStdString(), stored);
    Enter(pages_->EditText2);
    EXPECT_EQ(std::string(CfgGetOsdText(1)), stored);
}

TEST_F(RecorderSetupPagesTest, EnterCommitsAndMovesTheFocusOn) {
    Show(kPageAutostart);
    TypeInto(pages_->EditMDROIX, "10");
    Enter(pages_->EditMDROIX);
    EXPECT_EQ(CfgGetItem(RectItem(0, 0, RectField::kX)), 10);
    EXPECT_FALSE(pages_->EditMDROIX->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

// The cases run without a reset, so each starts with the source the one before left; Up returns to
// the first entry and Down is pressed source times, which relies on the entries standing in the
// order of the source numbers. The source changes both the list of rates and the items the
// controls are bound to: PAL and NTSC share kVinBright, while the camera has kCamBright.
TEST_F(RecorderSetupPagesTest, VideoSourcePicksFrameRatesAndParameterSet) {
    struct Case {
        int source;
        const char* lastRate;
        int fps, bitrate, size, bright, windowX;
    };
    const Case cases[] = {
        {kSourceCamera, "30", Item::kFpsVs, Item::kVbitrateVs, Item::kFramesizeVs, Item::kCamBright,
         Item::kCropOffsetXVsH},
        {kSourcePal, "25", Item::kFpsPal, Item::kVbitratePal, Item::kFramesizePal, Item::kVinBright,
         Item::kCropOffsetXPalH},
        {kSourceNtsc, "30", Item::kFpsNtsc, Item::kVbitrateNtsc, Item::kFramesizeNtsc,
         Item::kVinBright, Item::kCropOffsetXNtscH},
    };
    for (const Case& c : cases) {
        Show(kPageVideo);
        pages_->ComboBoxVideoSource->setFocus();
        // Choose the source as the user does, from the first entry.
        while (pages_->ComboBoxVideoSource->currentIndex() > 0) {
            QTest::keyClick(pages_->ComboBoxVideoSource, Qt::Key_Up);
        }
        for (int k = 0; k < c.source; ++k)
            QTest::keyClick(pages_->ComboBoxVideoSource, Qt::Key_Down);
        EXPECT_EQ(pages_->VideoSource(), c.source);
        EXPECT_EQ(CfgGetItem(Item::kVsource), c.source);
        QComboBox* fps = pages_->ComboBoxFPS;
        ASSERT_EQ(fps->count(), 6);
        EXPECT_EQ(fps->itemText(4), c.source == kSourcePal ? "12" : "15");
        EXPECT_EQ(fps->itemText(5).toStdString(), c.lastRate);
        EXPECT_EQ(TagOf(fps), c.fps);
        EXPECT_EQ(TagOf(pages_->ComboBoxVideoBitrate), c.bitrate);
        EXPECT_EQ(TagOf(pages_->ComboBoxSize), c.size);
        EXPECT_EQ(TagOf(pages_->TrackBarBright), c.bright);
        EXPECT_EQ(TagOf(pages_->EditWindowX), c.windowX);
    }
}

// In the custom size the window edits are open; in the high size they are disabled, yet must still
// be rebound from the custom items to those of the high size, or the custom numbers would stay on
// the screen.
TEST_F(RecorderSetupPagesTest, FrameSizeRebindsTheWindowEdits) {
    SetItem(Item::kFramesizeVs, kSizeCustom);
    Show(kPageVideo);
    EXPECT_EQ(TagOf(pages_->EditSizeH), Item::kDecimationHVsC);
    EXPECT_TRUE(pages_->EditSizeH->isEnabled());
    EXPECT_TRUE(pages_->EditTextPos2->isEnabled());
    pages_->ComboBoxSize->setFocus();
    QTest::keyClick(pages_->ComboBoxSize, Qt::Key_Up);  // custom -> high
    EXPECT_EQ(CfgGetItem(Item::kFramesizeVs), kSizeHigh);
    const std::pair<QLineEdit*, int> edits[] = {
        {pages_->EditWindowX, Item::kCropOffsetXVsH},
        {pages_->EditWindowY, Item::kCropOffsetYVsH},
        {pages_->EditWindowW, Item::kCropWidthVsH},
        {pages_->EditWindowH, Item::kCropHeightVsH},
        {pages_->EditSizeH, Item::kDecimationHVsH},
        {pages_->EditSizeV, Item::kDecimationVVsH},
        {pages_->EditTextPos1, Item::kStringCoord0VsH},
        {pages_->EditTextPos2, Item::kStringCoord1VsH},
    };
    for (const auto& [edit, item] : edits) {
        EXPECT_EQ(TagOf(edit), item) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    EXPECT_EQ(pages_->WindowParams()[4], Item::kDecimationHVsH);
}

TEST_F(RecorderSetupPagesTest, ComboBoxShowsWhatTheItemKept) {
    Show(kPageMisc);
    QComboBox* sleep = pages_->ComboBoxSleep;
    sleep->setFocus();
    // End chooses the last entry. The item limits the value to 5, and the box is then set from the
    // item, not left on what was chosen.
    QTest::keyClick(sleep, Qt::Key_End);
    // "Never" cannot be stored: the item keeps its largest value, and the box says so.
    EXPECT_EQ(CfgGetItem(Item::kTimeToOff), 5);
    EXPECT_EQ(sleep->currentIndex(), 5);
}

TEST_F(RecorderSetupPagesTest, SwitchingTimersCommitsThePendingEditToTheTimerShown) {
    Show(kPageRecord);
    pages_->TabControlTimers->setCurrentIndex(2);
    TypeInto(pages_->MaskEditTimerTime, "123000");
    // The time is stored when the focus moves to the date edit; the date is still pending, with no
    // Enter, when the tab changes. It has to be stored while the edits are bound to timer 2,
    // because the switch rebinds them to timer 5 and the date would land there.
    TypeInto(pages_->MaskEditTimerDate, "050610");
    pages_->TabControlTimers->setCurrentIndex(5);
    EXPECT_EQ(CfgGetItem(TimerItem(2, TimerField::kStartHour)), 12);
    EXPECT_EQ(CfgGetItem(TimerItem(2, TimerField::kStartMinute)), 30);
    EXPECT_EQ(CfgGetItem(TimerItem(2, TimerField::kDay)), 5);
    EXPECT_EQ(CfgGetItem(TimerItem(2, TimerField::kMonth)), 6);
    EXPECT_EQ(pages_->TimerIndex(), 5);
    EXPECT_EQ(pages_->MaskEditTimerTime->text(), "00:00:00");
    EXPECT_EQ(TagOf(pages_->MaskEditTimerTime), TimerItem(5, TimerField::kStartHour));
    EXPECT_EQ(CfgGetItem(TimerItem(5, TimerField::kStartHour)), 0);
}

TEST_F(RecorderSetupPagesTest, AutostartPictureFollowsTheMotionDetectorFlag) {
    Show(kPageAutostart);
    EXPECT_EQ(canvas_.linesSincePicture, 0) << "group hidden: the recorder";
    CfgBitSet(16, true);
    Show(kPageAutostart);
    EXPECT_GT(canvas_.linesSincePicture, 0) << "group shown: the map";
    const int pictures = canvas_.pictures;
    // Changing the rectangle redraws at once, with no Show: a new picture is put up, the lines
    // follow, and the edits move to rectangle 2 of area 0.
    pages_->TabControlROIRect->setCurrentIndex(2);
    EXPECT_EQ(pages_->RectIndex(), 2);
    EXPECT_GT(canvas_.pictures, pictures);
    EXPECT_GT(canvas_.linesSincePicture, 0);
    EXPECT_EQ(TagOf(pages_->EditMDROIX), RectItem(0, 2, RectField::kX));
    Show(kPageVideo);
    EXPECT_EQ(canvas_.linesSincePicture, 0);
}

TEST_F(RecorderSetupPagesTest, GpsTimeEnablesZoneAndDaylightSaving) {
    Show(kPageTime);
    EXPECT_FALSE(pages_->CheckBoxGPSTime->isChecked());
    EXPECT_FALSE(pages_->CheckBoxDST->isEnabled());
    EXPECT_FALSE(pages_->ComboBoxTimeZone->isEnabled());
    EXPECT_FALSE(pages_->LabelTimeZone->isEnabled());
    EXPECT_TRUE(pages_->EditRTCCorr->isEnabled());
    QTest::mouseClick(pages_->CheckBoxGPSTime, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(Item::kGpsTime), 1);
    EXPECT_TRUE(pages_->CheckBoxDST->isEnabled());
    EXPECT_TRUE(pages_->ComboBoxTimeZone->isEnabled());
    EXPECT_TRUE(pages_->LabelTimeZone->isEnabled());
}

TEST_F(RecorderSetupPagesTest, AdapterInputsAreOneBitEach) {
    Show(kPageAdapter);
    // CheckBitTag packs an item and a bit into one tag. Input 3 is bit 3, so ticking it from the
    // all-clear default stores 1 << 3 = 8.
    EXPECT_EQ(TagOf(pages_->CheckBoxUseInput[3]), CheckBitTag(Item::kAdapterInMask, 3));
    EXPECT_EQ(TagOf(pages_->CheckBoxHighLevel[3]), CheckBitTag(Item::kAdapterInLvl, 3));
    QTest::mouseClick(pages_->CheckBoxUseInput[3], Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(pages_->CheckBoxHighLevel[3], Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(Item::kAdapterInMask), 8);
    EXPECT_EQ(CfgGetItem(Item::kAdapterInLvl), 8);
    EXPECT_EQ(pages_->LabelInput[3]->text(), "Input 3");
}

TEST_F(RecorderSetupPagesTest, PageOutsideTheTableFillsNothing) {
    Show(kPageRecord);
    // A page is filled by the number in its Tag, not by its tab position; the seven pages use 0 to
    // 6, so 7 fits none. The emptied combo box would get its entries back if a fill ran all the
    // same.
    SetTag(tabs_->widget(kPageMisc), 7);
    pages_->ComboBoxKeylock->clear();
    const int pictures = canvas_.pictures;
    Show(kPageMisc);
    EXPECT_EQ(pages_->ComboBoxKeylock->count(), 0);
    EXPECT_EQ(canvas_.pictures, pictures);
    // No active page: the recorder picture.
    tabs_->setTabVisible(kPageMisc, false);
    tabs_->setCurrentIndex(kPageMisc);
    pages_->FillActivePage();
    EXPECT_EQ(canvas_.pictures, pictures + 1);
}

TEST_F(RecorderSetupPagesTest, WithoutTheCardPagesShowStoredValuesDisabled) {
    // Without the card the controls are disabled but still filled, so the stored settings can be
    // read. The timer tabs stay enabled, as they choose which timer is shown.
    pages_->SetCardReady(false);
    SetItem(Item::kRecordMode, 2);
    for (int page = 0; page < kRecorderPageCount; ++page) {
        Show(page);
        for (QWidget* control : tabs_->widget(page)->findChildren<QWidget*>()) {
            // Labels follow the card; the pictures beside the track bars are no labels.
            if (control->property("Tag").isValid() || control->objectName().startsWith("Label")) {
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
            }
        }
    }
    EXPECT_FALSE(pages_->ButtonAdvanced->isEnabled());
    EXPECT_TRUE(pages_->TabControlTimers->isEnabled());
    Show(kPageRecord);
    EXPECT_EQ(pages_->ComboBoxRecordMode->currentIndex(), 2);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

TEST_F(RecorderSetupPagesTest, RefreshDuringAQuestionWaitsForTheAnswer) {
    SetItem(Item::kAutoStartMode, 2);
    Show(kPageAudio);
    int picturesAtTick = -1;
    int picturesAfterTick = -1;
    // Replaces the fixture's handler, so asked_ stays empty here. A fill inside the question would
    // set the boxes from a store that the answer has not reached yet; it has to be put off until
    // the answer is dealt with, and the picture counts taken around the call and after the click
    // show that order.
    pages_->SetAsk([&](const QString&, int) {
        // A card timer tick while the box is open refreshes the pages.
        picturesAtTick = canvas_.pictures;
        pages_->FillActivePage();
        picturesAfterTick = canvas_.pictures;
        return kIdYes;
    });
    pages_->CheckBoxAudioAGC->click();
    EXPECT_EQ(picturesAfterTick, picturesAtTick) << "no fill inside the question";
    EXPECT_GT(canvas_.pictures, picturesAtTick) << "the fill comes after it";
    EXPECT_FALSE(pages_->CheckBoxVASOn->isChecked());
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

TEST_F(RecorderSetupPagesTest, ControlsAreNamedForScreenReaders) {
    Show(kPageRecord);
    int named = 0;
    std::map<const QWidget*, const QLabel*> labelOf;
    for (const QLabel* label : tabs_->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) labelOf[label->buddy()] = label;
    }
    for (QWidget* control : tabs_->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // The controls of the pages, not the parts Qt builds its own widgets of.
        static const QRegularExpression ours(
            "^(Label|ComboBox|Edit|MaskEdit|TrackBar|CheckBox|GroupBox|TabControl|ButtonAdvanced|"
            "Image|TabSheet)");
        // The pattern is anchored at the start, so Qt's own children, such as
        // qt_scrollarea_viewport, fall out.
        if (!ours.match(name).hasMatch()) continue;
        ++named;
        // A control with a caption is called by it; one with a label beside it, by the label's
        // text; one with neither, by its hint (by nothing until a fill gives it one, never by its
        // internal name). A page is called by its tab's text.
        const bool captioned = name.startsWith("TabSheet") ||
                               qobject_cast<QLabel*>(control) != nullptr ||
                               qobject_cast<QAbstractButton*>(control) != nullptr ||
                               qobject_cast<QGroupBox*>(control) != nullptr;
        const auto label = labelOf.find(control);
        if (label != labelOf.end()) {
            EXPECT_EQ(control->accessibleName(), label->second->text()) << name.toStdString();
        } else if (!captioned) {
            EXPECT_EQ(control->accessibleName(), HintOf(control)) << name.toStdString();
        }
    }
    // Keeps the loop from passing on a search that found few controls; the lookups by name after
    // it pin down two particular ones.
    EXPECT_GT(named, 120);
    EXPECT_NE(tabs_->findChild<QCheckBox*>("CheckBoxSu"), nullptr);
    EXPECT_NE(tabs_->findChild<QWidget*>("TabSheetMisc"), nullptr);
}

}  // namespace
}  // namespace zopt
