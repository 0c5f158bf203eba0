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

// Reads the record file of fileSize bytes open as fd, with the result
// readRecords gives, but on two threads: a second one reads from the first
// entry after offset secondFrom (the middle where it is -1) to the end,
// while this one reads up to there. The descriptor's position is neither
// used nor moved.
RecordStatus readRecordsAtOnce(int fd, qint64 fileSize, MealLog &log, qint64 secondFrom = -1);
