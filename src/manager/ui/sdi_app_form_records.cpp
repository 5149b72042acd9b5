// Stand-in for the record list until its own file replaces this one: the list is only cleared,
// and the ticks of whatever rows it holds select their records.
#include <QTreeWidget>

#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/record_table.h"

namespace zopt {

void TSDIAppForm::FillRecordList() {
    ListViewRecord->clear();
}

int TSDIAppForm::MarkCheckedRecords() {
    MarkTickedRecords(ListViewRecord, GetRecordCount());
    return TickedRowCount(ListViewRecord);
}

void TSDIAppForm::ButtonSetAllClick() {}

void TSDIAppForm::ButtonClearAllClick() {}

void TSDIAppForm::ListViewRecordColumnClick(int) {}

}  // namespace zopt
