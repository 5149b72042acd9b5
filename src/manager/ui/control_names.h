#pragma once
// How a control makes itself known to screen readers and tests. Tests find it by its objectName,
// which no person hears. A screen reader calls it by its caption, by the label beside it or, when
// it has neither, by its hint, in the current language; after the name it reads the description,
// which is the hint, or nothing when there is none or the name already says it.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace zopt {

enum class Caption { kShown, kNone };

void MarkCaption(QWidget* control, Caption caption);

// A control with Caption::kShown is called by its current caption, whatever language the window
// shows. One with Caption::kNone is called by its hint once SetHint gives it one.
template <class Control>
Control* NameControl(Control* control, const char* name, Caption caption = Caption::kNone) {
    control->setObjectName(QString::fromLatin1(name));
    MarkCaption(control, caption);
    return control;
}

// How long a hint stays up.
inline constexpr int kHintDurationMs = 30000;

// A hint shows as the tool tip and, while the mouse is over the control, in the status bar; it is
// the control's description for a screen reader, and the name of a control without a caption.
// Each language change sets it again.
void SetHint(QWidget* control, const QString& hint);
// The hint SetHint gave the control; empty for none.
QString HintOf(const QWidget* control);

// A name that says what the control is where its caption does not ("> > >", a tab's number), in
// the current language; the visible caption stays. The description is kept in step.
void SetSpokenName(QWidget* control, const QString& name);
// What a screen reader calls the control: the name set for it, else its caption.
QString SpokenName(const QWidget* control);

// A caption as Qt reads it out: a single '&' marks the shortcut and is not spoken, "&&" is one.
QString WithoutShortcutMark(const QString& caption);

// A control with a label beside it is read out by the label's text, in whatever language the
// label shows: the label names it as its buddy (a label relation on the accessibility bus) and,
// since a list view reads no buddy, as its accessible name, which SetLabelText keeps in step. No
// hint takes the label's place.
void NameByLabel(QLabel* label, QWidget* control);

// A label's caption, and the name of the control it names. A label that names a control would take
// an ampersand of a language file for a shortcut mark: it is doubled there.
void SetLabelText(QLabel* label, const QString& text);

}  // namespace zopt
