// The fill of each recorder settings page from the setting items. Only the active page is filled;
// a fill runs no handler (the binders block signals) and asks nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "layout_codec/string_code.h"
#include "manager/ui/local_text.h"
#include "manager/ui/recorder_pages.h"
#include "manager/ui/settings_binding.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_names.h"
#include "recorder_config/region_preview.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Layout flag of the motion-detector group: while it is clear the autostart page shows the
// recorder picture, not the region map.
constexpr int kLayoutFlagMotionDetector = 16;
// Mode for RoiShow that goes with a null map; the map drawing in DrawRoiMap passes 1 together with
// a filled RoiMap.
constexpr std::int8_t kShowRecorder = 0;
// Slots of the two on-screen texts.
constexpr int kOsdText1Slot = 0;
// Slot numbers count from 0 while the captions count from 1, so EditText2 is bound to slot 1.
constexpr int kOsdText2Slot = 1;

void LocalizeGroupBox(QGroupBox* group, TextId caption) {
    group->setTitle(QString::fromStdString(LangText(caption)));
}

// Without templates the tabs keep their texts ("0".."9", "1".."4"); a screen reader then hears
// each as what its number stands for (|numbered|: "Timer 3").
void LocalizeTabs(QTabBar* tabs, const list_type* templates, TextId hint,
                  TextId numbered = kNoText) {
    // A null list leaves the tab texts untouched. Otherwise the loop stops at the shorter of list
    // and tab bar: with five templates and four tabs the fifth template is ignored, and with fewer
    // templates than tabs the last tabs keep the text they had.
    if (templates != nullptr) {
        for (int k = 0; k < templates->count && k < tabs->count(); ++k) {
            tabs->setTabText(k, QString::fromStdString(LangExpand(templates->text[k])));
        }
    }
    // This runs after the templates are applied because the accessible name is built from the text
    // the tab shows at this moment. Run earlier, it would speak the previous text.
    if (numbered != kNoText) {
        for (int k = 0; k < tabs->count(); ++k)
            tabs->setAccessibleTabName(k, NumberedName(numbered, tabs->tabText(k)));
    }
    SetHint(tabs, hint);
}

}  // namespace

// Keeps the spoken name of the picture in step with what RoiShow was last told to draw, so the
// fill code pairs each RoiShow or DrawRoiMap call with a call here.
void RecorderSetupPages::NamePicture(bool regionMap) {
    // The picture is optional; without one there is nothing to name.
    if (imageCfg_ == nullptr) return;
    SetSpokenName(imageCfg_, Local(regionMap ? Text::kMapOfTheMotionDetectionAreas
                                             : Text::kPictureOfTheRecorder));
}

// Fills the page that is current now, repeating until no further request came in during the last
// pass. filling_ stays set over the whole loop, so a nested call only leaves a note in
// fillPending_ and returns. Any number of such calls during one pass costs one more pass, not one
// each.
void RecorderSetupPages::FillActivePage() {
    // A refresh asked for from inside a fill, or while a question waits for its answer (a timer
    // tick), comes once the first has finished, so that neither is re-entered.
    if (filling_ || asking_ > 0) {
        // A request noted during a question is not served here: the handlers that call AskQuestion
        // look at fillPending_ after the answer and call Refresh themselves, even when the answer
        // changed no item.
        fillPending_ = true;
        return;
    }
    filling_ = true;
    do {
        // Cleared before the work, not after it, so that a request made while the page is being
        // filled survives to the loop condition.
        fillPending_ = false;
        QWidget* page = pageControl_->currentWidget();
        const int current = pageControl_->currentIndex();
        // A hidden page stays the current one in Qt; its tab hidden means no page is active.
        if (page == nullptr || current < 0 || !pageControl_->isTabVisible(current)) {
            // Nothing is filled in this case, only the picture goes back to the recorder. The
            // continue below jumps to the loop condition, so a pending request is still honoured
            // and filling_ is still cleared at the end.
            RoiShow(kShowRecorder, nullptr);
            NamePicture(false);
            continue;
        }
        // The page, its tag and the card state are read anew in each pass, since a request noted
        // during the previous pass may follow a change in any of them.
        FillPage(TagOf(page), *f_.cardReady);
    } while (fillPending_);
    filling_ = false;
}

