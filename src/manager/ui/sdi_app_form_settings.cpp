// The settings tab's own buttons: program settings, record filter, and reset, read and save of
// the recorder configuration; and the About button of the conversion tab.
#include <QFile>
#include <string>

#include "manager/ui/form_about.h"
#include "manager/ui/form_filtering.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/modal_scope.h"
#include "manager/ui/sdi_app_form.h"
#include "manager/ui/setup_form.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_names.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

std::string LocalPath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// The error text, then the file it concerns on a line of its own.
QString FileError(TextId id, const QString& fileName) {
    return QString::fromStdString(LangText(id)) + QLatin1Char('\n') + fileName;
}

}  // namespace

void TSDIAppForm::ResetRecorderSettings() {
    CfgResetDefaults();
    FVideoSource = CfgGetItem(Item::kVsource);
}

void TSDIAppForm::ButtonSetupClick() {
    if (SetupForm != nullptr) {
        const ModalScope scope(&dialogDepth_);
        SetupForm->exec();
    }
    UpdateView();
}

void TSDIAppForm::ButtonFilteringClick() {
    if (FormFiltering != nullptr) {
        const ModalScope scope(&dialogDepth_);
        FormFiltering->exec();
    }
    RefillRecordListWhenIdle();
}

void TSDIAppForm::ButtonResetSettingsClick() {
    StoreMovedTrackBars();
    if (MsgBox(QString::fromStdString(LangText(Text::kRestoreDefaultSettingsContinue)),
               kMbQuestion) != kIdYes) {
        return;
    }
    ResetRecorderSettings();
    UpdateView();
}

void TSDIAppForm::ButtonCfgReadClick() {
    StoreMovedTrackBars();
    QString fileName;
    {
        const ModalScope scope(&dialogDepth_);
        if (!Dialogs().OpenFile(this, OpenDialog1, &fileName)) return;
    }
    const bool read = CfgLoadFromFile(LocalPath(fileName));
    FVideoSource = CfgGetItem(Item::kVsource);
    // The pages show what the store holds, read or not; a failed read says so first.
    if (!read) MsgBox(FileError(Text::kFileReadError, fileName), kMbError);
    UpdateView();
}

void TSDIAppForm::ButtonCfgSaveClick() {
    // A button pressed by its mnemonic leaves the focus where it was: a bar just moved would
    // be saved at its old position.
    if (StoreMovedTrackBars()) UpdateView();
    QString fileName;
    {
        const ModalScope scope(&dialogDepth_);
        if (!Dialogs().SaveFile(this, SaveDialog1, &fileName)) return;
    }
    if (!CfgSaveToFile(LocalPath(fileName))) {
        MsgBox(FileError(Text::kWriteError, fileName), kMbError);
    }
}

void TSDIAppForm::SpeedButtonInfoClick() {
    if (FormAbout == nullptr) return;
    const ModalScope scope(&dialogDepth_);
    FormAbout->ShowAbout(windowTitle());
}

}  // namespace zopt
