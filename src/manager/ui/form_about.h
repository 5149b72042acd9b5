#pragma once
// The About window: the program's name and version, its maker, the maker's address and rights.
#include <QDialog>
#include <QString>
#include <array>

class QEvent;
class QLabel;
class QMouseEvent;

namespace zopt {

class TFormAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // Applies the texts in the current language, with `title` as the first line, and shows the
    // window modally until a click anywhere in it or its close box.
    void ShowAbout(const QString& title);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void FormClick();

  private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
};

}  // namespace zopt
