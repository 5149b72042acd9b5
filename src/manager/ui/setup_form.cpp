/*
 * Edits the program settings held in Ini: folders, file mask, language, size limit and the
 * switches. The fields are filled from Ini on each show and written back by ApplySettings, which
 * runs only after OK has checked the folders. Two things act earlier: leaving the size limit field
 * stores the limit in Ini at once, and choosing a language switches the texts at once. FLanguage
 * holds the language on display, which CloseUnchanged sets back to the stored one. Both ways of
 * closing reload the fields from Ini and apply its language before done().
 */
#include "manager/ui/setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "manager/ui/control_names.h"
#include "manager/ui/dialog_seam.h"
#include "manager/ui/local_text.h"
#include "manager/ui/qt_translations.h"
#include "manager/ui/settings_write.h"
#include "manager/ui/wheel_needs_focus.h"
#include "settings/folder_helpers.h"
#include "settings/program_settings.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// The size limit is edited in whole MiB, up to four digits; 1900 and above (and anything
// negative) is stored as 1900.
constexpr int kMiBShift = 20;
// Shifted to bytes this is 1,992,294,400, which fits a 32-bit number, signed or unsigned.
constexpr int64_t kMaxFileLimitMiB = 1900;
// Each digit is optional and a blank is a space, so a short or empty entry is accepted; an empty
// one reads as 0.
const char* const kFileLimitMask = "0000; ";

// The field's text as a signed decimal number: blanks skipped, one sign, the digits up to the
// first other character; no digits gives 0.
int64_t ReadLimitText(const QString& text) {
    int at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        negative = text[at++] == QLatin1Char('-');
    int64_t value = 0;
    // Digits are no longer added once the value is above 1900, so no length of input can overflow
    // it: "99999" stops at 9999, which is already over the limit. The remaining digits are still
    // skipped.
    for (; at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); ++at)
        if (value <= kMaxFileLimitMiB) value = value * 10 + (text[at].unicode() - '0');
    return negative ? -value : value;
}

}  // namespace

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
    // A fixed frame with the minimise button alone: no system menu, no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    NameControl(this, "SetupForm", Caption::kShown);
    setFixedSize(kSetupClientWidth, kSetupClientHeight);
    CreateControls();
    // The list has to be filled before LoadSettings, which checks the stored language against the
    // number of entries. An entry's position is its language number.
    for (int32_t i = 0; i < LangCount(); ++i)
        ComboBoxLanguage->addItem(QString::fromStdString(LangName(i)));
    // The order matters: LoadSettings sets FLanguage, which ApplyLanguage then uses to fill the
    // captions.
    LoadSettings();
    ApplyLanguage();
}

