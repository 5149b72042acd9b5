#pragma once
// Stand-in for the advanced video input settings dialog: a hidden dialog with its name and size,
// until its owner replaces this file with the real one.
#include <QDialog>

namespace zopt {

class TFormSetupVin : public QDialog {
    Q_OBJECT

  public:
    explicit TFormSetupVin(QWidget* parent = nullptr);
};

}  // namespace zopt
