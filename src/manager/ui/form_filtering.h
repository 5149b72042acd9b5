#pragma once
// The record filter dialog: bounds on the date, time of day, length, frame size, bit rates and
// frame rate of a recording, the record modes listed, and whether converted recordings are
// listed. It owns the committed criteria for the run ("show converted" lives in the program
// settings); the record list asks RecordMatches for every record when it is filled.
#include <QDialog>
#include <array>
#include <cstdint>

#include "manager/records/record_filter.h"

class QCheckBox;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace zopt {

class TFormFiltering : public QDialog {
    Q_OBJECT

  public:
    explicit TFormFiltering(QWidget* parent = nullptr);

    // Whether record |index| of the record table is listed: the stored limits, compared while the
    // dialog's check boxes are ticked as they are now, and the program's "show converted".
    bool RecordMatches(uint32_t index) const;

    // The committed criteria (tests and the list look at them; the switches of the check boxes
    // are what RecordMatches reads).
    const FilterCriteria& Criteria() const { return FCriteria; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void ButtonOKClick();
    void ButtonCancelClick();
    void CheckBoxDateFromClick();
    void CheckBoxDateToClick();
    void CheckBoxTimeFromClick();
    void CheckBoxTimeToClick();
    void CheckBoxLengthFromClick();
    void CheckBoxLengthToClick();
    void CheckBoxSizeXFromClick();
    void CheckBoxSizeXToClick();
    void CheckBoxSizeYFromClick();
    void CheckBoxSizeYToClick();
    void CheckBoxVideoBitrateFromClick();
    void CheckBoxVideoBitrateToClick();
    void CheckBoxAudioBitrateFromClick();
    void CheckBoxAudioBitrateToClick();
    void CheckBoxFPSFromClick();
    void CheckBoxFPSToClick();

  private:
    enum Side : int { kFrom = 0, kTo = 1, kSideCount = 2 };
    struct Bound {
        QCheckBox* box = nullptr;
        QLineEdit* edit = nullptr;
    };

    void CreateControls();
    QGroupBox* CreateRangeGroup(FilterCriterion criterion);
    QGroupBox* CreateResolutionGroup();
    QGroupBox* CreateRecordModeGroup();
    void CreateBound(FilterCriterion criterion, Side side, QWidget* parent);

    void FormShow();
    void ApplyLanguage();
    void ShowCriteria();
    // Stores every field, or nothing: false, with the dialog kept on the field that cannot be
    // read, when a number field is empty.
    bool StoreCriteria();
    // The check box of a bound switched: its edit follows.
    void SyncBoundEdit(FilterCriterion criterion, Side side);

    void EditChange(QLineEdit* edit);
    void MaskEditDateExit(QLineEdit* edit);
    void MaskEditTimeExit(QLineEdit* edit);
    void MaskEditLengthExit(QLineEdit* edit);
    void ClampOnExit(QLineEdit* edit);
    // The criterion and side of |edit|; false for an edit of no bound.
    bool FindBound(const QLineEdit* edit, int* criterion, int* side) const;

    void WriteDateEdit(QLineEdit* edit, int32_t packed);
    void WriteTimeEdit(QLineEdit* edit, int32_t packed);
    void WriteNumberEdit(QLineEdit* edit, int32_t value);
    static int32_t ReadDateEdit(const QLineEdit* edit);
    static int32_t ReadTimeEdit(const QLineEdit* edit);
    // False when the text is no decimal number.
    static bool ReadNumberEdit(const QLineEdit* edit, int32_t* value);

    // The committed criteria: the limits RecordMatches compares with and the switches the check
    // boxes are put back to.
    FilterCriteria FCriteria;
    bool FUpdating = false;

    std::array<std::array<Bound, kSideCount>, kFilterCriterionCount> bounds_{};
    std::array<QGroupBox*, kFilterCriterionCount> groups_{};
    // Text of each number edit after its last change, to refuse typing beyond three digits.
    std::array<std::array<QString, kSideCount>, kFilterCriterionCount> lastNumberText_{};

    QGroupBox* GroupBoxRecordMode = nullptr;
    QLabel* LabelX = nullptr;
    QLabel* LabelY = nullptr;
    QCheckBox* CheckBoxLinear = nullptr;
    QCheckBox* CheckBoxLoop1 = nullptr;
    QCheckBox* CheckBoxLoop2 = nullptr;
    QCheckBox* CheckBoxShowConverted = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

}  // namespace zopt
