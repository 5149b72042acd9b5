#pragma once
// How a control makes itself known to screen readers and tests: its name as objectName and as
// accessible description, and an accessible name that is its caption, or its name when it has
// no caption.
#include <QWidget>

namespace zopt {

enum class Caption { kShown, kNone };

// A control with Caption::kShown leaves its accessible name empty, so that the accessibility
// layer reads its current caption whatever language the window shows.
template <class Control>
Control* NameControl(Control* control, const char* name, Caption caption = Caption::kNone) {
    const QString text = QString::fromLatin1(name);
    control->setObjectName(text);
    control->setAccessibleDescription(text);
    if (caption == Caption::kNone) control->setAccessibleName(text);
    return control;
}

// How long a hint stays up.
inline constexpr int kHintDurationMs = 30000;

// A hint shows as the tool tip and, while the mouse is over the control, in the status bar.
inline void SetHint(QWidget* control, const QString& hint) {
    control->setToolTip(hint);
    control->setStatusTip(hint);
    control->setToolTipDuration(kHintDurationMs);
}

}  // namespace zopt
