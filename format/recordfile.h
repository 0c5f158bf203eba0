#pragma once

#include "mealtable.h"
#include "recordstatus.h"

class QIODevice;

// Writes the three tables in the record layout: per table the entry count,
// then each entry's key, item count and items. Nothing else is written.
RecordStatus writeRecords(QIODevice &device, const MealLog &log);

// Reads a whole record file into log. All or nothing: on success the three
// tables hold exactly the file's entries; on failure they are empty. Bytes
// after the dinner table are ignored.
RecordStatus readRecords(QIODevice &device, MealLog &log);