// Chooses the fill by the page's tag, not by its tab position. The flag is the card-ready state
// and is handed on to the page fills. Cases that break end with the recorder picture; the
// autostart page with the motion flag set returns early to keep its map.
void RecorderSetupPages::FillPage(int tag, bool flag) {
    switch (tag) {
        case kPageRecord:
            FillRecordPage(flag);
            break;
        case kPageAutostart:
            // The autostart and audio pages both run both fills because their settings are linked:
            // the handlers of CheckBoxVASOn and CheckBoxAudioAGC can change the item behind the
            // other box, and either box must then show its new state.
            FillAudioPage(flag);
            FillAutostartPage(flag);
            if (CfgBitGet(kLayoutFlagMotionDetector)) {
                // DrawRoiMap takes the rectangle being edited from the four coordinate edits, not
                // from the items, so the map is drawn only after FillAutostartPage has bound those
                // edits to the current area and rectangle.
                DrawRoiMap();
                NamePicture(true);
                // Leaving here skips the common ending, which would replace the map with the
                // recorder picture.
                return;
            }
            break;
        case kPageVideo:
            FillVideoPage(flag);
            break;
        case kPageAudio:
            FillAudioPage(flag);
            FillAutostartPage(flag);
            break;
        case kPageTime:
            FillTimePage(flag);
            break;
        case kPageAdapter:
            FillAdapterPage(flag);
            break;
        case kPageMisc:
            FillMiscPage(flag);
            break;
        default:
            return;  // the picture stays as it is
    }
    RoiShow(kShowRecorder, nullptr);
    NamePicture(false);
}

// Binding ties a control to its item as well as showing the value: the change handlers store by
// the control alone, as in StoreComboBox(box). A control bound to the wrong item would therefore
// also be saved to the wrong item.
void RecorderSetupPages::FillRecordPage(bool flag) {
    LocalizeGroupBox(GroupBoxTimers, Text::kTimers);
    BindComboBox(ComboBoxRecordMode, RecordModeNames, flag, Text::kSelectRecordModeOnA,
                 Item::kRecordMode);
    BindComboBox(ComboBoxRecordType, RecTypeNames, flag, Text::kSelectRecordType, Item::kRecType);
    BindComboBox(ComboBoxPrehistory, PrehistoryNames, flag, Text::kSelectPrehistoryLength,
                 Item::kPrehistory);
    BindLabel(LabelRecordMode, Text::kRecordMode, flag);
    BindLabel(LabelRecordType, Text::kRecordType, flag);
    BindLabel(LabelPrehistory, Text::kPrehistory, flag);
    LocalizeTabs(TabControlTimers, nullptr, Text::kSelectTimer, Text::kTimer);
    // The timer controls are a separate step because TabTimerChange refills just this group when
    // another timer is picked.
    FillTimerGroup(flag);
}

