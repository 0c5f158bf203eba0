#include "documentcommands.h"

#include "backupdialog.h"
#include "backups.h"
#include "pomaridoc.h"
#include "prompts.h"
#include "recordeddays.h"
#include "savelog.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>

#include <utility>

DocumentCommands::DocumentCommands(CPomariDoc &document, RecentFileList &recentFiles,
                                   QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_recentFiles(recentFiles)
{
    // Every open, save, restore and new log sets the path and title.
    connect(&document, &CPomariDoc::titleChanged, this, &DocumentCommands::onFileBound);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentCommands::onDiskChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DocumentCommands::onDiskChanged);
    document.setBackupRoot(Backups::defaultRoot());
    // Said once: the next saves would fail for the same reason.
    connect(&document, &CPomariDoc::backupFailed, this, [this](const QString &why) {
        if (std::exchange(m_backupFailureShown, true))
            return;
        emit statusMessage(QStringLiteral("バックアップを書き込めませんでした。") + why);
    });
}

QString DocumentCommands::proposedUntitledPath()
{
    // Not the folder the program happened to be started from, where a diary
    // is hard to find again.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("食事記録.pmr"));
}

bool DocumentCommands::saveModified()
{
    if (!m_document.IsModified())
        return true;
    const QString path = m_document.GetPathName();
    QString name = path.isEmpty() ? m_document.GetTitle() : QFileInfo(path).fileName();
    if (name.isEmpty())
        name = untitledTitle();
    switch (Prompts::askSaveChanges(m_dialogParent, name)) {
    case Prompts::SaveChoice::Save:
        return save();
    case Prompts::SaveChoice::Discard:
        return true;
    case Prompts::SaveChoice::Cancel:
        return false;
    }
    return false;
}

bool DocumentCommands::newDocument()
{
    if (!saveModified())
        return false;
    m_document.OnNewDocument();
    return true;
}

bool DocumentCommands::open()
{
    if (!saveModified())
        return false;
    const QString path = Prompts::openFileName(m_dialogParent);
    return !path.isEmpty() && openPath(path, false);
}

bool DocumentCommands::openPath(const QString &path, bool offerToSave)
{
    if (offerToSave && !saveModified())
        return false;
    return confirmOpenShared(path) && openFile(path);
}

namespace {

// Why the lock file at lockPath is not used, for the user.
QString unsafeLockReason(UnsafeFile unsafe, const QString &lockPath)
{
    const QString name = printableText(QDir::toNativeSeparators(lockPath));
    switch (unsafe) {
    case UnsafeFile::Link:
        return QStringLiteral("%1 はシンボリック リンクです。").arg(name);
    case UnsafeFile::NotRegular:
        return QStringLiteral("%1 は通常のファイルではありません。").arg(name);
    case UnsafeFile::OtherOwner:
        return QStringLiteral("%1 はほかのユーザーのファイルです。").arg(name);
    case UnsafeFile::HardLinked:
        return QStringLiteral("%1 にはほかの名前 (ハード リンク) もあります。").arg(name);
    case UnsafeFile::None:
        break;
    }
    return {};
}

} // namespace

bool DocumentCommands::confirmOpenShared(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (const std::optional<DocumentLock::Owner> owner = m_lock.otherOwner(path))
        return Prompts::askOpenShared(m_dialogParent, name, owner->pid, owner->since);
    const UnsafeFile unsafe = m_lock.unsafeLockFile(path);
    return unsafe == UnsafeFile::None
           || Prompts::askOpenUnlocked(m_dialogParent, name,
                                       unsafeLockReason(unsafe, DocumentLock::lockPathFor(path)));
}

bool DocumentCommands::openFile(const QString &path)
{
    // The snapshot comes first, as in a read ahead: see LogPreload.
    DiskSnapshot snapshot = DiskSnapshot::take(path);
    return openFile(path, {std::move(snapshot), loadLog(path)});
}

bool DocumentCommands::openFile(const QString &path, LogPreload::Result read)
{
    m_readSnapshot = std::move(read.snapshot);
    const RecordStatus status = m_document.OnOpenDocument(path, std::move(read.loaded));
    m_readSnapshot.reset();
    if (!status.ok()) {
        Prompts::warn(m_dialogParent, openFailureMessage(status));
        return false;
    }
    rememberRecent(path);
    return true;
}

