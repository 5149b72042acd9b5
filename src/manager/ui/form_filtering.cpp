#include "manager/ui/form_filtering.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "manager/ui/control_names.h"
#include "manager/ui/dialog_seam.h"
#include "manager/ui/local_text.h"
#include "settings/program_settings.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// A user types at most this many digits into a number field; a longer value written by the
// program (the video bit rate's 1024) is shown whole.
constexpr int kMaxTypedDigits = 3;

// Input masks: day.month.year; hours (first digit optional):minutes:seconds. Blanks show as '_'.
const char* const kDateMask = "99.99.99;_";
const char* const kTimeMask = "09:99:99;_";

constexpr int kMaskEditWidth = 72;
constexpr int kNumberEditWidth = 48;

enum class Kind { kDate, kTime, kLength, kNumber };

// One criterion of the dialog: its group, its check boxes and edits, and how it is edited.
struct CriterionSpec {
    const char* group;  // nullptr: the width and height share GroupBoxResolution
    TextId caption;
    const char* box[2];   // From, To
    const char* edit[2];  // From, To
    Kind kind;
};

// clang-format off
const CriterionSpec kCriteria[kFilterCriterionCount] = {
    {"GroupBoxDate", Text::kDate, {"CheckBoxDateFrom", "CheckBoxDateTo"},
     {"MaskEditDateFrom", "MaskEditDateTo"}, Kind::kDate},
    {"GroupBoxTime", Text::kTime, {"CheckBoxTimeFrom", "CheckBoxTimeTo"},
     {"MaskEditTimeFrom", "MaskEditTimeTo"}, Kind::kTime},
    {"GroupBoxLength", Text::kLength, {"CheckBoxLengthFrom", "CheckBoxLengthTo"},
     {"MaskEditLengthFrom", "MaskEditLengthTo"}, Kind::kLength},
    {nullptr, kNoText, {"CheckBoxSizeXFrom", "CheckBoxSizeXTo"},
     {"EditSizeXFrom", "EditSizeXTo"}, Kind::kNumber},
    {nullptr, kNoText, {"CheckBoxSizeYFrom", "CheckBoxSizeYTo"},
     {"EditSizeYFrom", "EditSizeYTo"}, Kind::kNumber},
    {"GroupBoxVideoBitrate", Text::kBitrateVideo,
     {"CheckBoxVideoBitrateFrom", "CheckBoxVideoBitrateTo"},
     {"EditVideoBitrateFrom", "EditVideoBitrateTo"}, Kind::kNumber},
    {"GroupBoxAudioBitrate", Text::kBitrateAudio,
     {"CheckBoxAudioBitrateFrom", "CheckBoxAudioBitrateTo"},
     {"EditAudioBitrateFrom", "EditAudioBitrateTo"}, Kind::kNumber},
    {"GroupBoxFPS", Text::kFPS, {"CheckBoxFPSFrom", "CheckBoxFPSTo"},
     {"EditFPSFrom", "EditFPSTo"}, Kind::kNumber},
};
// clang-format on

// The texts the edits hold when the form is made, before it is first shown.
const char* const kInitialMaskText[][2] = {
    {"01.01.00", "31.12.99"},
    {"00:00:00", "23:59:59"},
    {"00:00:00", "99:59:59"},
};

// The message for a text that is no whole number, in the dialog's language.
QString NotAnInteger(const QString& text) {
    return QString::fromStdString(LangFill(Text::kIsNotAValidIntegerValue, {text.toStdString()}));
}

}  // namespace

TFormFiltering::TFormFiltering(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    NameControl(this, "FormFiltering", Caption::kShown);
    FCriteria = DefaultFilterCriteria();
    CreateControls();
}