// Points one set of controls at the timer in timerIndex. TabTimerChange first commits the pending
// date, time and length, then moves the index, then calls this. Rebinding before the commit would
// send the typed texts to the newly chosen timer.
void RecorderSetupPages::FillTimerGroup(bool flag) {
    const int t = *f_.timerIndex;
    // One item per timer holds the on switch and the weekdays as separate bits, so the eight check
    // boxes below share it.
    const int switches = TimerItem(t, TimerField::kSwitches);
    BindCheckBit(CheckBoxTimerEnable, switches, flag, Text::kTimerTurningOn, Text::kOn,
                 kTimerOnBit);
    // One box reads "On" for each of the ten timers: it is told by the timer it switches on.
    SetSpokenName(
        CheckBoxTimerEnable,
        NameWithPlace(Local(Text::kOn), NumberedName(Text::kTimer, TabControlTimers->tabText(t))));
    const TextId days[kWeekdays] = {Text::kMonday,   Text::kTuesday, Text::kWednesday,
                                    Text::kThursday, Text::kFriday,  Text::kSaturday,
                                    Text::kSunday};
    // The loop index is also the bit number, so the order of the days array is part of the stored
    // format: Monday is bit 0, Wednesday bit 2, Sunday bit 6. Reordering the array would put
    // captions on the wrong bits.
    for (int d = 0; d < kWeekdays; ++d) {
        BindCheckBit(CheckBoxWeekday[d], switches, flag, Text::kTimerActivatesOnTheSelected,
                     days[d], d);
    }
    BindTimeEdit(MaskEditTimerTime, TimerItem(t, TimerField::kStartHour), flag,
                 Text::kRecordStartTime);
    BindTimeEdit(MaskEditTimerLength, TimerItem(t, TimerField::kLengthHours), flag,
                 Text::kRecordLength);
    BindDateEdit(MaskEditTimerDate, TimerItem(t, TimerField::kDay), flag, Text::kRecordStartDate);
    BindComboBox(ComboBoxTimerMode, TimerModeNames, flag, Text::kSelectsTimerMode,
                 TimerItem(t, TimerField::kMode));
    BindLabel(LabelTimerMode, Text::kMode, flag);
    BindLabel(LabelTimerDate, Text::kDate, flag);
    BindLabel(LabelTimerTime, Text::kTime, flag);
    BindLabel(LabelTimerLength, Text::kLength, flag);
}

// Also runs for the audio page, so it must not rely on the autostart page being the current one.
void RecorderSetupPages::FillAutostartPage(bool flag) {
    LocalizeGroupBox(GroupBoxMD, Text::kMotionDetection);
    LocalizeGroupBox(GroupBoxVAS, Text::kVAS);
    // Motion detection and voice activation are two bits of the same item, kAutoStartMode.
    // StoreBit reads the item back and changes one bit, which leaves the other switch as it was.
    BindCheckBit(CheckBoxMDOn, Item::kAutoStartMode, flag, Text::kTurnOnOfMotionDetection,
                 Text::kOn, kMotionDetectorBit);
    BindCheckBit(CheckBoxVASOn, Item::kAutoStartMode, flag, Text::kVASOn, Text::kOn,
                 kVoiceActivationBit);
    // Four boxes read "On": each is told by what it switches on.
    SetSpokenName(CheckBoxMDOn, NameWithPlace(Local(Text::kOn), Local(Text::kMotionDetection)));
    SetSpokenName(CheckBoxVASOn, NameWithPlace(Local(Text::kOn), Local(Text::kVAS)));
    BindComboBox(ComboBoxMDHold, MdDelayNames, flag, Text::kRecordTimeAfterMotionDetector,
                 Item::kMdDelay);
    BindComboBox(ComboBoxVASHold, VasDelayNames, flag, Text::kRecordLengthAfterVASOff,
                 Item::kVasDelay);
    // A bar that was moved but not yet left still holds an unsaved value. Refresh calls
    // StoreMovedTrackBars before the fill for that reason, while the bars are still tied to their
    // former items.
    BindTrackBar(TrackBarVASSens, Item::kVasSens, flag, Text::kVASSensitivityAlsoDependsOn);
    BindLabel(LabelMDHold, Text::kHoldTime, flag);
    BindLabel(LabelVASSens, Text::kSensitivity, flag);
    BindLabel(LabelVASHold, Text::kHoldTime, flag);
    // The region tabs get their texts before FillRoiGroup runs, because that method reads the text
    // of the current tab for a spoken name.
    LocalizeTabs(TabControlROI, &RegionTabNames, Text::kSettingOfAreasToControl);
    LocalizeTabs(TabControlROIRect, nullptr, Text::kSettingOfRectangularFormWithin,
                 Text::kRectangle);
    FillRoiGroup(flag);
}

