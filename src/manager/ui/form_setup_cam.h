#pragma once
// The advanced settings of the built-in camera: gain, de-noise level, AGC, flicker suppression and
// image orientation. Each control stores its setting item the moment it changes (a track bar the
// user moved when it is left, and at the latest when the dialog closes); OK only closes.
#include <QDialog>

#include "recorder_config/option_lists.h"
#include "texts/text_ids.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zopt {

class CommitOnLeave;

class TFormSetupCam : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSetupCam(QWidget* parent = nullptr);

    // Binds every control afresh and shows the dialog modally.
    void ShowSettings();
    // Texts, visibility by the layout flags, and values, as each showing applies them.
    void FormShow();

    void LabelInit(QLabel* label, TextId text);
    void ComboBoxInit(QComboBox* box, const OptionList& list, int item, TextId hint);
    void CheckBoxInit(QCheckBox* box, int item, int bit, TextId caption, TextId hint);
    void TrackBarInit(QSlider* bar, int item, TextId hint);

    QLabel* LabelVideoGain;
    QSlider* TrackBarVSGain;
    QLabel* LabelDenoise;
    QSlider* TrackBarDenoise;
    QCheckBox* CheckBoxVSAGC;
    QCheckBox* CheckBoxVSFlicker;
    QLabel* LabelImageOrientation;
    QComboBox* ComboBoxImageOrientation;
    QPushButton* OkButton;

  public slots:
    void done(int result) override;

  private slots:
    void ComboBoxChange(int index);
    void CheckBoxChange(bool checked);
    void TrackBarChange(QWidget* bar);
    void OkButtonClick();
};

}  // namespace zopt
