#pragma once
// The configuration utility's only window: a list of the manager's 65 controls, groups and pages
// with a check box each, and New, Open and Save for the layout file that the manager reads.
#include <QMainWindow>
#include <QString>

#include "platform/io_error.h"

class QAction;
class QFileDialog;
class QLabel;
class QShowEvent;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace zopt {

// The layout file: the encoded flags, and a placeholder showing where the manager's recorder
// parameter overrides go.
inline constexpr const char* kLayoutSection = "Configuration";
inline constexpr const char* kLayoutKey = "CfgString";
inline constexpr const char* kOverridesSection = "RecSettings";
inline constexpr const char* kPlaceholderKey = "parameter";
inline constexpr const char* kPlaceholderValue = "value";

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Clears the flags and ticks every box: a new layout shows everything.
    void NewCfg();
    // True when the file held a valid layout text; the boxes then show its flags. Otherwise the
    // boxes and the flags stay as they were.
    bool LoadCfg(const QString& fileName);
    // Takes the flags from the boxes and writes the layout text and the placeholder into the file,
    // keeping its other sections and keys, in one replacement of the file. True when both were
    // written; otherwise the file is as it was and |*error| (when given) tells why, when a file
    // operation failed.
    bool SaveCfg(const QString& fileName, platform::IoError* error = nullptr);

    // The result text in the status bar.
    QString StatusText() const;

  public slots:
    void FileNew1Execute();
    void FileOpen1Execute();
    void FileSave1Execute();

  protected:
    void showEvent(QShowEvent* event) override;
    // Ask for a file with the open or save dialog; false when the user cancelled. Tests replace
    // the dialogs here.
    virtual bool ChooseOpenFile(QString* fileName);
    virtual bool ChooseSaveFile(const QString& proposed, QString* fileName);

  private:
    void FormShow();
    void SetStatusText(const QString& text);
    bool HasAllItems() const;

    QToolBar* ToolBar1 = nullptr;
    QAction* FileNew1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSave1 = nullptr;
    QTableWidget* ListViewControls = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusLabel = nullptr;
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    // The name Save offers: the file last opened or saved.
    QString saveFileName_;
};

}  // namespace zopt