// Shows one rectangle of one area. The area switch and the two sensitivities belong to the area
// and stay the same for all its rectangles; the rectangle switch and the four coordinates depend
// on both indexes.
void RecorderSetupPages::FillRoiGroup(bool flag) {
    const int a = *f_.roiIndex;
    const int r = *f_.rectIndex;
    const int switches = AreaItem(a, AreaField::kSwitches);
    BindCheckBit(CheckBoxMDROIOn, switches, flag, Text::kTurnOnTheSelectedArea, Text::kOn,
                 kMdAreaOnBit);
    // The rectangle index is the bit number within the area's switches, next to the area's own bit
    // kMdAreaOnBit. The tab reading "3" has r = 2 and so switches bit 2, the same bit DrawRoiMap
    // tests for that rectangle.
    BindCheckBit(CheckBoxMDROIRectOn, switches, flag, Text::kSelectRectangularFormInThe, Text::kOn,
                 r);
    SetSpokenName(CheckBoxMDROIOn, NameWithPlace(Local(Text::kOn), TabControlROI->tabText(a)));
    SetSpokenName(CheckBoxMDROIRectOn,
                  NameWithPlace(Local(Text::kOn),
                                NumberedName(Text::kRectangle, TabControlROIRect->tabText(r))));
    BindTrackBar(TrackBarMDROI1, AreaItem(a, AreaField::kBrightnessSens), flag,
                 Text::kSensitivityForBrightnessChange);
    BindTrackBar(TrackBarMDROI2, AreaItem(a, AreaField::kSizeSens), flag,
                 Text::kSensitivityForObjectSize);
    // These four edits are the working copy of the current rectangle: a mouse drag writes into
    // them and the map is drawn from them before anything is stored. The tab handlers commit them
    // before changing an index, since this rebinding replaces their contents.
    BindNumEdit(EditMDROIX, RectItem(a, r, RectField::kX), flag,
                Text::kHorizontalCoordinateOfTheLeft);
    BindNumEdit(EditMDROIY, RectItem(a, r, RectField::kY), flag,
                Text::kVerticalCoordinateOfTheLeft);
    BindNumEdit(EditMDROIW, RectItem(a, r, RectField::kWidth), flag,
                Text::kRectangleWidthInPercentsOf);
    BindNumEdit(EditMDROIH, RectItem(a, r, RectField::kHeight), flag,
                Text::kRectangleHeightInPercentsOf);
    BindLabel(LabelMDSens, Text::kSensitivity, flag);
    BindLabel(LabelMDX, Text::kX, flag);
    BindLabel(LabelMDY, Text::kY, flag);
}

