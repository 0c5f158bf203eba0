#pragma once

#include "backupsummary.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The backups of a log, newest first, to pick one to open.
class BackupDialog : public QDialog
{
    Q_OBJECT

public:
    BackupDialog(const QString &logPath, const QList<BackupSummary> &backups,
                 QWidget *parent = nullptr);

    // The backup picked with 開く; empty when none is.
    QString chosenPath() const;

private:
    QTreeWidget *m_list;
    QPushButton *m_open;
};
