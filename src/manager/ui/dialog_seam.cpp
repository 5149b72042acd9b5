#include "manager/ui/dialog_seam.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "manager/ui/control_names.h"

namespace zopt {
namespace {

QMessageBox::Icon IconOf(int flags) {
    switch (flags & 0xF0) {
        case kMbIconError:
            return QMessageBox::Critical;
        case kMbIconWarning:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

void Prepare(QFileDialog& dialog, const FileDialogSpec& spec) {
    dialog.setObjectName(spec.name);
    dialog.setWindowTitle(spec.title);
    // Qt's own tool tips in the dialog become hints like the window's own, so that one its
    // translation words as the button's name (Russian "Back" and "Go back") is not read twice. A
    // language picked just now would put them back as the dialog opens: it comes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (QWidget* part : dialog.findChildren<QWidget*>()) {
        if (part->toolTip().isEmpty()) continue;
        SetHint(part, part->toolTip());
        part->setToolTip(QString());
    }
    if (!spec.filters.isEmpty()) dialog.setNameFilters(spec.filters);
    if (!spec.directory.isEmpty()) dialog.setDirectory(spec.directory);
    dialog.setSizeGripEnabled(true);
}

bool Run(QFileDialog& dialog, QString* chosen) {
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    *chosen = files.front();
    return true;
}

class RealDialogs final : public DialogSeam {
  public:
    int MsgBox(QWidget* owner, const QString& text, int flags) override {
        QMessageBox box(owner);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setWindowTitle(owner != nullptr ? owner->window()->windowTitle() : QString());
        // Language files and paths may hold '<' or '&': never let them become markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.setIcon(IconOf(flags));
        if ((flags & 0x0F) == kMbYesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        const int pressed = box.exec();
        if (pressed == QMessageBox::Yes) return kIdYes;
        if (pressed == QMessageBox::No) return kIdNo;
        return kIdOk;
    }

    bool OpenFile(QWidget* owner, const FileDialogSpec& spec, QString* chosen) override {
        QFileDialog dialog(owner);
        Prepare(dialog, spec);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        return Run(dialog, chosen);
    }

    bool SaveFile(QWidget* owner, const FileDialogSpec& spec, QString* chosen) override {
        QFileDialog dialog(owner);
        Prepare(dialog, spec);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!spec.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(spec.defaultSuffix);
        return Run(dialog, chosen);
    }

    bool ChooseFolder(QWidget* owner, const FileDialogSpec& spec, QString* chosen) override {
        QFileDialog dialog(owner);
        Prepare(dialog, spec);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        return Run(dialog, chosen);
    }
};

RealDialogs real_dialogs;
DialogSeam* current = &real_dialogs;

}  // namespace

DialogSeam& Dialogs() {
    return *current;
}

void SetDialogSeam(DialogSeam* seam) {
    current = seam != nullptr ? seam : &real_dialogs;
}

}  // namespace zopt
