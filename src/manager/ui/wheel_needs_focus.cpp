#include "manager/ui/wheel_needs_focus.h"

#include <QEvent>
#include <QWidget>

namespace zopt {

void WheelNeedsFocus::Guard(QWidget* control) {
    // The wheel focus policy would hand the control the focus before it sees the wheel.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr || control->hasFocus()) return false;
    // Ignored and filtered: the control never sees it, and the application hands it to the
    // parent, up to the page or the scroll area.
    event->ignore();
    return true;
}

}  // namespace zopt
