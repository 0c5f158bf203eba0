/*
 * Loads the whole log behind each listed backup to find its recorded days, keeping the order of
 * Backups::list. A backup that does not load still gets its row, with 0 days and null dates.
 */
#include "backupsummary.h"

#include "loadlog.h"
#include "recordeddays.h"

QList<BackupSummary> backupSummaries(const QString &logPath, const QString &root)
{
    QList<BackupSummary> summaries;
    for (const Backups::Entry &entry : Backups::list(logPath, root)) {
        BackupSummary summary;
        summary.entry = entry;
        const LoadedLog loaded = loadLog(entry.path);
        summary.readable = loaded.status.ok();
        if (summary.readable) {
            const RecordedSpan span = recordedSpan(loaded.log);
            summary.daysRecorded = span.days;
            summary.firstDay = span.first;
            summary.lastDay = span.last;
        }
        summaries.append(summary);
    }
    return summaries;
}
