#pragma once
// Stand-in for the advanced camera settings dialog: a hidden dialog with its name and size, until
// its owner replaces this file with the real one.
#include <QDialog>

namespace zopt {

class TFormSetupCam : public QDialog {
    Q_OBJECT

  public:
    explicit TFormSetupCam(QWidget* parent = nullptr);
};

}  // namespace zopt
