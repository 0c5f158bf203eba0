#pragma once

#include "fileguard.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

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
        // The original as the copy's changes found it; nullopt when the
        // copy does not say (an untitled log, a copy of an earlier version).
        std::optional<DiskSnapshot> origin;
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

    // Where a copy learns the file its log was read from or saved to, so
    // that restoring it can tell whether that file changed since.
    void setOriginSource(std::function<DiskSnapshot()> source) { m_originSource = std::move(source); }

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
    bool writeOrigin(const QString &copy);

    CPomariDoc &m_document;
    QString m_folder;
    QString m_base;
    FileLock m_lock;
    QList<Orphan> m_adopted;
    std::function<DiskSnapshot()> m_originSource;
    QByteArray m_writtenOrigin;
    bool m_failureReported = false;
    QTimer m_timer;
};