// Builds the controls without their texts, which ApplyLanguage sets so that a change of language
// can set them again. Each control has the dialog or a group box as parent, and Qt deletes it with
// that parent.
void TSetupForm::CreateControls() {
    auto* page = new QVBoxLayout(this);

    FolderSelectGroupBox =
        NameControl(new QGroupBox(this), "FolderSelectGroupBox", Caption::kShown);
    auto* folders = new QGridLayout(FolderSelectGroupBox);
    InFolderLabel = NameControl(new QLabel(FolderSelectGroupBox), "InFolderLabel", Caption::kShown);
    InFolderEdit = NameControl(new QLineEdit(FolderSelectGroupBox), "InFolderEdit");
    InFolderButton =
        NameControl(new QPushButton(FolderSelectGroupBox), "InFolderButton", Caption::kShown);
    OutFolderLabel =
        NameControl(new QLabel(FolderSelectGroupBox), "OutFolderLabel", Caption::kShown);
    OutFolderEdit = NameControl(new QLineEdit(FolderSelectGroupBox), "OutFolderEdit");
    OutFolderButton =
        NameControl(new QPushButton(FolderSelectGroupBox), "OutFolderButton", Caption::kShown);
    folders->addWidget(InFolderLabel, 0, 0, 1, 2);
    folders->addWidget(InFolderEdit, 1, 0);
    folders->addWidget(InFolderButton, 1, 1);
    folders->addWidget(OutFolderLabel, 2, 0, 1, 2);
    folders->addWidget(OutFolderEdit, 3, 0);
    folders->addWidget(OutFolderButton, 3, 1);
    page->addWidget(FolderSelectGroupBox);

    GroupBoxConverting = NameControl(new QGroupBox(this), "GroupBoxConverting", Caption::kShown);
    auto* converting = new QVBoxLayout(GroupBoxConverting);
    CheckBoxGPSExtract =
        NameControl(new QCheckBox(GroupBoxConverting), "CheckBoxGPSExtract", Caption::kShown);
    converting->addWidget(CheckBoxGPSExtract);
    page->addWidget(GroupBoxConverting);

    MiscSettingsGroupBox =
        NameControl(new QGroupBox(this), "MiscSettingsGroupBox", Caption::kShown);
    auto* misc = new QGridLayout(MiscSettingsGroupBox);
    LabelLanguage = NameControl(new QLabel(MiscSettingsGroupBox), "LabelLanguage", Caption::kShown);
    ComboBoxLanguage = NameControl(new QComboBox(MiscSettingsGroupBox), "ComboBoxLanguage");
    // The wheel passing over it would switch the dialog's language.
    (new WheelNeedsFocus(this))->Guard(ComboBoxLanguage);
    LabelFileLimit =
        NameControl(new QLabel(MiscSettingsGroupBox), "LabelFileLimit", Caption::kShown);
    MaskEditFileLimit = NameControl(new QLineEdit(MiscSettingsGroupBox), "MaskEditFileLimit");
    MaskEditFileLimit->setInputMask(QString::fromLatin1(kFileLimitMask));
    // Lets eventFilter see the field lose the focus, which is when the limit is stored.
    MaskEditFileLimit->installEventFilter(this);
    LabelFileLimit1 =
        NameControl(new QLabel(MiscSettingsGroupBox), "LabelFileLimit1", Caption::kShown);
    LabelFileMask = NameControl(new QLabel(MiscSettingsGroupBox), "LabelFileMask", Caption::kShown);
    EditFileMask = NameControl(new QLineEdit(MiscSettingsGroupBox), "EditFileMask");
    CheckBoxAutoScan =
        NameControl(new QCheckBox(MiscSettingsGroupBox), "CheckBoxAutoScan", Caption::kShown);
    NameByLabel(InFolderLabel, InFolderEdit);
    NameByLabel(OutFolderLabel, OutFolderEdit);
    NameByLabel(LabelLanguage, ComboBoxLanguage);
    NameByLabel(LabelFileLimit, MaskEditFileLimit);
    NameByLabel(LabelFileMask, EditFileMask);
    misc->addWidget(LabelLanguage, 0, 0);
    misc->addWidget(ComboBoxLanguage, 0, 1, 1, 2);
    misc->addWidget(LabelFileLimit, 1, 0);
    misc->addWidget(MaskEditFileLimit, 1, 1);
    misc->addWidget(LabelFileLimit1, 1, 2);
    misc->addWidget(LabelFileMask, 2, 0);
    misc->addWidget(EditFileMask, 2, 1, 1, 2);
    misc->addWidget(CheckBoxAutoScan, 3, 0, 1, 3);
    misc->setColumnStretch(2, 1);
    page->addWidget(MiscSettingsGroupBox);
    page->addStretch();

    OkButton = NameControl(new QPushButton(this), "OkButton", Caption::kShown);
    CancelButton = NameControl(new QPushButton(this), "CancelButton", Caption::kShown);
    // Enter in a field presses OK without moving the focus there, which is why OkButtonClick calls
    // LeaveFocusedField.
    OkButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    page->addLayout(buttons);

    // Each call places its second control right after its first, so the pairs have to run in chain
    // order, each starting where the last one ended.
    setTabOrder(InFolderEdit, InFolderButton);
    setTabOrder(InFolderButton, OutFolderEdit);
    setTabOrder(OutFolderEdit, OutFolderButton);
    setTabOrder(OutFolderButton, CheckBoxGPSExtract);
    setTabOrder(CheckBoxGPSExtract, ComboBoxLanguage);
    setTabOrder(ComboBoxLanguage, MaskEditFileLimit);
    setTabOrder(MaskEditFileLimit, EditFileMask);
    setTabOrder(EditFileMask, CheckBoxAutoScan);
    setTabOrder(CheckBoxAutoScan, OkButton);
    setTabOrder(OkButton, CancelButton);

    connect(InFolderButton, &QPushButton::clicked, this, &TSetupForm::InFolderButtonClick);
    connect(OutFolderButton, &QPushButton::clicked, this, &TSetupForm::OutFolderButtonClick);
    // Only the user's choice switches the language; LoadSettings' selection does not.
    connect(ComboBoxLanguage, &QComboBox::activated, this, &TSetupForm::ComboBoxLanguageChange);
    connect(OkButton, &QPushButton::clicked, this, &TSetupForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSetupForm::CancelButtonClick);
}