// Most settings here exist once per video source, and the window and text positions once per
// source and frame size. The method therefore settles s and z first and derives the item numbers
// from them.
void RecorderSetupPages::FillVideoPage(bool flag) {
    const int s = *f_.videoSource;
    BindComboBox(ComboBoxVideoSource, VideoSourceNames, flag, Text::kSelectVideoSource,
                 Item::kVsource);
    {
        // The binder works from the stored item, but the page shows the parameters of the source
        // in videoSource, so the box is set to that one afterwards. The blocker keeps this from
        // being taken for a choice by the user.
        const QSignalBlocker block(ComboBoxVideoSource);
        // An index outside the list clears the selection: with three entries, s = 2 is selected
        // while s = 3 or a negative value gives -1.
        ComboBoxVideoSource->setCurrentIndex(s >= 0 && s < ComboBoxVideoSource->count() ? s : -1);
    }
    BindLabel(LabelVideoSource, Text::kVideoSource, flag);
    // Only kSourcePal gets the 25 list; every other source, the camera included, gets the 30 list.
    BindComboBox(ComboBoxFPS, s == kSourcePal ? Fps25Names : Fps30Names, flag, Text::kSelectFPS,
                 FpsItem(s));
    BindComboBox(ComboBoxVideoBitrate, VideoBitrateNames, flag, Text::kSelectBitrateForVideodata,
                 VideoBitrateItem(s));
    // The stored frame size selects which set of window items is shown, so a new frame size needs
    // a new fill to move the window and position edits to its items.
    const int z = CfgGetItem(FrameSizeItem(s));
    BindComboBox(ComboBoxSize, FrameSizeNames, flag, Text::kSelectFrameSize, FrameSizeItem(s));
    BindTrackBar(TrackBarBright, PictureItem(s, PictureField::kBright), flag, Text::kBrightness);
    BindTrackBar(TrackBarContrast, PictureItem(s, PictureField::kContrast), flag, Text::kContrast);
    BindTrackBar(TrackBarHue, PictureItem(s, PictureField::kHue), flag, Text::kHue);
    BindTrackBar(TrackBarSaturation, PictureItem(s, PictureField::kSaturation), flag,
                 Text::kSaturation);
    // Each small picture shows what the bar below it changes.
    SetSpokenName(ImageBright, Local(Text::kBrightness));
    SetSpokenName(ImageContrast, Local(Text::kContrast));
    SetSpokenName(ImageHue, Local(Text::kHue));
    SetSpokenName(ImageSaturation, Local(Text::kSaturation));
    *f_.windowParams = {
        CropItem(CropFamily::kOffsetX, s, z),    CropItem(CropFamily::kOffsetY, s, z),
        CropItem(CropFamily::kWidth, s, z),      CropItem(CropFamily::kHeight, s, z),
        CropItem(CropFamily::kFrameWidth, s, z), CropItem(CropFamily::kFrameHeight, s, z)};
    BindLabel(LabelFPS, Text::kFPSCaption, flag);
    BindLabel(LabelVideoBitrate, Text::kBitrate, flag);
    BindLabel(LabelSize, Text::kFrameSize, flag);
    // Must follow the assignment to windowParams above, from which this call takes its item
    // numbers.
    FillWindowEdits(flag);
    BindCheckBit(CheckBoxTextEn1, Item::kStringState, flag, Text::kInsertionOfText1In, Text::kText1,
                 kText1Bit);
    BindCheckBit(CheckBoxTextEn2, Item::kStringState, flag, Text::kInsertionOfText2In, Text::kText2,
                 kText2Bit);
    BindTextEdit(EditText1, kOsdText1Slot, flag, Text::kFormatOfTheTextHint);
    BindTextEdit(EditText2, kOsdText2Slot, flag, Text::kFormatOfTheTextHint);
    // Both share a hint of many lines, which is read after the text each holds.
    SetSpokenName(EditText1, Local(Text::kText1));
    SetSpokenName(EditText2, Local(Text::kText2));
    BindNumEdit(EditTextPos1, CropItem(CropFamily::kTextRow0, s, z), flag,
                Text::kText1VerticalPosition);
    BindNumEdit(EditTextPos2, CropItem(CropFamily::kTextRow1, s, z), flag,
                Text::kText2VerticalPosition);
    ButtonAdvanced->setText(QString::fromStdString(LangText(Text::kAdvanced)));
    SetHint(ButtonAdvanced, Text::kAdvancedSettingsForSelectedVideo);
    // ButtonAdvancedClick picks its dialog from videoSource at the time of the click, so the
    // button needs no rebinding when the source changes.
    ButtonAdvanced->setEnabled(flag);
}

