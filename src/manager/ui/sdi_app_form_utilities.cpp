// The utilities tab: the integrity test of an MP4 file, chosen in a file dialog and tested on
// the file-test thread behind a modal progress window.
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "manager/jobs/thread_file_testing.h"
#include "manager/ui/form_file_testing.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/modal_scope.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"
#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {

void TSDIAppForm::ConnectUtilitiesHandlers() {
    connect(ButtonFileName, &QPushButton::clicked, this, &TSDIAppForm::ButtonFileNameClick);
    connect(ButtonFileTesting, &QPushButton::clicked, this, &TSDIAppForm::ButtonFileTestingClick);
}

void TSDIAppForm::ButtonFileNameClick() {
    FileDialogSpec spec = OpenDialogFileTesting;
    spec.directory = QString::fromStdString(Ini->OutPath());
    QString chosen;
    bool picked = false;
    {
        const ModalScope scope(&dialogDepth_);
        picked = Dialogs().OpenFile(this, spec, &chosen);
    }
    if (picked) EditFileName->setText(chosen);
}

void TSDIAppForm::ButtonFileTestingClick() {
    // The text as it stands: an empty or wrong name is the test's read error.
    Mp4TestResult result = Mp4TestResult::kReadError;
    {
        const ModalScope scope(&dialogDepth_);
        result = FormFileTesting->RunTest(EditFileName->text());
    }
    switch (result) {
        case Mp4TestResult::kIntact:
            MsgBox(QString::fromStdString(LangText(Text::kFileWasTestedSuccesfully)),
                   kMbInformation);
            break;
        case Mp4TestResult::kReadError: {
            // The file and the system's reason on a line of their own, as a conversion tells it.
            QString text = QString::fromStdString(LangText(Text::kFileReadError));
            const std::string failure = ThreadFileTesting != nullptr
                                            ? IoErrorText(ThreadFileTesting->Failure())
                                            : std::string();
            if (!failure.empty()) text += QLatin1Char('\n') + QString::fromStdString(failure);
            MsgBox(text, kMbError);
            break;
        }
        case Mp4TestResult::kDamaged:
            MsgBox(QString::fromStdString(LangText(Text::kFileWasChangedOrDamaged)), kMbError);
            break;
        default:
            MsgBox(QString::fromStdString(LangText(Text::kTestWasCancelled)), kMbError);
            break;
    }
}

}  // namespace zopt
