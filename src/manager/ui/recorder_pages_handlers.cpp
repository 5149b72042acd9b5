// The change handlers of the recorder settings controls: each stores its control's value through
// the setting items and refreshes the pages when anything changed, so that values corrected by a
// consistency rule show at once.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>

#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/recorder_pages.h"
#include "manager/ui/settings_binding.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_names.h"
#include "recorder_config/settings_input.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

bool StoreBit(int item, int bit, bool on) {
    std::int32_t v = WithBit(CfgGetItem(item), bit, on);
    return CfgSetItem(item, v);
}

void ShowChecked(QCheckBox* box, bool on) {
    const QSignalBlocker block(box);
    box->setChecked(on);
}

}  // namespace

void RecorderSetupPages::Refresh() {
    // The fill rebinds every bar; the region tabs rebind theirs to another region. A bar moved
    // and not yet left goes first to the item its fill named.
    StoreMovedTrackBars();
    if (updateView_) {
        updateView_();
    } else {
        FillActivePage();
    }
}

int RecorderSetupPages::AskQuestion(TextId text) {
    ++asking_;
    const int answer = ask_ ? ask_(QString::fromStdString(LangText(text)), kMbQuestion) : 0;
    --asking_;
    return answer;
}

void RecorderSetupPages::ComboBoxChange(int) {
    auto* box = qobject_cast<QComboBox*>(sender());
    if (box != nullptr && StoreComboBox(box)) Refresh();
}

void RecorderSetupPages::ComboBoxVideoSourceChange(int index) {
    // The source picks the parameter set that the video page shows.
    *f_.videoSource = index;
    const bool changed = StoreComboBox(ComboBoxVideoSource);
    {
        const QSignalBlocker block(ComboBoxVideoSource);
        ComboBoxVideoSource->setCurrentIndex(*f_.videoSource);
    }
    if (changed || fillPending_) Refresh();
}

bool RecorderSetupPages::EditNumChange(QLineEdit* edit) {
    const bool changed = StoreNumEdit(edit);
    if (changed) Refresh();
    return changed;
}

void RecorderSetupPages::EditLeft(QWidget* control) {
    if (auto* bar = qobject_cast<QSlider*>(control)) {
        if (StoreMovedTrackBar(bar)) Refresh();
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr) return;
    if (edit == MaskEditTimerTime || edit == MaskEditTimerLength) {
        if (StoreTimeEdit(edit)) Refresh();
    } else if (edit == MaskEditTimerDate) {
        if (StoreDateEdit(edit)) Refresh();
    } else if (edit == EditText1 || edit == EditText2) {
        StoreTextEdit(edit);
        Refresh();
    } else {
        EditNumChange(edit);
    }
}

bool RecorderSetupPages::StoreMovedTrackBars() {
    bool changed = false;
    for (QSlider* bar : {TrackBarMDROI1, TrackBarMDROI2, TrackBarVASSens, TrackBarBright,
                         TrackBarContrast, TrackBarHue, TrackBarSaturation, TrackBarAudioGain}) {
        changed |= StoreMovedTrackBar(bar);
    }
    return changed;
}

void RecorderSetupPages::CommitEdit(QWidget* edit) {
    EditLeft(edit);
}

void RecorderSetupPages::CheckBoxChange(bool) {
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (box != nullptr && StoreCheckBit(box)) Refresh();
}

// The recorder's voice activation listens through the audio AGC: switching the AGC off switches
// voice activation off, and switching voice activation on switches the AGC on, each after a
// question. Only the user's click reaches these handlers; the stored items are judged.
void RecorderSetupPages::CheckBoxAudioAGCChange(bool checked) {
    if (inAudioAgc_) return;
    inAudioAgc_ = true;
    bool changed = false;
    if (!checked && BitOf(CfgGetItem(Item::kAutoStartMode), kVoiceActivationBit)) {
        if (AskQuestion(Text::kVoiceActivationWillBeTurned) == kIdYes) {
            changed |= StoreBit(Item::kAudioAgc, kSwitchBit, false);
            changed |= StoreBit(Item::kAutoStartMode, kVoiceActivationBit, false);
        } else {
            ShowChecked(CheckBoxAudioAGC, true);
        }
    } else {
        changed = StoreBit(Item::kAudioAgc, kSwitchBit, checked);
    }
    if (changed || fillPending_) Refresh();
    inAudioAgc_ = false;
}

