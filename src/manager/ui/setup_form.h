#pragma once
// Stand-in for the program settings dialog: a hidden dialog with its name and size, until its owner
// replaces this file with the real one.
#include <QDialog>

namespace zopt {

class TSetupForm : public QDialog {
    Q_OBJECT

  public:
    explicit TSetupForm(QWidget* parent = nullptr);
};

}  // namespace zopt
