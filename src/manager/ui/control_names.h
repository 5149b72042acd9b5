#pragma once
// How a control makes itself known to screen readers and tests: its name as objectName and as
// accessible description, and an accessible name that is its caption or, when it has none, its
// hint in the current language (its name until it has a hint).
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace zopt {

enum class Caption { kShown, kNone };

// Marks a control that shows no caption, so that SetHint makes its hint its accessible name.
inline constexpr const char* kNoCaptionProperty = "zoptNoCaption";

// A control with Caption::kShown leaves its accessible name empty, so that the accessibility
// layer reads its current caption whatever language the window shows.
template <class Control>
Control* NameControl(Control* control, const char* name, Caption caption = Caption::kNone) {
    const QString text = QString::fromLatin1(name);
    control->setObjectName(text);
    control->setAccessibleDescription(text);
    if (caption == Caption::kNone) {
        control->setAccessibleName(text);
        control->setProperty(kNoCaptionProperty, true);
    }
    return control;
}

// How long a hint stays up.
inline constexpr int kHintDurationMs = 30000;

// A hint shows as the tool tip and, while the mouse is over the control, in the status bar. A
// control without a caption is read out by its hint: each language change sets it again.
inline void SetHint(QWidget* control, const QString& hint) {
    control->setToolTip(hint);
    control->setStatusTip(hint);
    control->setToolTipDuration(kHintDurationMs);
    if (control->property(kNoCaptionProperty).toBool())
        control->setAccessibleName(hint.isEmpty() ? control->objectName() : hint);
}

// A control with a label beside it is read out by the label's text, in whatever language the
// label shows: the label names it as its buddy (a label relation on the accessibility bus) and,
// since a list view reads no buddy, as its accessible name, which SetLabelText keeps in step. No
// hint takes the label's place.
inline void NameByLabel(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    control->setAccessibleName(label->text());
    control->setProperty(kNoCaptionProperty, false);
}

// A label's caption, and the name of the control it names. A label that names a control would take
// an ampersand of a language file for a shortcut mark: it is doubled there.
inline void SetLabelText(QLabel* label, const QString& text) {
    QWidget* named = label->buddy();
    if (named == nullptr) {
        label->setText(text);
        return;
    }
    label->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    named->setAccessibleName(text);
}

}  // namespace zopt
