#pragma once
// The advanced settings of the analogue video input: colour system and encoding mode, the latter
// for the 50 Hz or the 60 Hz input as the caller says. Each combo box stores its setting item the
// moment the user chooses; OK only closes.
#include <QDialog>

#include "recorder_config/option_lists.h"
#include "texts/text_ids.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zopt {

class TFormSetupVin : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSetupVin(QWidget* parent = nullptr);

    // Remembers which input's encoding mode to edit, binds every control and shows the dialog.
    void ShowSettings(bool ntsc);
    void FormShow();
    void SetNtsc(bool ntsc) { FNtsc = ntsc; }

    void LabelInit(QLabel* label, TextId text);
    void ComboBoxInit(QComboBox* box, const OptionList& list, int item, TextId hint);

    QLabel* LabelColorSystem;
    QComboBox* ComboBoxColorSystem;
    QLabel* LabelVideoEncodingMode;
    QComboBox* ComboBoxVideoEncodingMode;
    QPushButton* OkButton;

  private slots:
    void ComboBoxChange(int index);
    void OkButtonClick();

  private:
    bool FNtsc = false;
};

}  // namespace zopt
