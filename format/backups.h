#pragma once

#include "filestatus.h"
#include "mealtable.h"
#include "recordstatus.h"
#include "savelog.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Earlier versions of a log, kept in the user's data folder each time a save
// replaces the file: one folder per log file, one file per save, named by
// the time of that save.
namespace Backups {

// The folder under which every log's backups live:
// $XDG_DATA_HOME/Pomari/backups, by default ~/.local/share/Pomari/backups.
QString defaultRoot();
// The folder of the log at logPath: its file name and a short hash of its
// full path, so that logs of the same name in different folders stay apart.
QString folderFor(const QString &logPath, const QString &root = defaultRoot());

// What keeping a backup did. A failure names the cause (fileFailureMessage).
struct Outcome
{
    FileStatus status;
    QString backupPath;  // empty when there was nothing to keep or it failed
};

// Keeps the file at logPath, which a save is about to replace, as the backup
// of the save at now, then deletes the backups the retention rule lets go.
// A hard link where the backup folder is on the same file system, else a copy
// written atomically. Nothing is kept when there is no file at logPath.
Outcome keep(const QString &logPath, const QDateTime &now, const QString &root = defaultRoot());

struct SavedWithBackup
{
    RecordStatus save;
    FileStatus backup;  // why the replaced file could not be kept, if it could not
};
// Saves log to path as saveLog does, first keeping the file it replaces in
// root. The backup never stops the save. When the save fails nothing was
// replaced: the backup is deleted and its own failure not reported.
SavedWithBackup saveLog(const QString &path, const MealLog &log, const QString &root,
                        OwnerChange ownerChange = OwnerChange::Refuse);

// The backups to delete out of times (the times of the saves) at now: all but
// the last ten, the last of each of the last 30 days and the last of each of
// the last 12 months (by the calendar dates the times carry).
QList<QDateTime> expired(QList<QDateTime> times, const QDateTime &now);

struct Entry
{
    QString path;
    QDateTime savedAt;  // local time
    qint64 size = 0;
};
// The backups of the log at logPath, newest first.
QList<Entry> list(const QString &logPath, const QString &root = defaultRoot());

} // namespace Backups
