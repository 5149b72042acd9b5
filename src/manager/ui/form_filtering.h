#pragma once
// Stand-in for the record filter dialog: a hidden dialog with its name and size, until its owner
// replaces this file with the real one.
#include <QDialog>

namespace zopt {

class TFormFiltering : public QDialog {
    Q_OBJECT

  public:
    explicit TFormFiltering(QWidget* parent = nullptr);
};

}  // namespace zopt
