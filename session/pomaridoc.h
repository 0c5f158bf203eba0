#pragma once

#include "loadlog.h"
#include "mealtable.h"
#include "recordstatus.h"
#include "savelog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

// The one meal log of a run: the three meal tables with the file they came
// from, the title shown for them and whether they hold unsaved changes.
//
// The tables are read-only to everyone else: every change of the log goes
// through the change operations below, each of which marks the log modified
// and emits contentsChanged once.
class CPomariDoc : public QObject
{
    Q_OBJECT

public:
    explicit CPomariDoc(QObject *parent = nullptr);

    // A new, empty, untitled log with nothing to save.
    void OnNewDocument();
    // Reads the file at path. When it cannot be opened the log stays as it
    // was. Otherwise the log becomes the file's contents (a zero-length file
    // is an empty log), or, when the file cannot be read whole, an empty
    // untitled log; either way there is nothing to save.
    RecordStatus OnOpenDocument(const QString &path);
    // Takes a log already read from path as OnOpenDocument(path) would.
    RecordStatus OnOpenDocument(const QString &path, LoadedLog loaded);
    // Writes the log to path atomically (see writeFileAtomically): the old
    // file is replaced only once every byte is on disk, and stays as it was
    // on any failure. A save that is in place but not durable counts as
    // done; the status says so. A file the save replaces is first kept as a
    // backup (see Backups::keep) unless backups are off; a backup that fails
    // is reported through backupFailed and never stops the save.
    RecordStatus OnSaveDocument(const QString &path,
                                OwnerChange ownerChange = OwnerChange::Refuse);

    // Takes the log from a recovery copy: the tables come from copyPath, the
    // path and title from originalPath (empty for an untitled log), and the
    // log is marked modified, since its changes were never saved.
    RecordStatus RestoreDocument(const QString &copyPath, const QString &originalPath);

    // Where backups go; empty turns them off.
    void setBackupRoot(const QString &root) { m_backupRoot = root; }

    const MealLog &log() const { return m_log; }

    // --- Change operations
    // Gives each meal's table exactly day's entry for key (a list replaces
    // the entry, nullopt removes it).
    void replaceDay(const QString &key, const DayEntries &day);
    // Gives each day of days (a key and its entries) as replaceDay would,
    // all at once.
    void replaceDays(const QList<std::pair<QString, DayEntries>> &days);

    // The meal entry command's get-or-create step: each table without an
    // entry for key gets one with an empty list, without marking the log
    // modified and without telling the views. Returns the day's lists.
    DayLists ensureDay(const QString &key);

    QString GetPathName() const { return m_path; }
    QString GetTitle() const { return m_title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    // The file no longer holds what the log was read from or saved as (it
    // changed on disk and does not read): the log is modified, and no undo
    // brings it back to unmodified.
    void LoseSavedState();
    // Tells the views that the tables changed.
    void UpdateAllViews() { emit contentsChanged(); }

signals:
    void titleChanged(const QString &title);
    void modifiedChanged(bool modified);
    void contentsChanged();
    // The whole log was replaced (new, open, restore): what came before it
    // can no longer be undone.
    void logReplaced();
    // No state of the log is on disk any more (see LoseSavedState).
    void savedStateLost();
    // The file a save replaced could not be kept as a backup; message says why.
    void backupFailed(const QString &message);

private:
    void setPathAndTitle(const QString &path);

    MealLog m_log;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    QString m_backupRoot;
};

// The title of a log without a file.
QString untitledTitle();
