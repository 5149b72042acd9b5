#pragma once
// Settings forms scroll under the mouse wheel: a track bar, combo box or spin box that the wheel
// passes over must not change a setting the user never chose. A guarded control takes the wheel
// only while it has the focus (it takes the focus by a click or the Tab key, not by the wheel);
// otherwise the wheel goes on to the page that holds it. Main thread only.
#include <QObject>

class QWidget;

namespace zopt {

class WheelNeedsFocus : public QObject {
    Q_OBJECT
  public:
    explicit WheelNeedsFocus(QObject* parent) : QObject(parent) {}
    void Guard(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zopt