void TFormFiltering::CreateControls() {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(CreateRangeGroup(kFilterDate), 0, 0);
    grid->addWidget(CreateRangeGroup(kFilterTime), 0, 1);
    grid->addWidget(CreateRangeGroup(kFilterLength), 0, 2);
    grid->addWidget(CreateResolutionGroup(), 1, 0, 1, 2);
    grid->addWidget(CreateRangeGroup(kFilterFps), 1, 2);
    grid->addWidget(CreateRangeGroup(kFilterVideoBitrate), 2, 0);
    grid->addWidget(CreateRangeGroup(kFilterAudioBitrate), 2, 1);
    grid->addWidget(CreateRecordModeGroup(), 2, 2);

    CheckBoxShowConverted =
        NameControl(new QCheckBox(this), "CheckBoxShowConverted", Caption::kShown);
    grid->addWidget(CheckBoxShowConverted, 3, 0, 1, 2);
    ButtonOK = NameControl(new QPushButton(this), "ButtonOK", Caption::kShown);
    ButtonCancel = NameControl(new QPushButton(this), "ButtonCancel", Caption::kShown);
    ButtonOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, 3, 2);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormFiltering::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormFiltering::ButtonCancelClick);

    using Handler = void (TFormFiltering::*)();
    const Handler handlers[kFilterCriterionCount][kSideCount] = {
        {&TFormFiltering::CheckBoxDateFromClick, &TFormFiltering::CheckBoxDateToClick},
        {&TFormFiltering::CheckBoxTimeFromClick, &TFormFiltering::CheckBoxTimeToClick},
        {&TFormFiltering::CheckBoxLengthFromClick, &TFormFiltering::CheckBoxLengthToClick},
        {&TFormFiltering::CheckBoxSizeXFromClick, &TFormFiltering::CheckBoxSizeXToClick},
        {&TFormFiltering::CheckBoxSizeYFromClick, &TFormFiltering::CheckBoxSizeYToClick},
        {&TFormFiltering::CheckBoxVideoBitrateFromClick,
         &TFormFiltering::CheckBoxVideoBitrateToClick},
        {&TFormFiltering::CheckBoxAudioBitrateFromClick,
         &TFormFiltering::CheckBoxAudioBitrateToClick},
        {&TFormFiltering::CheckBoxFPSFromClick, &TFormFiltering::CheckBoxFPSToClick},
    };
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        for (int side = kFrom; side < kSideCount; ++side) {
            // A box the program puts into a new state runs its handler as a click would.
            connect(bounds_[c][side].box, &QCheckBox::toggled, this, handlers[c][side]);
        }
    }
    ApplyLanguage();
}

void TFormFiltering::CreateBound(FilterCriterion criterion, Side side, QWidget* parent) {
    const CriterionSpec& spec = kCriteria[criterion];
    Bound& bound = bounds_[criterion][side];
    bound.box = NameControl(new QCheckBox(parent), spec.box[side], Caption::kShown);
    bound.edit = NameControl(new QLineEdit(parent), spec.edit[side]);
    bound.edit->setEnabled(false);
    if (spec.kind == Kind::kNumber) {
        bound.edit->setFixedWidth(kNumberEditWidth);
        const int32_t limit = side == kFrom ? FCriteria.Ranges[criterion].From.Limit
                                            : FCriteria.Ranges[criterion].To.Limit;
        WriteNumberEdit(bound.edit, limit);
        connect(bound.edit, &QLineEdit::textEdited, this,
                [this, edit = bound.edit] { EditChange(edit); });
    } else {
        bound.edit->setFixedWidth(kMaskEditWidth);
        bound.edit->setInputMask(
            QString::fromLatin1(spec.kind == Kind::kDate ? kDateMask : kTimeMask));
        bound.edit->setText(QString::fromLatin1(kInitialMaskText[criterion][side]));
        // The clamps run when the focus leaves the edit, whatever the mask thinks of the text.
        bound.edit->installEventFilter(this);
    }
}

QGroupBox* TFormFiltering::CreateRangeGroup(FilterCriterion criterion) {
    auto* group = NameControl(new QGroupBox(this), kCriteria[criterion].group, Caption::kShown);
    groups_[criterion] = group;
    auto* grid = new QGridLayout(group);
    for (int side = kFrom; side < kSideCount; ++side) {
        CreateBound(criterion, static_cast<Side>(side), group);
        grid->addWidget(bounds_[criterion][side].box, side, 0);
        grid->addWidget(bounds_[criterion][side].edit, side, 1);
    }
    return group;
}

QGroupBox* TFormFiltering::CreateResolutionGroup() {
    auto* group = NameControl(new QGroupBox(this), "GroupBoxResolution", Caption::kShown);
    groups_[kFilterSizeX] = group;
    groups_[kFilterSizeY] = group;
    auto* grid = new QGridLayout(group);
    LabelX = NameControl(new QLabel(group), "LabelX", Caption::kShown);
    LabelY = NameControl(new QLabel(group), "LabelY", Caption::kShown);
    const std::pair<FilterCriterion, QLabel*> rows[] = {{kFilterSizeX, LabelX},
                                                        {kFilterSizeY, LabelY}};
    for (int row = 0; row < 2; ++row) {
        const auto [criterion, label] = rows[row];
        grid->addWidget(label, row, 0);
        for (int side = kFrom; side < kSideCount; ++side) {
            CreateBound(criterion, static_cast<Side>(side), group);
            grid->addWidget(bounds_[criterion][side].box, row, 1 + 2 * side);
            grid->addWidget(bounds_[criterion][side].edit, row, 2 + 2 * side);
        }
    }
    return group;
}