bool DocumentCommands::openRecent(int index)
{
    if (index < 0 || index >= m_recentFiles.paths().size())
        return false;
    const QString path = m_recentFiles.paths()[index];
    if (!saveModified())
        return false;
    if (openPath(path, false))
        return true;
    forgetRecent(path);
    return false;
}

RecordStatus DocumentCommands::restore(const QString &copyPath, const QString &originalPath,
                                       const std::optional<DiskSnapshot> &origin)
{
    m_readSnapshot = origin;
    const RecordStatus status = m_document.RestoreDocument(copyPath, originalPath);
    m_readSnapshot.reset();
    return status;
}

DiskSnapshot DocumentCommands::boundFile()
{
    // Only a log with changes to recover needs the digest, and it takes a
    // read of the whole file: once per file bound, when first asked for.
    if (!m_digestTried && m_snapshot.digest.isEmpty() && !m_boundPath.isEmpty())
        m_snapshot.addDigest(m_boundPath);
    m_digestTried = true;
    return m_snapshot;
}

bool DocumentCommands::save()
{
    const QString path = m_document.GetPathName();
    const QFileInfo file(path);
    // A read-only file goes to save as, which lets the user pick another
    // place instead of failing. The write bits count even for an
    // administrator, who could write anyway.
    const bool readOnly = file.exists()
                          && (!file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner));
    if (path.isEmpty() || readOnly)
        return saveAs();
    // The new file that replaces the old one is made in its folder: when
    // that is not writable, say so before offering another place.
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        Prompts::warn(m_dialogParent, saveFailureMessage({RecordError::AccessDenied, path}));
        return saveAs();
    }
    return saveTo(path);
}

bool DocumentCommands::saveAs()
{
    const QString current = m_document.GetPathName();
    const QString proposed = current.isEmpty() ? proposedUntitledPath() : current;
    const QString path = Prompts::saveFileName(m_dialogParent, proposed);
    if (path.isEmpty())
        return false;
    // The file dialog asked whether to replace the file; a diary that would
    // lose days gets a second question. The log's own file is not asked
    // about: days removed here were removed one undo step each, and a
    // change on disk is checked by saveTo.
    const bool ownFile = !m_boundPath.isEmpty() && QFileInfo(path) == QFileInfo(m_boundPath);
    if (!ownFile) {
        const QString lost = recordsLostBySaving(path);
        if (!lost.isEmpty() && !Prompts::askReplaceRecords(m_dialogParent, lost))
            return false;
    }
    return saveTo(path);
}

bool DocumentCommands::restoreBackup()
{
    if (!saveModified())
        return false;
    const QString logPath = m_document.GetPathName();
    BackupDialog dialog(logPath,
                        logPath.isEmpty() ? QList<BackupSummary>() : backupSummaries(logPath),
                        m_dialogParent);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return false;
    const RecordStatus status = restore(dialog.chosenPath(), QString(), std::nullopt);
    if (!status.ok()) {
        Prompts::warn(m_dialogParent, openFailureMessage(status));
        return false;
    }
    emit statusMessage(QStringLiteral("%1 のバックアップを無題の記録として開きました。")
                           .arg(printableText(QDir::toNativeSeparators(logPath))));
    return true;
}

bool DocumentCommands::saveTo(const QString &path)
{
    switch (checkDiskConflict(path)) {
    case Prompts::ConflictChoice::Cancel:
        return false;
    case Prompts::ConflictChoice::SaveAs:
        return saveAs();
    case Prompts::ConflictChoice::Overwrite:
        break;
    }
    RecordStatus status = m_document.OnSaveDocument(path);
    if (status.error == RecordError::OtherOwner) {
        if (!Prompts::askReplaceOthersFile(m_dialogParent, printableText(path)))
            return false;
        status = m_document.OnSaveDocument(path, OwnerChange::Allow);
    }
    if (!status.ok()) {
        Prompts::warn(m_dialogParent, saveFailureMessage(status));
        return false;
    }
    if (!status.durable)
        Prompts::warn(m_dialogParent, notDurableMessage(status.path));
    rememberRecent(path);
    return true;
}

