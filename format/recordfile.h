#pragma once

#include "mealtable.h"
#include "recordstatus.h"

#include <QStringView>

#include <functional>

class QIODevice;

// Writes the three tables in the record layout: per table the entry count,
// then each entry's key, item count and items. Nothing else is written.
RecordStatus writeRecords(QIODevice &device, const MealLog &log);

// Which entries a read keeps, asked with each entry's key in file order.
// Keys that a table holds as one (equal up to a U+0000) must get the same
// answer, so that the entry kept for a key is the one a full read keeps.
using KeepEntry = std::function<bool(QStringView key)>;

// Reads a whole record file into log. All or nothing: on success the three
// tables hold exactly the file's entries; on failure they are empty. Bytes
// after the dinner table are ignored. Given keep, the whole file is still
// read and checked alike, and fails alike, but only the entries keep wants
// are built into the tables.
RecordStatus readRecords(QIODevice &device, MealLog &log, const KeepEntry &keep = {});
