// Stand-in for the record list until its own file replaces this one: every record is listed (no
// filter yet), the ticks of the rows select their records, and the headings do not sort.
#include <QPushButton>
#include <QTreeWidget>

#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/record_table.h"

namespace zopt {

void TSDIAppForm::FillRecordList() {
    ListViewRecord->clear();
    const uint32_t count = WorkerRecordCount();
    if (count == 0) return;
    for (QPushButton* button : {ButtonConvert, ButtonDeleting, ButtonSetAll, ButtonClearAll}) {
        button->setEnabled(true);
    }
    FillRecordRows(ListViewRecord, count, [](uint32_t) { return true; });
    SortRecordRows(ListViewRecord, FSortColumn, FSortAscending);
}

int TSDIAppForm::MarkCheckedRecords() {
    MarkTickedRecords(ListViewRecord, WorkerRecordCount());
    return TickedRowCount(ListViewRecord);
}

void TSDIAppForm::ButtonSetAllClick() {
    SetAllRowChecks(ListViewRecord, true);
}

void TSDIAppForm::ButtonClearAllClick() {
    SetAllRowChecks(ListViewRecord, false);
}

void TSDIAppForm::ListViewRecordColumnClick(int) {}

}  // namespace zopt
