#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class CPomariDoc;

// Keeps a copy of a log with unsaved changes where the next start finds it
// if this run dies: written every five minutes and whenever the log's
// contents change while modified, removed once there is nothing to lose.
class CrashRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 5 * 60 * 1000;

    // A copy left by a run that did not end cleanly.
    struct Orphan
    {
        QString copyPath;
        QString infoPath;
        QString originalPath;  // empty for an untitled log
        QDateTime written;
    };

    CrashRecovery(CPomariDoc &document, const QString &folder, QObject *parent = nullptr);

    // $XDG_STATE_HOME/pomari, by default ~/.local/state/pomari.
    static QString defaultFolder();
    // Copies left by runs that are no longer running, newest first.
    static QList<Orphan> findOrphans(const QString &folder);
    static void removeOrphan(const Orphan &orphan);

    // Writes the copy now if the log has unsaved changes.
    void writeCopy();
    void removeCopy();
    QString copyPath() const;

private:
    void onModifiedChanged(bool modified);

    CPomariDoc &m_document;
    QString m_folder;
    QTimer m_timer;
};
