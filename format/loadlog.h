#pragma once

#include "mealtable.h"
#include "recordfile.h"
#include "recordstatus.h"

#include <QByteArray>
#include <QString>

// Reads the record file at path into log, all or nothing: log changes only
// on success. The open never blocks; folders, devices and sockets are
// refused, and a pipe is read up to kUnsizedInputCap bytes. A zero-length
// regular file is an empty log. A failure names path. When given, *opened
// tells whether the file was opened (and so the failure is in its contents).
RecordStatus loadLog(const QString &path, MealLog &log, bool *opened = nullptr);
// The same read, checked and failing alike, that keeps only the entries
// keep wants (see readRecords); an empty keep keeps them all.
RecordStatus loadLog(const QString &path, MealLog &log, const KeepEntry &keep);

// What reading a record file gave: the log (empty on failure), the status,
// and whether the file could be opened.
struct LoadedLog
{
    MealLog log;
    RecordStatus status;
    bool opened = false;
};
LoadedLog loadLog(const QString &path);

struct ReadableFile;
// The cause shown for a file that openReadable did not open.
RecordError openFailureCause(const ReadableFile &opened, const QString &path);

// Reads the whole file at path into bytes, opened as a log is: the open
// never blocks, only a regular file or a pipe is read, and never more than
// kUnsizedInputCap bytes. A failure names path.
RecordStatus readInputFile(const QString &path, QByteArray &bytes);
