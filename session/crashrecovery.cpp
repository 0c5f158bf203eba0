#include "crashrecovery.h"

#include "pomaridoc.h"
#include "savelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("recovery-");

QString infoPathFor(const QString &copyPath)
{
    return copyPath.chopped(4) + QStringLiteral(".path");
}

QString lockPathFor(const QString &copyPath)
{
    return copyPath.chopped(4) + QStringLiteral(".lock");
}

// Beside the path file rather than in it: a run of an earlier version reads
// the whole path file as the path.
QString originPathFor(const QString &copyPath)
{
    return copyPath.chopped(4) + QStringLiteral(".origin");
}

} // namespace

CrashRecovery::CrashRecovery(CPomariDoc &document, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_folder(folder)
    // A process id can come back after a crash; with the start time the
    // name is still this run's own.
    , m_base(kPrefix + QString::number(QCoreApplication::applicationPid()) + u'-'
             + QString::number(QDateTime::currentMSecsSinceEpoch(), 36))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CrashRecovery::writeCopy);
    m_timer.start();
    connect(&document, &CPomariDoc::contentsChanged, this, &CrashRecovery::writeCopy);
    connect(&document, &CPomariDoc::modifiedChanged, this, &CrashRecovery::onModifiedChanged);
}

QString CrashRecovery::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                + QStringLiteral("/.local/state");
    return state + QStringLiteral("/pomari");
}

QString CrashRecovery::copyPath() const
{
    return QDir(m_folder).filePath(m_base + QStringLiteral(".pmr"));
}

void CrashRecovery::writeCopy()
{
    if (!m_document.IsModified())
        return;
    if (tryWriteCopy()) {
        m_failureReported = false;
    } else if (!m_failureReported) {
        m_failureReported = true;
        emit copyFailed(m_folder);
    }
}

bool CrashRecovery::tryWriteCopy()
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QString copy = copyPath();
    // The lock first, so that no one takes the copy for a dead run's; then
    // the origin and the path: a copy is only ever found together with its
    // path.
    if (!m_lock.isLocked() && m_lock.tryLock(lockPathFor(copy), true) != FileLock::Result::Locked)
        return false;
    const QByteArray original = m_document.GetPathName().toUtf8();
    return writeOrigin(copy)
           && writeFileAtomically(infoPathFor(copy),
                               [&original](QIODevice &device) {
                                   return device.write(original) == original.size();
                               },
                               OwnerChange::Refuse, Destination::ProgramOwn).ok()
           && saveLog(copy, m_document.log(), OwnerChange::Refuse, Destination::ProgramOwn).ok();
}

bool CrashRecovery::writeOrigin(const QString &copy)
{
    // Rewritten only when it says something new, not with every copy.
    const QByteArray record = m_originSource && !m_document.GetPathName().isEmpty()
                                  ? m_originSource().toRecord()
                                  : QByteArray();
    if (record == m_writtenOrigin)
        return true;
    const QString path = originPathFor(copy);
    const bool written = record.isEmpty() ? QFile::remove(path) || !QFile::exists(path)
                                          : writeFileAtomically(path, [&record](QIODevice &device) {
                                                return device.write(record) == record.size();
                                            }).ok();
    if (written)
        m_writtenOrigin = record;
    return written;
}

void CrashRecovery::removeCopy()
{
    const QString copy = copyPath();
    QFile::remove(copy);
    QFile::remove(infoPathFor(copy));
    QFile::remove(originPathFor(copy));
    m_writtenOrigin.clear();
    m_lock.removeAndUnlock();
    for (const Orphan &orphan : std::as_const(m_adopted))
        removeOrphan(orphan);
    m_adopted.clear();
}

void CrashRecovery::adopt(const Orphan &orphan)
{
    m_adopted.append(orphan);
}

void CrashRecovery::onModifiedChanged(bool modified)
{
    if (!modified)
        removeCopy();
}

QList<CrashRecovery::Orphan> CrashRecovery::findOrphans(const QString &folder)
{
    QList<Orphan> orphans;
    const QDir dir(folder);
    for (const QFileInfo &copy : dir.entryInfoList({kPrefix + QStringLiteral("*.pmr")}, QDir::Files)) {
        const QString info = infoPathFor(copy.filePath());
        auto claim = std::make_shared<FileLock>();
        // A run holds its copy's lock until it removes the copy; a folder
        // that cannot take a lock file still shows what it holds.
        if (claim->tryLock(lockPathFor(copy.filePath()), true) == FileLock::Result::Busy)
            continue;
        QFile infoFile(info);
        if (!infoFile.open(QIODevice::ReadOnly))
            continue;
        QFile originFile(originPathFor(copy.filePath()));
        std::optional<DiskSnapshot> origin;
        if (originFile.open(QIODevice::ReadOnly))
            origin = DiskSnapshot::fromRecord(originFile.read(4096));
        orphans.append({copy.filePath(), info, QString::fromUtf8(infoFile.readAll()), std::move(origin),
                        copy.lastModified(), std::move(claim)});
    }
    std::sort(orphans.begin(), orphans.end(),
              [](const Orphan &a, const Orphan &b) { return a.written > b.written; });
    return orphans;
}

void CrashRecovery::removeOrphan(const Orphan &orphan)
{
    QFile::remove(orphan.copyPath);
    QFile::remove(orphan.infoPath);
    QFile::remove(originPathFor(orphan.copyPath));
    if (orphan.claim && orphan.claim->isLocked())
        orphan.claim->removeAndUnlock();
    else
        QFile::remove(lockPathFor(orphan.copyPath));
}
