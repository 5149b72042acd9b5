// The record list of the data conversion tab: its fill from the record table, the sort by a
// clicked heading, the ticks of Select all and Deselect all, and the copy of the ticks into the
// records' selection before a job.
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "manager/ui/form_filtering.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/record_table.h"

namespace zopt {

void TSDIAppForm::FillRecordList() {
    ListViewRecord->clear();
    if (forgetRecordsPending_) ForgetCardRecords();
    // The worker's count is that of the last scan; a deletion since may have emptied the table.
    const uint32_t count = std::min(WorkerRecordCount(), GetRecordCount());
    recordsListed_ = count > 0;
    UpdateControls();
    if (count == 0) return;
    FillRecordRows(ListViewRecord, count, [this](uint32_t index) { return RecordPasses(index); });
    SortRecordRows(ListViewRecord, FSortColumn, FSortAscending);
}

int TSDIAppForm::MarkCheckedRecords() {
    return MarkTickedRecords(ListViewRecord, GetRecordCount());
}

bool TSDIAppForm::RecordPasses(uint32_t index) const {
    return FormFiltering == nullptr || FormFiltering->RecordMatches(index);
}

void TSDIAppForm::SetAllChecks(bool value) {
    SetAllRowChecks(ListViewRecord, value);
}

void TSDIAppForm::ButtonSetAllClick() {
    SetAllChecks(true);
}

void TSDIAppForm::ButtonClearAllClick() {
    SetAllChecks(false);
}

void TSDIAppForm::ListViewRecordColumnClick(int column) {
    SortStateAfterClick(column, &FSortColumn, &FSortAscending);
    SortRecordRows(ListViewRecord, FSortColumn, FSortAscending);
}

}  // namespace zopt
