/*
 * Builds a modal dialog of two sliders, two check boxes and a combo box, each tied to one setting
 * item, and writes the user's changes back without a separate apply step. The constructor creates
 * the controls and connects them once; FormShow then sets visibility, texts and bindings again at
 * each showing, so ShowSettings runs it before exec. Check boxes and the combo box store straight
 * from their signals, while sliders store when CommitOnLeave reports them left. Closing the dialog
 * goes through done, which offers both sliders for storing once more.
 */
#include "manager/ui/form_setup_cam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "layout_codec/string_code.h"
#include "manager/ui/local_text.h"
#include "manager/ui/settings_binding.h"
#include "manager/ui/wheel_needs_focus.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_names.h"
#include "recorder_config/option_lists.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Layout flags of the dialog's rows.
constexpr int kFlagGain = 38;
constexpr int kFlagAgc = 39;
constexpr int kFlagFlicker = 40;
constexpr int kFlagDenoise = 61;
constexpr int kFlagOrientation = 63;
constexpr int kTrackBarWidth = 200;

}  // namespace

TFormSetupCam::TFormSetupCam(QWidget* parent) : QDialog(parent) {
    NameControl(this, "FormSetupCam", Caption::kShown);
    // CustomizeWindowHint drops the default title bar buttons, so only the title is asked for.
    // Escape still closes the dialog through reject, which also ends in done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* commit = new CommitOnLeave(this);
    auto* wheel = new WheelNeedsFocus(this);
    connect(commit, &CommitOnLeave::Left, this, &TFormSetupCam::TrackBarChange);

    auto* grid = new QGridLayout(this);
    // The dialog is held at its size hint, so it shrinks to fit when FormShow hides rows, and the
    // user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto bar = [&](const char* name) {
        auto* b = new QSlider(Qt::Horizontal);
        NameControl(b, name);
        wheel->Guard(b);
        NoteMoves(b);
        b->setMinimumWidth(kTrackBarWidth);
        commit->Watch(b, false);
        return b;
    };
    auto check = [&](const char* name) {
        auto* c = new QCheckBox;
        NameControl(c, name, Caption::kShown);
        // The clicked signal is not emitted by setChecked, so filling the box from code does not
        // call the storing slot.
        connect(c, &QCheckBox::clicked, this, &TFormSetupCam::CheckBoxChange);
        return c;
    };
    LabelVideoGain = NameControl(new QLabel, "LabelVideoGain", Caption::kShown);
    TrackBarVSGain = bar("TrackBarVSGain");
    LabelDenoise = NameControl(new QLabel, "LabelDenoise", Caption::kShown);
    TrackBarDenoise = bar("TrackBarDenoise");
    CheckBoxVSAGC = check("CheckBoxVSAGC");
    CheckBoxVSFlicker = check("CheckBoxVSFlicker");
    LabelImageOrientation = NameControl(new QLabel, "LabelImageOrientation", Caption::kShown);
    ComboBoxImageOrientation = new QComboBox;
    NameControl(ComboBoxImageOrientation, "ComboBoxImageOrientation");
    NameByLabel(LabelImageOrientation, ComboBoxImageOrientation);
    wheel->Guard(ComboBoxImageOrientation);
    // As with clicked, activated comes only from a user's choice, not from setCurrentIndex.
    connect(ComboBoxImageOrientation, &QComboBox::activated, this, &TFormSetupCam::ComboBoxChange);
    OkButton = new QPushButton;
    NameControl(OkButton, "OkButton", Caption::kShown);
    connect(OkButton, &QPushButton::clicked, this, &TFormSetupCam::OkButtonClick);

    grid->addWidget(LabelVideoGain, 0, 0);
    grid->addWidget(TrackBarVSGain, 0, 1);
    grid->addWidget(LabelDenoise, 1, 0);
    grid->addWidget(TrackBarDenoise, 1, 1);
    grid->addWidget(CheckBoxVSAGC, 2, 0, 1, 2);
    grid->addWidget(CheckBoxVSFlicker, 3, 0, 1, 2);
    grid->addWidget(LabelImageOrientation, 4, 0);
    grid->addWidget(ComboBoxImageOrientation, 4, 1, Qt::AlignLeft);
    grid->addWidget(OkButton, 5, 0, 1, 2, Qt::AlignHCenter);
}

