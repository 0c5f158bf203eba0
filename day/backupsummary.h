#pragma once

#include "backups.h"

#include <QDate>
#include <QList>

// A backup as the list of backups shows it.
struct BackupSummary
{
    Backups::Entry entry;
    bool readable = false;  // false: the counts and dates below are not known
    qsizetype daysRecorded = 0;
    QDate firstDay;  // null when no day holds records
    QDate lastDay;
};

// The backups of the log at logPath, newest first, each read for its days.
QList<BackupSummary> backupSummaries(const QString &logPath,
                                     const QString &root = Backups::defaultRoot());
