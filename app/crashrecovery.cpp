/*
 * Saves a modified log under a name made from the process id, next to a small file holding the
 * path the log came from. A timer and changes to the contents trigger the write; the log becoming
 * unmodified deletes both files. A later start calls findOrphans to list the pairs whose process
 * is gone, and removeOrphan to delete one.
 */
#include "crashrecovery.h"

#include "pomaridoc.h"
#include "savelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

const QString kPrefix = QStringLiteral("recovery-");

QString copyName(qint64 pid)
{
    return kPrefix + QString::number(pid) + QStringLiteral(".pmr");
}

// Swaps the four characters of .pmr, so recovery-123.pmr pairs with recovery-123.path.
QString infoPathFor(const QString &copyPath)
{
    return copyPath.chopped(4) + QStringLiteral(".path");
}

bool processIsRunning(qint64 pid)
{
    // A copy bearing this run's own id counts as left over, since ids are reused. Once writeCopy
    // has run, findOrphans would therefore list this run's copy too.
    if (pid == QCoreApplication::applicationPid())
        return false;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to another
    // user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

CrashRecovery::CrashRecovery(CPomariDoc &document, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_folder(folder)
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
    return QDir(m_folder).filePath(copyName(QCoreApplication::applicationPid()));
}

void CrashRecovery::writeCopy()
{
    if (!m_document.IsModified())
        return;
    if (!QDir().mkpath(m_folder))
        return;
    // The path first: a copy is only ever found together with its path.
    const QString copy = copyPath();
    // Empty for an untitled log; the empty file still has to exist for findOrphans to accept the
    // copy.
    const QByteArray original = m_document.GetPathName().toUtf8();
    if (!writeFileAtomically(infoPathFor(copy), [&original](QIODevice &device) {
             return device.write(original) == original.size();
         }).ok())
        return;
    saveLog(copy, m_document);
}

void CrashRecovery::removeCopy()
{
    const QString copy = copyPath();
    // The copy goes first: a path file left alone is never listed, because the search looks for
    // .pmr files.
    QFile::remove(copy);
    QFile::remove(infoPathFor(copy));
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
        bool isNumber = false;
        // From recovery-123.pmr this takes 123; a name without a plain number there is skipped.
        const qint64 pid = copy.completeBaseName().mid(kPrefix.size()).toLongLong(&isNumber);
        const QString info = infoPathFor(copy.filePath());
        if (!isNumber || processIsRunning(pid) || !QFile::exists(info))
            continue;
        QFile infoFile(info);
        if (!infoFile.open(QIODevice::ReadOnly))
            continue;
        orphans.append({copy.filePath(), info, QString::fromUtf8(infoFile.readAll()),
                        copy.lastModified()});
    }
    std::sort(orphans.begin(), orphans.end(),
              [](const Orphan &a, const Orphan &b) { return a.written > b.written; });
    return orphans;
}

void CrashRecovery::removeOrphan(const Orphan &orphan)
{
    QFile::remove(orphan.copyPath);
    QFile::remove(orphan.infoPath);
}
