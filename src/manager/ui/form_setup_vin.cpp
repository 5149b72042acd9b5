/*
 * Builds a small modal dialog of two labelled combo boxes and refills it at each opening.
 * ShowSettings records which input is edited, FormShow then sets texts, visibility and bindings,
 * and exec blocks until the dialog closes. A user's choice travels from the activated signal
 * through ComboBoxChange to StoreComboBox, so closing has nothing left to save.
 */
#include "manager/ui/form_setup_vin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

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

// The same numbers stand in the two kVin rows of layout_visibility.cpp, which show or hide the
// same controls; both places must agree.
constexpr int kFlagColorSystem = 41;
constexpr int kFlagEncodingMode = 42;

}  // namespace

TFormSetupVin::TFormSetupVin(QWidget* parent) : QDialog(parent) {
    NameControl(this, "FormSetupVin", Caption::kShown);
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so there is no close button; Escape still closes a QDialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    // The dialog follows its layout's size hint, so it shrinks when FormShow hides a row.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto* wheel = new WheelNeedsFocus(this);
    auto combo = [&](const char* name) {
        // Created without a parent; addWidget on the grid below makes the dialog its owner.
        auto* c = new QComboBox;
        NameControl(c, name);
        wheel->Guard(c);
        // activated fires only for a choice by the user, so filling or preselecting a box from
        // code stores nothing.
        connect(c, &QComboBox::activated, this, &TFormSetupVin::ComboBoxChange);
        return c;
    };
    LabelColorSystem = NameControl(new QLabel, "LabelColorSystem", Caption::kShown);
    ComboBoxColorSystem = combo("ComboBoxColorSystem");
    LabelVideoEncodingMode = NameControl(new QLabel, "LabelVideoEncodingMode", Caption::kShown);
    ComboBoxVideoEncodingMode = combo("ComboBoxVideoEncodingMode");
    NameByLabel(LabelColorSystem, ComboBoxColorSystem);
    NameByLabel(LabelVideoEncodingMode, ComboBoxVideoEncodingMode);
    OkButton = new QPushButton;
    NameControl(OkButton, "OkButton", Caption::kShown);
    connect(OkButton, &QPushButton::clicked, this, &TFormSetupVin::OkButtonClick);
    grid->addWidget(LabelColorSystem, 0, 0);
    grid->addWidget(ComboBoxColorSystem, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelVideoEncodingMode, 1, 0);
    grid->addWidget(ComboBoxVideoEncodingMode, 1, 1, Qt::AlignLeft);
    grid->addWidget(OkButton, 2, 0, 1, 2, Qt::AlignHCenter);
}

void TFormSetupVin::ShowSettings(bool ntsc) {
    FNtsc = ntsc;
    // FNtsc has to be set before this call, because FormShow picks the encoding item by it.
    FormShow();
    exec();
}

void TFormSetupVin::FormShow() {
    setWindowTitle(Local(Text::kAdvancedSettingsForVideoInput));
    OkButton->setText(Local(Text::kOK));
    LabelColorSystem->setVisible(CfgBitGet(kFlagColorSystem));
    LabelVideoEncodingMode->setVisible(CfgBitGet(kFlagEncodingMode));
    ComboBoxColorSystem->setVisible(CfgBitGet(kFlagColorSystem));
    ComboBoxVideoEncodingMode->setVisible(CfgBitGet(kFlagEncodingMode));
    ComboBoxInit(ComboBoxColorSystem, ColorSystemNames, Item::kVinColorsys,
                 Text::kSelectColourSystemForVideo);
    ComboBoxInit(ComboBoxVideoEncodingMode, FieldCodingNames,
                 FNtsc ? Item::kFieldCodingNtsc : Item::kFieldCodingPal, Text::kEncodingModeHint);
    LabelInit(LabelColorSystem, Text::kColourSystem);
    LabelInit(LabelVideoEncodingMode, Text::kEncodingMode);
}

void TFormSetupVin::LabelInit(QLabel* label, TextId text) {
    SetLabelText(label, Local(text));
}

void TFormSetupVin::ComboBoxInit(QComboBox* box, const OptionList& list, int item, TextId hint) {
    BindComboBox(box, list, true, hint, item);
}

void TFormSetupVin::ComboBoxChange(int) {
    // sender() is null when the slot is called directly rather than by a signal, and then nothing
    // is stored.
    if (auto* box = qobject_cast<QComboBox*>(sender())) StoreComboBox(box);
}

void TFormSetupVin::OkButtonClick() {
    accept();
}

}  // namespace zopt