// A spontaneous show comes from the window system, for example when the minimised dialog is
// restored. Reloading then would throw away what the user has typed so far.
void TSetupForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

// Runs on every loss of focus, to another window as well as to another control. The event is
// passed on, so the field still does its own handling.
bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MaskEditFileLimit && event->type() == QEvent::FocusOut && !dropLimit_)
        MaskEditFileLimitExit();
    return QDialog::eventFilter(watched, event);
}

// QDialog calls this for Escape. Closing takes the focus from the limit field, and dropLimit_
// keeps that FocusOut from storing a half-typed limit; it is cleared again because the dialog can
// be shown once more.
void TSetupForm::reject() {
    dropLimit_ = true;
    CloseUnchanged();
    dropLimit_ = false;
}

void TSetupForm::FormShow() {
    LoadSettings();
    ApplyLanguage();
}

// Overwrites every field, so edits not yet in Ini are lost. It also sets FLanguage but leaves the
// captions alone, which is why its callers run ApplyLanguage next.
void TSetupForm::LoadSettings() {
    InFolderEdit->setText(QString::fromStdString(Ini->InPath()));
    OutFolderEdit->setText(QString::fromStdString(Ini->OutPath()));
    EditFileMask->setText(QString::fromStdString(Ini->FileMask()));
    ShowFileLimit();
    CheckBoxAutoScan->setChecked(Ini->AutoScan);
    FLanguage = Ini->Language;
    // A stored language outside the list selects no entry.
    ComboBoxLanguage->setCurrentIndex(FLanguage < ComboBoxLanguage->count() ? FLanguage : -1);
    CheckBoxGPSExtract->setChecked(Ini->GpsExtract);
}

// The shift drops any part of a MiB: 5,767,168 bytes, or 5.5 MiB, shows as 5.
void TSetupForm::ShowFileLimit() {
    MaskEditFileLimit->setText(QString::number(Ini->MaxFileLen.load() >> kMiBShift));
}

// LangSelect has to come first, since each Local() below takes its text from the selected
// language. The selection is not confined to this dialog, so leaving without OK has to call this
// again with the stored language.
void TSetupForm::ApplyLanguage() {
    LangSelect(FLanguage);
    // Its own questions (a folder to create) then answer Yes and No in that language too.
    ApplyQtTranslations(QString::fromStdString(LangName(FLanguage)));
    setWindowTitle(Local(Text::kProgramSetup));
    FolderSelectGroupBox->setTitle(Local(Text::kFolders));
    SetLabelText(InFolderLabel, Local(Text::kInputFolder));
    InFolderButton->setText(Local(Text::kBrowse));
    SetLabelText(OutFolderLabel, Local(Text::kOutputFolder));
    OutFolderButton->setText(Local(Text::kBrowse));
    // Two buttons read "Browse...": each is told by the folder it chooses.
    SetSpokenName(InFolderButton, NameWithPlace(Local(Text::kBrowse), Local(Text::kInputFolder)));
    SetSpokenName(OutFolderButton, NameWithPlace(Local(Text::kBrowse), Local(Text::kOutputFolder)));
    GroupBoxConverting->setTitle(Local(Text::kConversion));
    CheckBoxGPSExtract->setText(Local(Text::kSavingGPSData));
    MiscSettingsGroupBox->setTitle(Local(Text::kMiscSettings));
    SetLabelText(LabelLanguage, Local(Text::kLanguage));
    SetLabelText(LabelFileLimit, Local(Text::kFileSizeLimit));
    LabelFileLimit1->setText(Local(Text::kMegabytes));
    SetLabelText(LabelFileMask, Local(Text::kFileNameMask));
    SetHint(EditFileMask, Local(Text::kFileNameMaskHint));
    CheckBoxAutoScan->setText(Local(Text::kAutoscanWhenCardInserted));
    OkButton->setText(Local(Text::kOK));
    CancelButton->setText(Local(Text::kCancelButton));
}