QGroupBox* TFormFiltering::CreateRecordModeGroup() {
    GroupBoxRecordMode = NameControl(new QGroupBox(this), "GroupBoxRecordMode", Caption::kShown);
    auto* column = new QVBoxLayout(GroupBoxRecordMode);
    CheckBoxLinear =
        NameControl(new QCheckBox(GroupBoxRecordMode), "CheckBoxLinear", Caption::kShown);
    CheckBoxLoop1 =
        NameControl(new QCheckBox(GroupBoxRecordMode), "CheckBoxLoop1", Caption::kShown);
    CheckBoxLoop2 =
        NameControl(new QCheckBox(GroupBoxRecordMode), "CheckBoxLoop2", Caption::kShown);
    for (QCheckBox* box : {CheckBoxLinear, CheckBoxLoop1, CheckBoxLoop2}) {
        box->setChecked(true);
        column->addWidget(box);
    }
    return GroupBoxRecordMode;
}

void TFormFiltering::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFormFiltering::FormShow() {
    ShowCriteria();
    ApplyLanguage();
}

void TFormFiltering::ApplyLanguage() {
    setWindowTitle(Local(Text::kRecordFilters));
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        if (kCriteria[c].group != nullptr) groups_[c]->setTitle(Local(kCriteria[c].caption));
        bounds_[c][kFrom].box->setText(Local(Text::kFrom));
        bounds_[c][kTo].box->setText(Local(Text::kTo));
    }
    GroupBoxRecordMode->setTitle(Local(Text::kRecordMode));
    groups_[kFilterSizeX]->setTitle(Local(Text::kResolution));
    LabelX->setText(Local(Text::kHorizontal));
    LabelY->setText(Local(Text::kVertical));
    // Sixteen boxes read "From" or "To": a box, and the edit beside it, is read out by what it
    // bounds and which end, "Date, From".
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        const QString what =
            c == kFilterSizeX   ? NameWithPlace(Local(Text::kResolution), LabelX->text())
            : c == kFilterSizeY ? NameWithPlace(Local(Text::kResolution), LabelY->text())
                                : Local(kCriteria[c].caption);
        for (int side = kFrom; side < kSideCount; ++side) {
            const QString bound = NameWithPlace(what, bounds_[c][side].box->text());
            SetSpokenName(bounds_[c][side].box, bound);
            SetSpokenName(bounds_[c][side].edit, bound);
        }
    }
    CheckBoxLinear->setText(Local(Text::kLinear));
    CheckBoxLoop1->setText(Local(Text::kLoop1));
    CheckBoxLoop2->setText(Local(Text::kLoop2));
    CheckBoxShowConverted->setText(Local(Text::kShowConvertedRecords));
    ButtonOK->setText(Local(Text::kOK));
    ButtonCancel->setText(Local(Text::kCancelButton));
}

void TFormFiltering::ShowCriteria() {
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        bounds_[c][kFrom].box->setChecked(FCriteria.Ranges[c].From.On);
        bounds_[c][kTo].box->setChecked(FCriteria.Ranges[c].To.On);
    }
    // A box already in its state raises nothing, and an edit opened for a fix may be enabled
    // under an unticked box.
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        SyncBoundEdit(static_cast<FilterCriterion>(c), kFrom);
        SyncBoundEdit(static_cast<FilterCriterion>(c), kTo);
    }
    CheckBoxLinear->setChecked(FCriteria.LinearOn);
    CheckBoxLoop1->setChecked(FCriteria.Loop1On);
    CheckBoxLoop2->setChecked(FCriteria.Loop2On);
    CheckBoxShowConverted->setChecked(Ini == nullptr || Ini->ShowConverted);
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        const FilterRange& range = FCriteria.Ranges[c];
        for (int side = kFrom; side < kSideCount; ++side) {
            QLineEdit* edit = bounds_[c][side].edit;
            const int32_t limit = side == kFrom ? range.From.Limit : range.To.Limit;
            switch (kCriteria[c].kind) {
                case Kind::kDate:
                    WriteDateEdit(edit, limit);
                    break;
                case Kind::kTime:
                case Kind::kLength:
                    WriteTimeEdit(edit, limit);
                    break;
                case Kind::kNumber:
                    WriteNumberEdit(edit, limit);
                    break;
            }
        }
    }
}

