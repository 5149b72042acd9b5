#pragma once
// The mouse wheel as the window system delivers it. A wheel event sent straight to a control is
// not spontaneous, and the application neither passes it on to the control's parents nor shows
// it to code that looks at where an event came from; a test of what the wheel does to a control
// that does not hold the focus needs the real path.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace zopt::test {

// Counts the wheel events that reach a widget.
class WheelArrivals final : public QObject {
  public:
    explicit WheelArrivals(QWidget* watched) : QObject(watched) {
        watched->installEventFilter(this);
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) ++count;
        return false;
    }
};

// One notch of the wheel (|delta| 120 up, -120 down) over the middle of |control|: a spontaneous
// event to the control's window, which the application hands to the widget under the pointer and
// then on to its parents while none takes it. False when |control| is not under the pointer
// there; otherwise |*wentPast| (when given) tells whether the wheel went on to its parent.
inline bool WindowSystemWheel(QWidget* control, int delta, bool* wentPast = nullptr) {
    QWidget* top = control->window();
    const QPoint at = control->mapTo(top, QPoint(control->width() / 2, control->height() / 2));
    QWidget* under = top->childAt(at);
    if (top->windowHandle() == nullptr || (under != control && !control->isAncestorOf(under)))
        return false;
    WheelArrivals parent(control->parentWidget());
    QWheelEvent wheel(QPointF(at), QPointF(top->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(top->windowHandle(), &wheel);
    if (wentPast != nullptr) *wentPast = parent.count > 0;
    return true;
}

}  // namespace zopt::test