// Reads windowParams by position: 0 and 1 are the offsets, 2 and 3 the window size, 4 and 5 the
// frame size. A change in the order of the list built in FillVideoPage must be repeated here.
void RecorderSetupPages::FillWindowEdits(bool flag) {
    BindNumEdit(EditWindowX, (*f_.windowParams)[0], flag, Text::kCoordinateOfTheLeftTop);
    BindNumEdit(EditWindowY, (*f_.windowParams)[1], flag, Text::kCoordinateOfTheLeftTop);
    // One hint for both coordinates: the axis above each tells them apart.
    SetSpokenName(EditWindowX,
                  NameWithPlace(Local(Text::kCoordinateOfTheLeftTop), Local(Text::kX)));
    SetSpokenName(EditWindowY,
                  NameWithPlace(Local(Text::kCoordinateOfTheLeftTop), Local(Text::kY)));
    BindNumEdit(EditWindowW, (*f_.windowParams)[2], flag, Text::kHorizontalWindowSize);
    BindNumEdit(EditWindowH, (*f_.windowParams)[3], flag, Text::kVerticalWindowSize);
    BindNumEdit(EditSizeH, (*f_.windowParams)[4], flag, Text::kHorizontalFrameSize);
    BindNumEdit(EditSizeV, (*f_.windowParams)[5], flag, Text::kVerticalFrameSize);
    BindLabel(LabelWindow, Text::kWindow, flag);
    BindLabel(LabelSizeValues, Text::kFrameSize, flag);
    BindLabel(LabelX, Text::kX, flag);
    BindLabel(LabelY, Text::kY, flag);
}

void RecorderSetupPages::FillAudioPage(bool flag) {
    BindComboBox(ComboBoxAudioSource, AudioSourceNames, flag, Text::kSelectAudioSource,
                 Item::kAsource);
    BindComboBox(ComboBoxAudioMode, AudioModeNames, flag, Text::kSelectAudioRecordMode,
                 Item::kAmode);
    BindComboBox(ComboBoxAudioBitrate, AudioBitrateNames, flag, Text::kSelectBitrateForAudiodata,
                 Item::kAbitrate);
    BindTrackBar(TrackBarAudioGain, Item::kAudioGain, flag, Text::kSelectMaximumGainForAudio);
    // Unticking this box while voice activation is stored as on makes its handler ask first; a
    // refusal ticks the box again and leaves both items unchanged.
    BindCheckBit(CheckBoxAudioAGC, Item::kAudioAgc, flag, Text::kAGCOnForAudio, Text::kAGC,
                 kSwitchBit);
    BindLabel(LabelAudioSource, Text::kAudioSource, flag);
    BindLabel(LabelAudioMode, Text::kRecordModeCaption, flag);
    BindLabel(LabelAudioBitrate, Text::kBitrate, flag);
    BindLabel(LabelAudioGain, Text::kGain, flag);
}

void RecorderSetupPages::FillTimePage(bool flag) {
    LocalizeGroupBox(GroupBoxRTC, Text::kRealTimeClock);
    LocalizeGroupBox(GroupBoxGPSTime, Text::kGPSTime);
    // Bound first because the next line reads the state of this box.
    BindCheckBit(CheckBoxGPSTime, Item::kGpsTime, flag, Text::kUseGPSTimeHint, Text::kUseGPSTime,
                 kSwitchBit);
    // Daylight saving and the time zone depend on GPS time: with the card ready but GPS time off,
    // flag && gps is false for them, while the clock correction below still gets flag alone.
    const bool gps = CheckBoxGPSTime->isChecked();
    BindCheckBit(CheckBoxDST, Item::kDst, flag && gps, Text::kDaylightSavingTimeHint,
                 Text::kDaylightSavingTime, kSwitchBit);
    BindComboBox(ComboBoxTimeZone, TimeZoneNames, flag && gps, Text::kTimeZoneHint,
                 Item::kTimeZone);
    BindNumEdit(EditRTCCorr, Item::kRtcCorr, flag, Text::kCorrectionValue);
    BindLabel(LabelRTCCorr, Text::kRealTimeClockCorrectionSeconds, flag);
    BindLabel(LabelTimeZone, Text::kTimeZone, flag && gps);
}