void TFormSetupCam::ShowSettings() {
    FormShow();
    exec();
}

void TFormSetupCam::FormShow() {
    setWindowTitle(Local(Text::kAdvancedSettingsForBuiltIn));
    OkButton->setText(Local(Text::kOK));
    // A label and its control test the same flag, so a row appears or disappears as a whole.
    // Hidden controls are still bound below.
    LabelVideoGain->setVisible(CfgBitGet(kFlagGain));
    LabelDenoise->setVisible(CfgBitGet(kFlagDenoise));
    LabelImageOrientation->setVisible(CfgBitGet(kFlagOrientation));
    ComboBoxImageOrientation->setVisible(CfgBitGet(kFlagOrientation));
    TrackBarVSGain->setVisible(CfgBitGet(kFlagGain));
    TrackBarDenoise->setVisible(CfgBitGet(kFlagDenoise));
    CheckBoxVSAGC->setVisible(CfgBitGet(kFlagAgc));
    CheckBoxVSFlicker->setVisible(CfgBitGet(kFlagFlicker));
    TrackBarInit(TrackBarVSGain, Item::kCamGain, Text::kGainOfBuiltInVideo);
    TrackBarInit(TrackBarDenoise, Item::kCamDenoise, Text::kSelectDeNoiseFilterLevel);
    CheckBoxInit(CheckBoxVSAGC, Item::kCamAgc, kSwitchBit, Text::kAGC, Text::kAGCOnForBuiltIn);
    CheckBoxInit(CheckBoxVSFlicker, Item::kCamFlickerCanceling, kSwitchBit,
                 Text::kFlickerSuppression, Text::kFlickerSuppressionOnForBuilt);
    ComboBoxInit(ComboBoxImageOrientation, OrientationNames, Item::kCamOrientation,
                 Text::kImageOrientationForBuiltIn);
    LabelInit(LabelVideoGain, Text::kGain);
    LabelInit(LabelDenoise, Text::kDeNoiseFilter);
    LabelInit(LabelImageOrientation, Text::kOrientation);
}

// The dialog's binders enable a control whenever its parameter is active: the dialog opens only
// while the card is present.
void TFormSetupCam::LabelInit(QLabel* label, TextId text) {
    SetLabelText(label, Local(text));
}

void TFormSetupCam::ComboBoxInit(QComboBox* box, const OptionList& list, int item, TextId hint) {
    BindComboBox(box, list, true, hint, item);
}

void TFormSetupCam::CheckBoxInit(QCheckBox* box, int item, int bit, TextId caption, TextId hint) {
    BindCheckBit(box, item, true, hint, caption, bit);
}

void TFormSetupCam::TrackBarInit(QSlider* bar, int item, TextId hint) {
    BindTrackBar(bar, item, true, hint);
}

// The box is found through sender(), so this works only when run by a signal; called directly, the
// cast gives null and nothing is stored.
void TFormSetupCam::ComboBoxChange(int) {
    if (auto* box = qobject_cast<QComboBox*>(sender())) StoreComboBox(box);
}

void TFormSetupCam::CheckBoxChange(bool) {
    if (auto* box = qobject_cast<QCheckBox*>(sender())) StoreCheckBit(box);
}

// The slider arrives as the argument because sender() here would be the CommitOnLeave object, not
// the bar.
void TFormSetupCam::TrackBarChange(QWidget* bar) {
    if (auto* slider = qobject_cast<QSlider*>(bar)) StoreMovedTrackBar(slider);
}

void TFormSetupCam::OkButtonClick() {
    accept();
}

// Both accept and reject end here, so OK and Escape store alike.
void TFormSetupCam::done(int result) {
    // However the dialog closes, a track bar moved with the keyboard keeps its position. A bar
    // the user left alone stores nothing: the card's settings may have been read again meanwhile.
    for (QSlider* bar : {TrackBarVSGain, TrackBarDenoise}) {
        // A property that was never set reads as an invalid QVariant, so a bar without its tag is
        // skipped.
        if (bar->property(kTagProperty).isValid()) StoreMovedTrackBar(bar);
    }
    // The base call comes last because it hides the dialog and ends exec; by the time ShowSettings
    // returns, the sliders have been handled.
    QDialog::done(result);
}

}  // namespace zopt
