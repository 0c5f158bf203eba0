#pragma once

#include "fileguard.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class CPomariDoc;

// Keeps a copy of a log with unsaved changes where the next start finds it
// if this run dies: written every five minutes and whenever the log's
// contents change while modified, removed once there is nothing to lose.
// Each copy has a lock file its run holds for as long as the copy exists;
// a copy whose lock nobody holds was left by a run that died.
class CrashRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 5 * 60 * 1000;

    // A copy left by a run that did not end cleanly, claimed (its lock held)
    // by this run for as long as any copy of this value lives, so that two
    // starts do not both restore it.
    struct Orphan
    {
        QString copyPath;
        QString infoPath;
        QString originalPath;  // empty for an untitled log
        QDateTime written;
        std::shared_ptr<FileLock> claim;
    };

    CrashRecovery(CPomariDoc &document, const QString &folder, QObject *parent = nullptr);

    // $XDG_STATE_HOME/pomari, by default ~/.local/state/pomari.
    static QString defaultFolder();
    // Copies no running program holds, newest first.
    static QList<Orphan> findOrphans(const QString &folder);
    static void removeOrphan(const Orphan &orphan);

    // Keeps orphan, whose changes are now in the log, until the log is
    // saved or its changes are let go; then removes it.
    void adopt(const Orphan &orphan);

    // Writes the copy now if the log has unsaved changes.
    void writeCopy();
    // Removes this run's copy and any adopted one: nothing is left to lose.
    void removeCopy();
    QString copyPath() const;

signals:
    // The copy could not be written into folder; sent once until a write
    // succeeds again.
    void copyFailed(const QString &folder);

private:
    void onModifiedChanged(bool modified);
    bool tryWriteCopy();

    CPomariDoc &m_document;
    QString m_folder;
    QString m_base;
    FileLock m_lock;
    QList<Orphan> m_adopted;
    bool m_failureReported = false;
    QTimer m_timer;
};
