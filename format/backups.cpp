/*
 * Keeps the file a save is about to replace as a time-named file in the log's own folder, then
 * deletes the ones the retention rule lets go. Keeping must come before the save, since it takes
 * whatever still lies at the log's path. The time in the file name is the only record of when a
 * backup was made: it is written there on keeping, read back when the folder is listed, and the
 * times so read decide what expires.
 */
#include "backups.h"

#include "atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Backups {

namespace {

// UTC, so that a change of the clock's zone never gives two saves one name.
const QString kNameFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QString kSuffix = QStringLiteral(".pmr");
constexpr qsizetype kLastSaves = 10;
constexpr qint64 kDays = 30;
constexpr int kMonths = 12;

// A log reached through a symbolic link resolves to its target, so both paths share one backup
// folder. The canonical path is empty while no file exists, hence the absolute path instead.
QString fullPath(const QString &logPath)
{
    const QFileInfo info(logPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString nameFor(const QDateTime &savedAt)
{
    return savedAt.toUTC().toString(kNameFormat) + kSuffix;
}

// Gives an invalid time for a name not in the backup form; list() leaves such files out, so keep()
// never deletes them.
QDateTime timeOfName(const QString &name)
{
    if (!name.endsWith(kSuffix))
        return {};
    QDateTime utc = QDateTime::fromString(name.chopped(kSuffix.size()), kNameFormat);
    if (!utc.isValid())
        return {};
    // The parsed digits carry local time at first; this relabels them as UTC without shifting
    // them, and only then does the conversion give the right local time.
    utc.setTimeSpec(Qt::UTC);
    return utc.toLocalTime();
}

FileStatus makeFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        return {};
    // mkpath does not say why: making the first missing folder again does.
    QString first = folder;
    // Climbs until the parent exists: for /a/b/c with only /a present it stops at /a/b. The second
    // test ends the climb where a path is its own parent.
    while (!QFileInfo::exists(QFileInfo(first).path()) && QFileInfo(first).path() != first)
        first = QFileInfo(first).path();
    const int error = ::mkdir(QFile::encodeName(first).constData(), 0700) == 0 ? 0 : errno;
    // A mkdir that now succeeds, or finds the name taken, gives no cause to pass on, so access
    // denied is reported.
    const bool unexplained = error == 0 || error == EEXIST;
    return {unexplained ? FileError::AccessDenied : fileErrorFromSystem(error), folder};
}

FileStatus copyInto(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {classifyOpenFailure(source, false), source};
    return writeFileAtomically(
        target,
        [&in](QIODevice &device) {
            char buffer[1 << 16];
            for (;;) {
                const qint64 read = in.read(buffer, sizeof buffer);
                // Zero is the end of the file and a complete copy; a negative count is a read
                // error and fails the write.
                if (read <= 0)
                    return read == 0;
                if (device.write(buffer, read) != read)
                    return false;
            }
        },
        OwnerChange::Allow, Destination::ProgramOwn);
}

} // namespace

QString defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Pomari/backups");
}

QString folderFor(const QString &logPath, const QString &root)
{
    const QString path = fullPath(logPath);
    // Eight hex digits, 32 bits of the hash, go into the folder name; the hash covers the path's
    // bytes as the file system sees them.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
    return root + u'/' + QFileInfo(path).fileName() + u'-' + QString::fromLatin1(hash.left(8));
}

Outcome keep(const QString &logPath, const QDateTime &now, const QString &root)
{
    const QString source = fullPath(logPath);
    if (!QFileInfo(source).isFile())
        return {};
    const QString folder = folderFor(logPath, root);
    if (const FileStatus made = makeFolder(folder); !made.ok())
        return {made, {}};
    // Two saves within a millisecond still keep two backups.
    QDateTime savedAt = now;
    // The name is the key, so a taken one moves the time on: if .005 exists, the backup becomes
    // .006.
    while (QFileInfo::exists(folder + u'/' + nameFor(savedAt)))
        savedAt = savedAt.addMSecs(1);
    const QString target = folder + u'/' + nameFor(savedAt);
    // The save puts a new file in place of the old one, so a second name for
    // the old one keeps it as it is, for no copying.
    FileStatus status;
    // Linking fails across file systems, for one, and any failure falls back to a copy. The flag
    // makes a symbolic link's target get the second name, not the link itself.
    if (::linkat(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD,
                 QFile::encodeName(target).constData(), AT_SYMLINK_FOLLOW)
        != 0)
        status = copyInto(source, target);
    if (!status.ok())
        return {status, {}};

    // Listed after the new backup is in place, so it counts among the last saves.
    QList<QDateTime> times;
    const QList<Entry> entries = list(logPath, root);
    for (const Entry &entry : entries)
        times.append(entry.savedAt);
    const QList<QDateTime> gone = expired(times, now);
    for (const Entry &entry : entries) {
        if (gone.contains(entry.savedAt))
            QFile::remove(entry.path);
    }
    return {status, target};
}

SavedWithBackup saveLog(const QString &path, const MealLog &log, const QString &root,
                        OwnerChange ownerChange)
{
    const Outcome backup = keep(path, QDateTime::currentDateTime(), root);
    const RecordStatus save = ::saveLog(path, log, ownerChange);
    if (save.ok())
        return {save, backup.status};
    // A failed save left the log under its own name, so removing the backup loses no data.
    if (!backup.backupPath.isEmpty())
        QFile::remove(backup.backupPath);
    return {save, {}};
}

QList<QDateTime> expired(QList<QDateTime> times, const QDateTime &now)
{
    std::sort(times.begin(), times.end(), std::greater<>());
    const QDate today = now.date();
    // Today counts as one of the days, hence the 1: on 31 March the first day is 2 March, and the
    // first month is April of the year before.
    const QDate firstDay = today.addDays(1 - kDays);
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(1 - kMonths);
    QSet<QDate> daysSeen;
    QSet<QDate> monthsSeen;
    QList<QDateTime> gone;
    for (qsizetype i = 0; i < times.size(); ++i) {
        const QDateTime &time = times.at(i);
        const QDate day = time.date();
        const QDate month(day.year(), day.month(), 1);
        // Newest first, so the first time seen on a day or in a month is its last save.
        const bool lastOfDay = day >= firstDay && !daysSeen.contains(day);
        const bool lastOfMonth = month >= firstMonth && !monthsSeen.contains(month);
        // Marked even for times kept by count alone. With twelve saves, all today, the first ten
        // stay; the other two find their day and month already seen and go.
        daysSeen.insert(day);
        monthsSeen.insert(month);
        if (i < kLastSaves || lastOfDay || lastOfMonth)
            continue;
        gone.append(time);
    }
    return gone;
}

QList<Entry> list(const QString &logPath, const QString &root)
{
    QList<Entry> entries;
    const QFileInfoList files =
        QDir(folderFor(logPath, root)).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QDateTime savedAt = timeOfName(file.fileName());
        if (savedAt.isValid())
            entries.append({file.absoluteFilePath(), savedAt, file.size()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.savedAt > b.savedAt; });
    return entries;
}

} // namespace Backups
