#include "manager/ui/enter_presses_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace zopt {
namespace {

class EnterPressesButton : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Ctrl+Enter and the like are left to whoever binds them; a held key presses once.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || !button->isEnabled()) return false;
        button->click();
        return true;
    }
};

}  // namespace

void LetEnterPressButtons(QWidget* window) {
    auto* filter = new EnterPressesButton(window);
    // A dialog the window holds has Enter for its default button already.
    const auto guard = [window, filter](QAbstractButton* button) {
        if (button->window() == window) button->installEventFilter(filter);
    };
    for (QPushButton* button : window->findChildren<QPushButton*>()) guard(button);
    for (QToolButton* button : window->findChildren<QToolButton*>()) guard(button);
}

}  // namespace zopt
