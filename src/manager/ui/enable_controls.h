#pragma once
// Switches a group of controls on or off in one call, as the button tables of the jobs and of the
// card's arrival and removal list them.
#include <initializer_list>

#include <QWidget>

namespace zopt {

inline void Enable(std::initializer_list<QWidget*> controls, bool on) {
    for (QWidget* control : controls) control->setEnabled(on);
}

}  // namespace zopt
