// The firmware tab: the firmware files of the manager's folder and of the card with their
// versions, listed and copied by the firmware thread; the window asks and takes the new lists
// over on its card timer. Without the thread (window tests of other concerns) the tab stays idle.
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include "manager/jobs/thread_firmware.h"
#include "manager/ui/sdi_app_form.h"
#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

void FillListBox(QListWidget* list, const std::vector<std::string>& versions) {
    list->clear();
    for (const std::string& version : versions) list->addItem(QString::fromStdString(version));
}

}  // namespace

void TSDIAppForm::ConnectFirmwareHandlers() {
    connect(ButtonFwRefresh, &QPushButton::clicked, this, &TSDIAppForm::ButtonFwRefreshClick);
    connect(ButtonFwCopyToCard, &QPushButton::clicked, this, &TSDIAppForm::ButtonFwCopyToCardClick);
    connect(ButtonFwCopyFromCard, &QPushButton::clicked, this,
            &TSDIAppForm::ButtonFwCopyFromCardClick);
}

void TSDIAppForm::DisableFirmwareButtons() {
    firmwareListed_ = false;
    UpdateControls();
}

void TSDIAppForm::ButtonFwRefreshClick() {
    if (ThreadFirmware == nullptr) return;
    DisableFirmwareButtons();
    ThreadFirmware->RequestRefresh();
}

void TSDIAppForm::ButtonFwCopyToCardClick() {
    if (ThreadFirmware == nullptr || ListBoxFirmwareOnDisk->count() == 0) return;
    int selected = -1;
    for (int row = 0; row < ListBoxFirmwareOnDisk->count(); ++row) {
        if (ListBoxFirmwareOnDisk->item(row)->isSelected()) {
            selected = row;
            break;
        }
    }
    if (selected < 0) return;
    DisableFirmwareButtons();
    ThreadFirmware->RequestCopyToCard(selected);
}

void TSDIAppForm::ButtonFwCopyFromCardClick() {
    if (ThreadFirmware == nullptr || ListBoxFirmwareOnCard->count() == 0) return;
    DisableFirmwareButtons();
    // The first card file in sorted order, whatever row is selected.
    ThreadFirmware->RequestCopyFromCard(0);
}

void TSDIAppForm::FirmwareCardArrived() {
    if (ThreadFirmware == nullptr) return;
    ThreadFirmware->SetListingOn(true);
    ThreadFirmware->RequestRefresh();
}

void TSDIAppForm::FirmwareCardRemoved() {
    DisableFirmwareButtons();
    if (ThreadFirmware != nullptr) ThreadFirmware->SetListingOn(false);
    ListBoxFirmwareOnDisk->clear();
    ListBoxFirmwareOnCard->clear();
}

void TSDIAppForm::TakeFirmwareLists() {
    FirmwareLists lists;
    if (ThreadFirmware != nullptr && ThreadFirmware->TakeListsChanged(&lists)) {
        FillListBox(ListBoxFirmwareOnDisk, lists.DiskVersions);
        FillListBox(ListBoxFirmwareOnCard, lists.CardVersions);
        if (ListBoxFirmwareOnDisk->count() > 0) ListBoxFirmwareOnDisk->setCurrentRow(0);
        // The buttons wait for these lists; the requests and the card's removal take them away.
        // A request still waiting (the arrival's refresh asked while the first listing ran) would
        // drop a click's request: its own lists come next, and the buttons with them.
        firmwareListed_ = ThreadFirmware->Ready();
        UpdateControls();
        if (lists.CopyError.Failed()) {
            MsgBoxWhenFree(QString::fromStdString(LangText(Text::kWriteError)) + QLatin1Char('\n') +
                               QString::fromStdString(IoErrorText(lists.CopyError)),
                           kMbError);
        }
    }
}

}  // namespace zopt