// The size limit is missing here because MaskEditFileLimitExit has already put it into Ini.
void TSetupForm::ApplySettings() {
    Ini->SetInPath(InFolderEdit->text().toStdString());
    Ini->SetOutPath(OutFolderEdit->text().toStdString());
    Ini->SetFileMask(EditFileMask->text().toStdString());
    Ini->AutoScan = CheckBoxAutoScan->isChecked();
    // With no entry selected (a stored language outside the list) the language in use is stored,
    // never -1.
    const int index = ComboBoxLanguage->currentIndex();
    Ini->Language = index >= 0 ? index : LangCurrentIndex();
    Ini->GpsExtract = CheckBoxGPSExtract->isChecked();
    // Reads the values back, so that the fields show what Ini kept and FLanguage matches the
    // stored language before it is applied.
    LoadSettings();
    ApplyLanguage();
    // Written now, not only at the end of the run: a crash or a kill must not take back what
    // the user confirmed, nor leave an old card folder to the next start.
    platform::IoError error;
    // A failed save is reported but does not hold the dialog open; the settings stay in Ini for
    // this run.
    if (!Ini->Save(&error)) SetupMsgBox(SettingsNotSavedText(*Ini, error), kMbError);
    done(QDialog::Accepted);
}

// Enter on the default button or a keyboard shortcut can click a button while the limit field
// keeps the focus, so no FocusOut has stored the limit yet. Storing it twice does no harm: the
// field then shows the stored number, which reads back the same.
void TSetupForm::LeaveFocusedField() {
    if (focusWidget() == MaskEditFileLimit) MaskEditFileLimitExit();
}

// The input folder only has to be named, and it is not checked for existence; the output folder
// must exist or be created now. Each early return leaves the dialog open with the typed folders
// intact and not yet in Ini.
void TSetupForm::OkButtonClick() {
    LeaveFocusedField();
    if (InFolderEdit->text().isEmpty()) {
        SetupMsgBox(Local(Text::kInputFolderIsNotDefined), kMbError);
        return;
    }
    const QString out = OutFolderEdit->text();
    if (out.isEmpty()) {
        SetupMsgBox(Local(Text::kOutputFolderIsNotDefined), kMbError);
        return;
    }
    if (FolderExists(out.toStdString())) {
        ApplySettings();
        return;
    }
    // Any answer but Yes goes back to the dialog, so that the path can be corrected.
    if (SetupMsgBox(Local(Text::kOutputFolderDoesNotExistCreate), kMbQuestion) != kIdYes) return;
    if (!ForceFolder(out.toStdString())) {
        SetupMsgBox(Local(Text::kFolderCannotBeCreated), kMbError);
        return;
    }
    SetupMsgBox(Local(Text::kFolderWasCreatedSuccesfully), kMbInformation);
    ApplySettings();
}

// Pressing the button counts as leaving the limit field, so a limit typed there goes into Ini
// before the reload; Escape, through reject(), drops it instead.
void TSetupForm::CancelButtonClick() {
    LeaveFocusedField();
    CloseUnchanged();
}

// Reloading discards the other edits, and ApplyLanguage undoes a language that was only tried out.
// The result is Accepted, as after OK, so a caller can't tell the two apart by it.
void TSetupForm::CloseUnchanged() {
    LoadSettings();
    ApplyLanguage();
    done(QDialog::Accepted);
}

// A cancelled dialog leaves the typed folder as it was. The choice changes only the field; Ini
// gets it with OK.
void TSetupForm::InFolderButtonClick() {
    QString folder;
    if (BrowseFolder(&folder)) InFolderEdit->setText(folder);
}

void TSetupForm::OutFolderButtonClick() {
    QString folder;
    if (BrowseFolder(&folder)) OutFolderEdit->setText(folder);
}

// Only the display changes here; Ini->Language is written by ApplySettings.
void TSetupForm::ComboBoxLanguageChange(int index) {
    FLanguage = index;
    ApplyLanguage();
}

// Turns the entry into bytes and shows the result: "700" stores 700 << 20 = 734,003,200, while
// "2500" is stored as 1900 MiB and the field changes to 1900. An empty field stores 0.
void TSetupForm::MaskEditFileLimitExit() {
    int64_t mib = ReadLimitText(MaskEditFileLimit->text());
    // This bound also keeps the cast below from cutting off bits.
    if (mib < 0 || mib >= kMaxFileLimitMiB) mib = kMaxFileLimitMiB;
    Ini->MaxFileLen = static_cast<uint32_t>(mib << kMiBShift);
    ShowFileLimit();
}

// True only with a folder to use: a confirmed dialog that returns an empty path counts as
// cancelled.
bool TSetupForm::BrowseFolder(QString* folder) {
    FileDialogSpec spec;
    spec.name = QStringLiteral("BrowseFolder");
    spec.title = Local(Text::kSelectFolder);
    return Dialogs().ChooseFolder(this, spec, folder) && !folder->isEmpty();
}

int TSetupForm::SetupMsgBox(const QString& text, int flags) {
    return Dialogs().MsgBox(this, text, flags);
}

}  // namespace zopt