bool DocumentCommands::exportTo(const QString &title, const Prompts::FileType &type,
                                const QString &proposed,
                                const std::function<QByteArray()> &makeBytes)
{
    const QString path = Prompts::saveFileName(m_dialogParent, title, proposed, type);
    if (path.isEmpty())
        return false;
    const QByteArray bytes = makeBytes();
    const FileStatus status = writeFileAtomically(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); });
    if (!status.ok()) {
        Prompts::warn(m_dialogParent, fileFailureMessage(status));
        return false;
    }
    if (!status.durable)
        Prompts::warn(m_dialogParent, notDurableMessage(status.path));
    emit statusMessage(QStringLiteral("%1 に書き出しました。").arg(QDir::toNativeSeparators(path)));
    return true;
}

Prompts::ConflictChoice DocumentCommands::checkDiskConflict(const QString &path)
{
    if (m_boundPath.isEmpty() || QFileInfo(path) != QFileInfo(m_boundPath)
        || m_snapshot.stillMatches(path))
        return Prompts::ConflictChoice::Overwrite;
    const QString lost = recordsLostBySaving(path);
    return Prompts::askOverwriteChanged(
        m_dialogParent, QFileInfo(path).fileName(),
        lost.isEmpty() ? QString()
                       : lost + QStringLiteral("このウィンドウの記録は %1 日分です。")
                                    .arg(recordedSpan(m_document.log()).days));
}

QString DocumentCommands::recordsLostBySaving(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return {};
    const LoadedLog onDisk = loadLog(path);
    if (!onDisk.status.ok() || !hasDaysMissingFrom(onDisk.log, m_document.log()))
        return {};
    return recordedSpanSentence(printableText(QDir::toNativeSeparators(path)), recordedSpan(onDisk.log));
}

void DocumentCommands::onFileBound()
{
    const QString path = m_document.GetPathName();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (path != m_boundPath)
        m_lock.release();
    m_boundPath = path;
    m_snapshot = m_offered = m_readSnapshot && !path.isEmpty() ? *m_readSnapshot
                                                               : DiskSnapshot::take(path);
    m_digestTried = false;
    if (path.isEmpty())
        return;
    removeStaleTemporaryFiles(QFileInfo(path).absolutePath());
    // Opened anyway while another run holds it: that run keeps the lock.
    m_lock.acquire(path);
    // A save by another program usually replaces the file, which a watch
    // on the file alone stops seeing; the folder's watch catches that.
    m_watcher.addPath(path);
    m_watcher.addPath(QFileInfo(path).absolutePath());
}

void DocumentCommands::onDiskChanged()
{
    const QString path = m_boundPath;
    if (path.isEmpty() || m_offering)
        return;
    if (QFileInfo::exists(path) && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
    if (m_snapshot.stillMatches(path) || m_offered.stillMatches(path) || !QFileInfo::exists(path))
        return;
    m_offered = DiskSnapshot::take(path);
    const QString name = QFileInfo(path).fileName();
    if (m_document.IsModified()) {
        emit statusMessage(
            QStringLiteral("%1 がほかのウィンドウまたはプログラムによって変更されました。").arg(name));
        return;
    }
    // Read before asking: a file that does not read must not take the place
    // of the log shown.
    LoadedLog loaded = loadLog(path);
    const QString failure = loaded.status.ok() ? QString() : openFailureMessage(loaded.status);
    m_offering = true;
    const bool reload = Prompts::askReload(m_dialogParent, name, failure);
    m_offering = false;
    if (m_boundPath != path || m_document.IsModified())
        return;
    if (failure.isEmpty()) {
        if (reload)
            openFile(path, {m_offered, std::move(loaded)});
        return;
    }
    // The log shown is now the only whole copy: it stays, to be saved back
    // over the file as it is now without a question.
    m_snapshot = m_offered;
    m_digestTried = false;
    m_document.LoseSavedState();
    const QString kept = QStringLiteral("%1 を読み込めません。%2表示中の記録はそのまま残し、"
                                        "保存されていない変更としました。保存すると、ディスク上のファイルを置き換えます。")
                             .arg(name, failure);
    if (reload)
        Prompts::warn(m_dialogParent, kept);
    else
        emit statusMessage(kept);
}

void DocumentCommands::rememberRecent(const QString &path)
{
    m_recentFiles.add(path);
    emit recentFilesChanged();
}

void DocumentCommands::forgetRecent(const QString &path)
{
    m_recentFiles.remove(path);
    emit recentFilesChanged();
}
