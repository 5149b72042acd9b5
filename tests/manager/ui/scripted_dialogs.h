#pragma once
// A dialog seam for window tests: it records every message box and answers boxes and file
// dialogs from what the test queued, so no test waits for a person.
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

#include "manager/ui/dialog_seam.h"

namespace zopt::test {

struct ShownBox {
    QString title;
    QString text;
    int flags = 0;
};

class ScriptedDialogs : public DialogSeam {
  public:
    ScriptedDialogs() { SetDialogSeam(this); }
    ~ScriptedDialogs() override { SetDialogSeam(nullptr); }

    std::vector<ShownBox> boxes;
    // Answers of the next questions; a question with none queued is answered No.
    std::deque<int> answers;
    // Names of the next file dialogs; an empty string, or none queued, is a cancel.
    std::deque<QString> files;
    // The specs the file dialogs were opened with.
    std::vector<FileDialogSpec> fileDialogs;
    // Run inside each box, as the box's nested event loop would run events.
    std::function<void()> insideBox;
    // Run inside each file dialog, likewise.
    std::function<void()> insideFileDialog;

    int MsgBox(QWidget* owner, const QString& text, int flags) override {
        boxes.push_back(
            {owner != nullptr ? owner->window()->windowTitle() : QString(), text, flags});
        if (insideBox) insideBox();
        if ((flags & 0x0F) != kMbYesNo) return kIdOk;
        if (answers.empty()) return kIdNo;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool OpenFile(QWidget*, const FileDialogSpec& spec, QString* chosen) override {
        return Answer(spec, chosen);
    }
    bool SaveFile(QWidget*, const FileDialogSpec& spec, QString* chosen) override {
        return Answer(spec, chosen);
    }
    bool ChooseFolder(QWidget*, const FileDialogSpec& spec, QString* chosen) override {
        return Answer(spec, chosen);
    }

  private:
    bool Answer(const FileDialogSpec& spec, QString* chosen) {
        fileDialogs.push_back(spec);
        if (insideFileDialog) insideFileDialog();
        if (files.empty()) return false;
        const QString name = files.front();
        files.pop_front();
        if (name.isEmpty()) return false;
        *chosen = name;
        return true;
    }
};

}  // namespace zopt::test
