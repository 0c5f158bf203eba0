#include "pomaridoc.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {classifyOpenFailure(path, false), path};

    RecordStatus status;
    // A pipe reports size 0 whatever it holds, so only a regular file can
    // be taken as empty without reading it.
    if (!file.isSequential() && file.size() == 0) {
        clear();
    } else {
        status = readRecords(file, *this);
        if (status.error == RecordError::FileGeneric)
            status.error = classifyIoFailure(file);
        status.path = path;
    }
    SetModifiedFlag(false);
    setPathAndTitle(status.ok() ? path : QString());
    emit contentsChanged();
    return status;
}

RecordStatus CPomariDoc::RestoreDocument(const QString &copyPath, const QString &originalPath)
{
    QFile file(copyPath);
    if (!file.open(QIODevice::ReadOnly))
        return {classifyOpenFailure(copyPath, false), copyPath};
    RecordStatus status = readRecords(file, *this);
    if (!status.ok()) {
        status.path = copyPath;
        return status;
    }
    setPathAndTitle(originalPath);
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
