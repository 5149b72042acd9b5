#pragma once
// The program settings dialog: input and output folders, GPS extraction, language, the size
// limit of an output file, the file-name mask and autoscan. The folders are checked before
// anything is stored, a missing output folder can be created, the language switches live while
// it is chosen (and back on Cancel), and the size limit is stored as soon as its field is left.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace zopt {

// Fixed client size of the dialog.
inline constexpr int kSetupClientWidth = 546;
inline constexpr int kSetupClientHeight = 418;

class TSetupForm : public QDialog {
    Q_OBJECT

  public:
    explicit TSetupForm(QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape (the dialog has no close box) is a Cancel: the stored language comes back, and a
    // size limit typed but not yet left is dropped, not stored.
    void reject() override;

  private slots:
    void InFolderButtonClick();
    void OutFolderButtonClick();
    void ComboBoxLanguageChange(int index);
    void OkButtonClick();
    void CancelButtonClick();

  private:
    void CreateControls();
    void FormShow();
    void LoadSettings();
    void ShowFileLimit();
    void ApplyLanguage();
    void ApplySettings();
    void MaskEditFileLimitExit();
    // Enter presses OK without leaving the field being edited, a click leaves it first: both
    // store what leaving it stores.
    void LeaveFocusedField();
    // Shows the stored settings and language again and closes.
    void CloseUnchanged();
    // The folder chosen in the folder browser; false when none was chosen.
    bool BrowseFolder(QString* folder);
    int SetupMsgBox(const QString& text, int flags);

    // The language chosen in the dialog, current while it is open.
    int32_t FLanguage = 0;
    // Escape closes the dialog: the limit field loses the focus without storing its text.
    bool dropLimit_ = false;

    QGroupBox* FolderSelectGroupBox = nullptr;
    QLabel* InFolderLabel = nullptr;
    QLineEdit* InFolderEdit = nullptr;
    QPushButton* InFolderButton = nullptr;
    QLabel* OutFolderLabel = nullptr;
    QLineEdit* OutFolderEdit = nullptr;
    QPushButton* OutFolderButton = nullptr;
    QGroupBox* GroupBoxConverting = nullptr;
    QCheckBox* CheckBoxGPSExtract = nullptr;
    QGroupBox* MiscSettingsGroupBox = nullptr;
    QLabel* LabelLanguage = nullptr;
    QComboBox* ComboBoxLanguage = nullptr;
    QLabel* LabelFileLimit = nullptr;
    QLineEdit* MaskEditFileLimit = nullptr;
    QLabel* LabelFileLimit1 = nullptr;
    QLabel* LabelFileMask = nullptr;
    QLineEdit* EditFileMask = nullptr;
    QCheckBox* CheckBoxAutoScan = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace zopt