bool TFormFiltering::StoreCriteria() {
    // Everything is read first, so that a field that cannot be read leaves all criteria as they
    // were rather than half of them changed.
    FilterCriteria read = FCriteria;
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        FilterRange& range = read.Ranges[c];
        range.From.On = bounds_[c][kFrom].box->isChecked();
        range.To.On = bounds_[c][kTo].box->isChecked();
        for (int side = kFrom; side < kSideCount; ++side) {
            QLineEdit* edit = bounds_[c][side].edit;
            int32_t& limit = side == kFrom ? range.From.Limit : range.To.Limit;
            switch (kCriteria[c].kind) {
                case Kind::kDate:
                    limit = ReadDateEdit(edit);
                    break;
                case Kind::kTime:
                case Kind::kLength:
                    limit = ReadTimeEdit(edit);
                    break;
                case Kind::kNumber:
                    // Disabled edits are read too: an empty one is as wrong as an enabled one.
                    if (!ReadNumberEdit(edit, &limit)) {
                        Dialogs().MsgBox(this, NotAnInteger(edit->text()), kMbError);
                        // The field takes the fix even while its bound is off; the box stays
                        // as the user set it.
                        edit->setEnabled(true);
                        edit->setFocus();
                        edit->selectAll();
                        return false;
                    }
                    break;
            }
        }
    }
    read.LinearOn = CheckBoxLinear->isChecked();
    read.Loop1On = CheckBoxLoop1->isChecked();
    read.Loop2On = CheckBoxLoop2->isChecked();
    FCriteria = read;
    if (Ini != nullptr) Ini->ShowConverted = CheckBoxShowConverted->isChecked();
    return true;
}

bool TFormFiltering::RecordMatches(uint32_t index) const {
    FilterCriteria live = FCriteria;
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        live.Ranges[c].From.On = bounds_[c][kFrom].box->isChecked();
        live.Ranges[c].To.On = bounds_[c][kTo].box->isChecked();
    }
    live.LinearOn = CheckBoxLinear->isChecked();
    live.Loop1On = CheckBoxLoop1->isChecked();
    live.Loop2On = CheckBoxLoop2->isChecked();
    live.ShowConverted = Ini == nullptr || Ini->ShowConverted;
    return zopt::RecordMatches(index, live);
}

void TFormFiltering::ButtonOKClick() {
    // Enter presses OK without leaving the field being edited, a click leaves it first: both
    // store what leaving the field shows.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) ClampOnExit(edit);
    if (!StoreCriteria()) return;
    accept();
}

void TFormFiltering::ButtonCancelClick() {
    ShowCriteria();
    reject();
}

void TFormFiltering::SyncBoundEdit(FilterCriterion criterion, Side side) {
    const Bound& bound = bounds_[criterion][side];
    bound.edit->setEnabled(bound.box->isChecked());
}

void TFormFiltering::CheckBoxDateFromClick() {
    SyncBoundEdit(kFilterDate, kFrom);
}
void TFormFiltering::CheckBoxDateToClick() {
    SyncBoundEdit(kFilterDate, kTo);
}
void TFormFiltering::CheckBoxTimeFromClick() {
    SyncBoundEdit(kFilterTime, kFrom);
}
void TFormFiltering::CheckBoxTimeToClick() {
    SyncBoundEdit(kFilterTime, kTo);
}
void TFormFiltering::CheckBoxLengthFromClick() {
    SyncBoundEdit(kFilterLength, kFrom);
}
void TFormFiltering::CheckBoxLengthToClick() {
    SyncBoundEdit(kFilterLength, kTo);
}
void TFormFiltering::CheckBoxSizeXFromClick() {
    SyncBoundEdit(kFilterSizeX, kFrom);
}
void TFormFiltering::CheckBoxSizeXToClick() {
    SyncBoundEdit(kFilterSizeX, kTo);
}
void TFormFiltering::CheckBoxSizeYFromClick() {
    SyncBoundEdit(kFilterSizeY, kFrom);
}
void TFormFiltering::CheckBoxSizeYToClick() {
    SyncBoundEdit(kFilterSizeY, kTo);
}
void TFormFiltering::CheckBoxVideoBitrateFromClick() {
    SyncBoundEdit(kFilterVideoBitrate, kFrom);
}
void TFormFiltering::CheckBoxVideoBitrateToClick() {
    SyncBoundEdit(kFilterVideoBitrate, kTo);
}
void TFormFiltering::CheckBoxAudioBitrateFromClick() {
    SyncBoundEdit(kFilterAudioBitrate, kFrom);
}
void TFormFiltering::CheckBoxAudioBitrateToClick() {
    SyncBoundEdit(kFilterAudioBitrate, kTo);
}
void TFormFiltering::CheckBoxFPSFromClick() {
    SyncBoundEdit(kFilterFps, kFrom);
}
void TFormFiltering::CheckBoxFPSToClick() {
    SyncBoundEdit(kFilterFps, kTo);
}

