/*
 * Starts, opens, restores and saves the document, keeping its modified flag, path and title in
 * step with the log. Where contents are replaced, contentsChanged comes last, so its listeners
 * find flag and title already set. A failed save or restore returns before touching them.
 */
#include "pomaridoc.h"

#include "loadlog.h"
#include "recordfile.h"

#include <QFile>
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
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CPomariDoc::setPathAndTitle(const QString &path)
{
    m_path = path;
    m_title = path.isEmpty() ? untitledTitle() : QFileInfo(path).fileName();
    emit titleChanged(m_title);
}

void CPomariDoc::OnNewDocument()
{
    clear();
    SetModifiedFlag(false);
    setPathAndTitle({});
    emit contentsChanged();
}

RecordStatus CPomariDoc::OnOpenDocument(const QString &path)
{
    bool opened = false;
    const RecordStatus status = loadLog(path, *this, &opened);
    if (!opened)
        return status;
    // A file that opened but failed to load leaves an empty, untitled document; one that did not
    // open leaves flag and title alone.
    if (!status.ok())
        clear();
    SetModifiedFlag(false);
    setPathAndTitle(status.ok() ? path : QString());
    emit contentsChanged();
    return status;
}

RecordStatus CPomariDoc::RestoreDocument(const QString &copyPath, const QString &originalPath)
{
    const RecordStatus status = loadLog(copyPath, *this);
    if (!status.ok())
        return status;
    setPathAndTitle(originalPath);
    // The contents came from the copy, not from originalPath, so they count as unsaved.
    SetModifiedFlag(true);
    emit contentsChanged();
    return {};
}

RecordStatus CPomariDoc::OnSaveDocument(const QString &path, OwnerChange ownerChange)
{
    const RecordStatus status = saveLog(path, *this, ownerChange);
    if (!status.ok())
        return status;
    SetModifiedFlag(false);
    setPathAndTitle(path);
    return {};
}
