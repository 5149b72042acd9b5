// Stand-in for the record list until its own file replaces this one: the list is only cleared,
// and the ticks of whatever rows it holds select their records.
#include <QTreeWidget>

#include "manager/ui/sdi_app_form.h"
#include "recordings/record_table.h"

namespace zopt {
namespace {

constexpr int kRecordIndexRole = Qt::UserRole;

}  // namespace

void TSDIAppForm::FillRecordList() {
    ListViewRecord->clear();
}

int TSDIAppForm::MarkCheckedRecords() {
    const uint32_t count = GetRecordCount();
    for (uint32_t i = 0; i < count; ++i) SetRecordSelected(i, false);
    int ticked = 0;
    for (int row = 0; row < ListViewRecord->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ListViewRecord->topLevelItem(row);
        const bool on = item->checkState(0) == Qt::Checked;
        SetRecordSelected(item->data(0, kRecordIndexRole).toUInt(), on);
        if (on) ++ticked;
    }
    return ticked;
}

void TSDIAppForm::ButtonSetAllClick() {}

void TSDIAppForm::ButtonClearAllClick() {}

void TSDIAppForm::ListViewRecordColumnClick(int) {}

}  // namespace zopt
