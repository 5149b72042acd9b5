#pragma once
// Stand-in for the file test progress window: a hidden dialog with its name and size, until its
// owner replaces this file with the real one.
#include <QDialog>

namespace zopt {

class TFormFileTesting : public QDialog {
    Q_OBJECT

  public:
    explicit TFormFileTesting(QWidget* parent = nullptr);
};

}  // namespace zopt