// Each input owns the same bit number in two items: input i uses bit i of kAdapterInMask for
// whether it counts and bit i of kAdapterInLvl for its level.
void RecorderSetupPages::FillAdapterPage(bool flag) {
    LocalizeGroupBox(GroupBoxAdapterControl, Text::kRecordStartConditions);
    for (int i = 0; i < kAdapterInputCount; ++i) {
        BindCheckBit(CheckBoxUseInput[i], Item::kAdapterInMask, flag, Text::kUseThisInputForRecord,
                     Text::kNone, i);
    }
    for (int i = 0; i < kAdapterInputCount; ++i) {
        BindCheckBit(CheckBoxHighLevel[i], Item::kAdapterInLvl, flag,
                     Text::kStartRecordWhenHighLogical, Text::kNone, i);
    }
    BindLabel(LabelUseInput, Text::kUseInput, flag);
    BindLabel(LabelHighLevel, Text::kHighLevel, flag);
    // The boxes have no caption: each is read out by its hint and the input above it.
    for (int i = 0; i < kAdapterInputCount; ++i) {
        // Relies on the input captions having consecutive text ids starting at kInput0, in the
        // order of the bits; i = 2 takes the id two after kInput0. An id inserted between them
        // would shift the captions.
        const auto input = static_cast<TextId>(Text::kInput0 + i);
        BindLabel(LabelInput[i], input, flag);
        SetSpokenName(CheckBoxUseInput[i],
                      NameWithPlace(Local(Text::kUseThisInputForRecord), Local(input)));
        SetSpokenName(CheckBoxHighLevel[i],
                      NameWithPlace(Local(Text::kStartRecordWhenHighLogical), Local(input)));
    }
}

void RecorderSetupPages::FillMiscPage(bool flag) {
    LocalizeGroupBox(GroupBoxPowerSave, Text::kPowerManagement);
    LocalizeGroupBox(GroupBoxCPWR, Text::kPowerToExternalVideoCamera);
    LocalizeGroupBox(GroupBoxGPSPower, Text::kGPSPower);
    LocalizeGroupBox(GroupBoxKeyboard, Text::kKeyboard);
    BindComboBox(ComboBoxReady, TimeToSleepNames, flag, Text::kSelectTimeoutForReadyMode,
                 Item::kTimeToSleep);
    BindComboBox(ComboBoxSleep, TimeToOffNames, flag, Text::kSelectTimeoutForSleepMode,
                 Item::kTimeToOff);
    // PowerModeNames serves both this box and the GPS one below, but each has its own item, so a
    // change to that list affects both settings.
    BindComboBox(ComboBoxCPWRMode, PowerModeNames, flag, Text::kSettingsOfPowerToExternal,
                 Item::kPowerSourceMode);
    BindComboBox(ComboBoxCPWRVoltage, VoltageNames, flag, Text::kSelectOutputVoltage,
                 Item::kVoltage);
    BindComboBox(ComboBoxGPSPower, PowerModeNames, flag, Text::kGPSPowerHint, Item::kGpsPowerMode);
    BindComboBox(ComboBoxKeylock, KeyLockNames, flag, Text::kSelectTimeoutForKeyboardLock,
                 Item::kKeylock);
    BindLabel(LabelReady, Text::kReadyMode, flag);
    BindLabel(LabelSleep, Text::kSleepMode, flag);
    BindLabel(LabelCPWRMode, Text::kOperatingMode, flag);
    BindLabel(LabelCPWRVoltage, Text::kVoltage, flag);
    BindLabel(LabelGPSPower, Text::kOperatingMode, flag);
    BindLabel(LabelKeylock, Text::kKeyboardLock, flag);
}

}  // namespace zopt
