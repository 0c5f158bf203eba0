#pragma once

#include "fileguard.h"
#include "prompts.h"
#include "recentfilelist.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CPomariDoc;
class QWidget;

// The file commands on the one meal log: new, open, save, save as, recent
// files and closing, with the offer to save a modified log first. Every
// failure is reported to the user; each command returns whether it went
// through.
class DocumentCommands : public QObject
{
    Q_OBJECT

public:
    DocumentCommands(CPomariDoc &document, RecentFileList &recentFiles, QObject *parent = nullptr);

    // The window that owns the message boxes and file dialogs.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    bool newDocument();
    bool open();
    // Opens path after offering to save (unless offerToSave is false).
    bool openPath(const QString &path, bool offerToSave = true);
    // When another running Pomari has path open, or when the lock file
    // that would tell one cannot be used, says so and asks whether to open
    // it anyway; true when it may be opened.
    bool confirmOpenShared(const QString &path);
    // Opens path as it is: no offer to save, no question about other runs.
    bool openFile(const QString &path);
    // Opens a log read ahead of time from path, as openFile(path) would.
    bool openFile(const QString &path, LogPreload::Result read);
    bool openRecent(int index);
    // Restores a recovery copy (see CPomariDoc::RestoreDocument). origin
    // is the file as the copy's changes found it, when the copy says: a
    // save asks before writing over a file that is no longer so.
    RecordStatus restore(const QString &copyPath, const QString &originalPath,
                         const std::optional<DiskSnapshot> &origin);
    // The log's file as the log was last read from, saved to or restored
    // for it, with its digest.
    DiskSnapshot boundFile();
    bool save();
    bool saveAs();
    // Lets the user pick one of the log's backups and opens it as a modified
    // untitled log, after offering to save: no file changes until a save.
    bool restoreBackup();
    // Whether the log may be closed: offers to save a modified log.
    bool saveModified();
    // Tells other runs the log is no longer open here, for a program that
    // ends without closing it.
    void releaseLock() { m_lock.release(); }

    // Asks where to write an export of the log (title and type for the file
    // dialog), then makes its bytes, only once a file is chosen, and writes
    // them there atomically; false when cancelled or failed (the user has
    // been told why).
    bool exportTo(const QString &title, const Prompts::FileType &type, const QString &proposed,
                  const std::function<QByteArray()> &makeBytes);

    // Where save as proposes to keep a log without a file: 食事記録.pmr in
    // the user's documents folder, or in the home folder when there is none.
    static QString proposedUntitledPath();

signals:
    void recentFilesChanged();
    // A note for the status bar.
    void statusMessage(const QString &text);

private:
    bool saveTo(const QString &path);
    // Before writing over path: whether the file changed on disk since this
    // window read or saved it, and if so what the user wants.
    Prompts::ConflictChoice checkDiskConflict(const QString &path);
    // When the file at path is a log that records days the log here does
    // not, the sentence that says what it records; empty otherwise.
    QString recordsLostBySaving(const QString &path) const;
    // The log now belongs to another file (or to the same file as it is on
    // disk now): lock it, remember what it is and watch it.
    void onFileBound();
    void onDiskChanged();
    void rememberRecent(const QString &path);
    void forgetRecent(const QString &path);

    CPomariDoc &m_document;
    RecentFileList &m_recentFiles;
    QWidget *m_dialogParent = nullptr;
    DocumentLock m_lock;
    QString m_boundPath;
    DiskSnapshot m_snapshot;
    bool m_digestTried = false;
    // Taken before the log being opened was read (or the file as a restored
    // copy found it), for onFileBound.
    std::optional<DiskSnapshot> m_readSnapshot;
    QFileSystemWatcher m_watcher;
    // The state of the file the reload offer was last made for, so that it
    // is made once per change.
    DiskSnapshot m_offered;
    bool m_offering = false;
    bool m_backupFailureShown = false;
};
