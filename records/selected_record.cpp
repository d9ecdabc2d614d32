#include "records/selected_record.h"

#include "records/selection_state.h"
#include "store/record_file.h"

SelectedRecord readSelectedRecord(const RecordFile& file, double selectedRecord) {
    SelectedRecord selected;
    selected.number = recordNumberOf(selectedRecord);
    if (!selected.number)
        return selected;
    const StoreResult<Record> read = file.readRecord(*selected.number);
    selected.fields = read.partial(); // the fields read before a failure too
    selected.read = read.ok();
    return selected;
}
