#pragma once
// Every message box and file dialog of the manager goes through one object, so that tests can
// answer them without a person and see what would have been shown. The windows never create a
// QMessageBox or a QFileDialog themselves.
#include <QString>
#include <QStringList>

class QWidget;

namespace zopt {

// Style flags of a message box: icon and buttons in one number, as the callers pass them.
inline constexpr int kMbOk = 0x00;
inline constexpr int kMbYesNo = 0x04;
inline constexpr int kMbIconError = 0x10;
inline constexpr int kMbIconWarning = 0x30;
inline constexpr int kMbIconInformation = 0x40;
// The three combinations in use.
inline constexpr int kMbError = kMbIconError | kMbOk;              // 16
inline constexpr int kMbInformation = kMbIconInformation | kMbOk;  // 64
inline constexpr int kMbQuestion = kMbIconWarning | kMbYesNo;      // 52

// Ids of the button that closed a box; every question proceeds on kIdYes only.
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// What a file dialog asks for. `name` becomes the dialog's objectName, by which a test tells the
// dialogs apart; a screen reader calls a dialog by its title.
struct FileDialogSpec {
    QString name;
    QString title;
    QStringList filters;    // "Configuration data (*.cfg)", ...; the first is selected
    QString directory;      // folder shown first; empty: the dialog's own choice
    QString defaultSuffix;  // added to a typed name without one (save only)
};

class DialogSeam {
  public:
    virtual ~DialogSeam() = default;
    // A modal box owned by `owner`, titled with its window title, with `text` as plain text.
    // Returns the id of the button pressed (kIdOk, kIdYes or kIdNo).
    virtual int MsgBox(QWidget* owner, const QString& text, int flags) = 0;
    // An existing file to open; false when the user cancelled.
    virtual bool OpenFile(QWidget* owner, const FileDialogSpec& spec, QString* chosen) = 0;
    // A file name to save to (an existing file is confirmed first); false when cancelled.
    virtual bool SaveFile(QWidget* owner, const FileDialogSpec& spec, QString* chosen) = 0;
    // An existing folder; false when cancelled.
    virtual bool ChooseFolder(QWidget* owner, const FileDialogSpec& spec, QString* chosen) = 0;
};

// The seam in use: the real dialogs unless a test installed its own.
DialogSeam& Dialogs();
// Installs `seam` (not owned) in place of the real dialogs; nullptr restores them.
void SetDialogSeam(DialogSeam* seam);

}  // namespace zopt