void TFormFiltering::EditChange(QLineEdit* edit) {
    if (FUpdating) return;
    int criterion = 0;
    int side = 0;
    if (!FindBound(edit, &criterion, &side)) return;
    FUpdating = true;
    QString digits;
    for (const QChar ch : edit->text())
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) digits.append(ch);
    QString& last = lastNumberText_[criterion][side];
    // Typing that makes the number longer than three digits is refused, as a full field refuses
    // it; shortening a longer value written by the program is allowed.
    if (digits.size() > kMaxTypedDigits && digits.size() > last.size()) digits = last;
    last = digits;
    if (digits != edit->text()) edit->setText(digits);
    FUpdating = false;
}

bool TFormFiltering::FindBound(const QLineEdit* edit, int* criterion, int* side) const {
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        for (int s = kFrom; s < kSideCount; ++s) {
            if (bounds_[c][s].edit != edit) continue;
            *criterion = c;
            *side = s;
            return true;
        }
    }
    return false;
}

bool TFormFiltering::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) ClampOnExit(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

void TFormFiltering::ClampOnExit(QLineEdit* edit) {
    int criterion = 0;
    int side = 0;
    if (!FindBound(edit, &criterion, &side)) return;
    switch (kCriteria[criterion].kind) {
        case Kind::kDate:
            MaskEditDateExit(edit);
            break;
        case Kind::kTime:
            MaskEditTimeExit(edit);
            break;
        case Kind::kLength:
            MaskEditLengthExit(edit);
            break;
        case Kind::kNumber:
            break;
    }
}

void TFormFiltering::MaskEditDateExit(QLineEdit* edit) {
    if (FUpdating) return;
    FUpdating = true;
    edit->setText(QString::fromStdString(ClampDateText(edit->text().toStdString())));
    FUpdating = false;
}

void TFormFiltering::MaskEditTimeExit(QLineEdit* edit) {
    if (FUpdating) return;
    FUpdating = true;
    edit->setText(
        QString::fromStdString(ClampTimeText(edit->text().toStdString(), kMaxHoursOfDay)));
    FUpdating = false;
}

void TFormFiltering::MaskEditLengthExit(QLineEdit* edit) {
    if (FUpdating) return;
    FUpdating = true;
    edit->setText(
        QString::fromStdString(ClampTimeText(edit->text().toStdString(), kMaxLengthHours)));
    FUpdating = false;
}

void TFormFiltering::WriteDateEdit(QLineEdit* edit, int32_t packed) {
    edit->setText(QString::fromStdString(DateText(packed)));
}

void TFormFiltering::WriteTimeEdit(QLineEdit* edit, int32_t packed) {
    edit->setText(QString::fromStdString(TimeText(packed)));
}

void TFormFiltering::WriteNumberEdit(QLineEdit* edit, int32_t value) {
    FUpdating = true;
    const QString text = QString::number(value);
    edit->setText(text);
    int criterion = 0;
    int side = 0;
    if (FindBound(edit, &criterion, &side)) lastNumberText_[criterion][side] = text;
    FUpdating = false;
}

int32_t TFormFiltering::ReadDateEdit(const QLineEdit* edit) {
    return ReadDateText(edit->text().toStdString());
}

int32_t TFormFiltering::ReadTimeEdit(const QLineEdit* edit) {
    return ReadTimeText(edit->text().toStdString());
}

bool TFormFiltering::ReadNumberEdit(const QLineEdit* edit, int32_t* value) {
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok, 10);
    if (ok) *value = number;
    return ok;
}

}  // namespace zopt