void RecorderSetupPages::CheckBoxVASOnChange(bool checked) {
    if (inVasOn_) return;
    inVasOn_ = true;
    bool changed = false;
    if (checked && !BitOf(CfgGetItem(Item::kAudioAgc), kSwitchBit)) {
        if (AskQuestion(Text::kAGCMustBeSwitchedOn) == kIdYes) {
            changed |= StoreBit(Item::kAutoStartMode, kVoiceActivationBit, true);
            changed |= StoreBit(Item::kAudioAgc, kSwitchBit, true);
        } else {
            ShowChecked(CheckBoxVASOn, false);
        }
    } else {
        changed = StoreBit(Item::kAutoStartMode, kVoiceActivationBit, checked);
    }
    if (changed || fillPending_) Refresh();
    inVasOn_ = false;
}

void RecorderSetupPages::EditStrDataOnChange(const QString&) {
    if (inStrData_) return;
    inStrData_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(sender())) FilterOsdEdit(edit);
    inStrData_ = false;
}

namespace {

// Commits edits in order. A commit that changes an item refreshes the page, which shows the stored
// values in every edit; each edit gets back what the user typed just before its own commit.
template <typename Commit>
void CommitInOrder(std::initializer_list<QLineEdit*> edits, Commit commit) {
    std::vector<QString> typed;
    for (QLineEdit* edit : edits) typed.push_back(edit->text());
    size_t k = 0;
    for (QLineEdit* edit : edits) {
        {
            const QSignalBlocker block(edit);
            edit->setText(typed[k++]);
        }
        commit(edit);
    }
}

}  // namespace

void RecorderSetupPages::TabTimerChange(int index) {
    // The edits' tags still name the timer shown so far, so pending texts go to that timer.
    CommitInOrder({MaskEditTimerDate, MaskEditTimerTime, MaskEditTimerLength},
                  [this](QLineEdit* edit) { CommitEdit(edit); });
    *f_.timerIndex = index;
    FillTimerGroup(*f_.cardReady);
}

void RecorderSetupPages::TabControlROIChange(int index) {
    CommitInOrder({EditMDROIX, EditMDROIY, EditMDROIW, EditMDROIH},
                  [this](QLineEdit* edit) { CommitEdit(edit); });
    *f_.roiIndex = index;
    Refresh();
}

void RecorderSetupPages::TabControlROIRectChange(int index) {
    CommitInOrder({EditMDROIX, EditMDROIY, EditMDROIW, EditMDROIH},
                  [this](QLineEdit* edit) { CommitEdit(edit); });
    *f_.rectIndex = index;
    Refresh();
}

void RecorderSetupPages::ButtonAdvancedClick() {
    // Nothing here is refreshed afterwards: the dialogs store their items as they change.
    TFormSetupCam* cam = formSetupCam_ != nullptr ? formSetupCam_ : FormSetupCam;
    TFormSetupVin* vin = formSetupVin_ != nullptr ? formSetupVin_ : FormSetupVin;
    switch (*f_.videoSource) {
        case kSourceCamera:
            if (cam != nullptr) cam->ShowSettings();
            break;
        case kSourcePal:
            if (vin != nullptr) vin->ShowSettings(false);
            break;
        case kSourceNtsc:
            if (vin != nullptr) vin->ShowSettings(true);
            break;
        default:
            break;
    }
}

}  // namespace zopt
