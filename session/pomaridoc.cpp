/*
 * Keeps the meal log together with its path, title and modified flag, and announces changes by
 * signal. Edits write into the tables, set the flag and then emit contentsChanged. Replacing the
 * whole log settles tables, flag and title first, then emits logReplaced before contentsChanged.
 * Failures of loading and saving come back to the caller as a RecordStatus.
 */
#include "pomaridoc.h"

#include "backups.h"
#include "loadlog.h"

#include <QFileInfo>

QString untitledTitle()
{
    return QStringLiteral("無題");
}

CPomariDoc::CPomariDoc(QObject *parent)
    : QObject(parent)
    , m_title(untitledTitle())
{
}

void CPomariDoc::SetModifiedFlag(bool modified)
{
    // An unchanged flag emits nothing, so of two edits in a row only the first can emit
    // modifiedChanged.
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CPomariDoc::LoseSavedState()
{
    SetModifiedFlag(true);
    // Emitted even when the log was already modified and the flag therefore stayed silent.
    emit savedStateLost();
}

void CPomariDoc::setPathAndTitle(const QString &path)
{
    m_path = path;
    // "/logs/may.dat" gives the title "may.dat".
    m_title = path.isEmpty() ? untitledTitle() : QFileInfo(path).fileName();
    emit titleChanged(m_title);
}

void CPomariDoc::replaceDay(const QString &key, const DayEntries &day)
{
    m_log.setDay(key, day);
    SetModifiedFlag(true);
    emit contentsChanged();
}

void CPomariDoc::replaceDays(const QList<std::pair<QString, DayEntries>> &days)
{
    // All days are in the tables before the one contentsChanged, so no view is told of a
    // half-applied list.
    for (const auto &[key, day] : days)
        m_log.setDay(key, day);
    SetModifiedFlag(true);
    emit contentsChanged();
}

DayLists CPomariDoc::ensureDay(const QString &key)
{
    DayLists lists;
    for (const Meal meal : kMeals)
        lists[meal] = m_log.table(meal).GetMealList(key).toList();
    return lists;
}

void CPomariDoc::OnNewDocument()
{
    m_log.clear();
    SetModifiedFlag(false);
    setPathAndTitle({});
    emit logReplaced();
    emit contentsChanged();
}

RecordStatus CPomariDoc::OnOpenDocument(const QString &path)
{
    return OnOpenDocument(path, loadLog(path));
}

RecordStatus CPomariDoc::OnOpenDocument(const QString &path, LoadedLog loaded)
{
    const RecordStatus status = loaded.status;
    if (!loaded.opened)
        return status;
    // A file that opened but did not read leaves an empty log.
    m_log = std::move(loaded.log);
    SetModifiedFlag(false);
    // After a failed read the path is dropped too, so the empty log is not tied to the unreadable
    // file.
    setPathAndTitle(status.ok() ? path : QString());
    emit logReplaced();
    emit contentsChanged();
    return status;
}

RecordStatus CPomariDoc::RestoreDocument(const QString &copyPath, const QString &originalPath)
{
    const RecordStatus status = loadLog(copyPath, m_log);
    if (!status.ok())
        return status;
    setPathAndTitle(originalPath);
    SetModifiedFlag(true);
    emit logReplaced();
    emit contentsChanged();
    return {};
}

RecordStatus CPomariDoc::OnSaveDocument(const QString &path, OwnerChange ownerChange)
{
    RecordStatus status;
    if (m_backupRoot.isEmpty()) {
        status = saveLog(path, m_log, ownerChange);
    } else {
        const Backups::SavedWithBackup saved = Backups::saveLog(path, m_log, m_backupRoot, ownerChange);
        // A failed backup is only announced; the status returned is that of the save.
        if (!saved.backup.ok())
            emit backupFailed(fileFailureMessage(saved.backup));
        status = saved.save;
    }
    // A failed save leaves flag, path and title alone, so unsaved changes still count as unsaved.
    if (!status.ok())
        return status;
    SetModifiedFlag(false);
    setPathAndTitle(path);
    return status;
}
