// Backups of a log: which saves the retention rule keeps, how a replaced file
// is kept (a second name on the same disk, a copy elsewhere), that a backup
// which cannot be written never stops the save, and the list read back.

#include "backups.h"
#include "backupsummary.h"
#include "pomaridoc.h"

#include "filefixture.h"
#include "systemfixtures.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the backups from the rule up to the real disk. The rule comes first, as plain lists of
// save times given to Backups::expired() with a fixed "now", so no clock or file takes part. The
// file tests then let CPomariDoc save, or call Backups::keep() directly, and read the result back
// with Backups::list(), comparing bytes and inode numbers. The last group puts the backup folder
// on a separate, full or read-only place and expects the save to succeed all the same. The small
// helpers here build the times, written like "2026-12-17 23:00".
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// One save at noon on each day from first to last.
QList<QDateTime> dailyNoon(QDate first, QDate last)
{
    QList<QDateTime> times;
    for (QDate day = first; day <= last; day = day.addDays(1))
        times.append(QDateTime(day, QTime(12, 0)));
    return times;
}

// Both ends count: hours 1 to 12 give twelve saves, from 01:00 to 12:00. The hours must lie within
// 0 to 23 to make valid times.
QList<QDateTime> hourly(QDate day, int fromHour, int toHour)
{
    QList<QDateTime> times;
    for (int hour = fromHour; hour <= toHour; ++hour)
        times.append(QDateTime(day, QTime(hour, 0)));
    return times;
}

// One row of the rule's table: the saves that exist, the moment of asking, and exactly those that
// may be deleted.
struct RetentionCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // and underscores.
    const char *name;
    QDateTime now;
    QList<QDateTime> times;
    // Has to be in ascending order, since the test sorts the result before comparing the lists.
    QList<QDateTime> expired;
};

class Retention : public ::testing::TestWithParam<RetentionCase>
{};

TEST_P(Retention, KeepsLastSavesDaysAndMonths)
{
    const RetentionCase &c = GetParam();
    // The order in which expired() returns the times is left open by the sort below; a missing,
    // extra or repeated time still fails.
    QList<QDateTime> expired = Backups::expired(c.times, c.now);
    std::sort(expired.begin(), expired.end());
    EXPECT_EQ(expired, c.expired);
}

// Has to stay above the table: the table's rows use it during static initialization, which follows
// the order of definition here.
const QDate kToday(2026, 12, 17);

// Where a row is about days or months, saves that would fall under the last ten hide the effect.
// The rows for the new year and for the last of a day therefore add ten saves on the current day,
// so that the older ones depend on the other parts of the rule.
const RetentionCase kRetentionCases[] = {
    {"TenSavesAllKept", at("2026-12-17 23:00"), hourly(kToday, 1, 10), {}},
    // The last of the day is among the last ten: the two oldest go.
    {"TwelveSavesToday", at("2026-12-17 23:00"), hourly(kToday, 1, 12),
     {at("2026-12-17 01:00"), at("2026-12-17 02:00")}},
    // Three saves a day for five days: the last ten, then the last of the
    // days before them.
    {"SeveralADay", at("2026-12-17 23:00"),
     [] {
         QList<QDateTime> times;
         // Fifteen saves from 12-13 to 12-17. The last ten reach back to 12-14 18:00, and 12-13
         // 18:00 stays as the last of its day, so the four earlier ones of those two days go.
         for (QDate day = kToday.addDays(-4); day <= kToday; day = day.addDays(1))
             times += {QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(12, 0)),
                       QDateTime(day, QTime(18, 0))};
         return times;
     }(),
     {at("2026-12-13 09:00"), at("2026-12-13 12:00"), at("2026-12-14 09:00"),
      at("2026-12-14 12:00")}},
    // Each of the last 30 days (11-18 to 12-17) keeps its save; November's
    // last save is 11-30, so the days before 11-18 go.
    {"DailyFor47Days", at("2026-12-17 13:00"), dailyNoon(QDate(2026, 11, 1), kToday),
     dailyNoon(QDate(2026, 11, 1), QDate(2026, 11, 17))},
    // Monthly saves for two years: the last 12 months stay, the year before goes.
    {"MonthlyForTwoYears", at("2026-12-17 13:00"),
     [] {
         QList<QDateTime> times;
         // Runs from 2025-01-15 to 2026-12-15. The last ten begin at March 2026, so January and
         // February 2026 are kept by the monthly part of the rule.
         for (int i = 0; i < 24; ++i)
             times.append(QDateTime(QDate(2025, 1, 15).addMonths(i), QTime(8, 0)));
         return times;
     }(),
     [] {
         QList<QDateTime> times;
         for (int i = 0; i < 12; ++i)
             times.append(QDateTime(QDate(2025, 1, 15).addMonths(i), QTime(8, 0)));
         return times;
     }()},
    // Twelve months back from January 2026 starts at February 2025.
    {"MonthsAcrossNewYear", at("2026-01-05 23:00"),
     QList<QDateTime>{at("2025-01-31 12:00"), at("2025-02-01 12:00")} + hourly(QDate(2026, 1, 5), 1, 10),
     {at("2025-01-31 12:00")}},
    // The last save of a day, not the first.
    {"LastOfTheDay", at("2026-12-17 23:00"),
     QList<QDateTime>{at("2026-12-01 08:00"), at("2026-12-01 20:00")} + hourly(kToday, 1, 10),
     {at("2026-12-01 08:00")}},
};

INSTANTIATE_TEST_SUITE_P(Rule, Retention, ::testing::ValuesIn(kRetentionCases),
                         [](const ::testing::TestParamInfo<RetentionCase> &info) {
                             return std::string(info.param.name);
                         });

// As a save does: a new file in place of the old one, which backups may share.
bool replaceBytes(const QString &path, const QByteArray &bytes)
{
    // Written beside the target, so that the rename stays within one file system. The rename gives
    // the path a new inode and leaves the old one, with its bytes, to the backup that shares it;
    // writing into the file itself would change that backup too.
    const QString next = path + QStringLiteral(".next");
    return writeBytes(next, bytes)
           && ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

// Tells whether two paths are names of the same file. It gives 0 when stat() fails, so two missing
// files would look equal; the tests compare the bytes as well.
ino_t inodeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// GoogleTest makes a new object, and so a new folder, for each test. The backup root is named but
// not created, so a test can tell from its absence that nothing was kept.
class BackupFiles : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString root() const { return path(QStringLiteral("backups")); }

    QTemporaryDir m_dir;
};

TEST_F(BackupFiles, SaveKeepsTheReplacedFileAsASecondName)
{
    const QString log = path(QStringLiteral("diary.pmr"));
    const QByteArray oldBytes = recordBytes(sampleLog());
    ASSERT_TRUE(writeBytes(log, oldBytes));
    // Taken before the save, because afterwards the path leads to the new file.
    const ino_t oldFile = inodeOf(log);

    CPomariDoc document;
    document.setBackupRoot(root());
    QStringList failed;
    // Connected without a receiver object, the lambda runs directly inside OnSaveDocument(), so
    // the list is complete when the save returns.
    QObject::connect(&document, &CPomariDoc::backupFailed,
                     [&failed](const QString &message) { failed.append(message); });
    ASSERT_TRUE(document.OnSaveDocument(log).ok());

    const QList<Backups::Entry> entries = Backups::list(log, root());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(readBytes(entries[0].path), oldBytes);
    EXPECT_EQ(entries[0].size, oldBytes.size());
    // The same inode shows that the old file itself was kept under a second name and not copied.
    EXPECT_EQ(inodeOf(entries[0].path), oldFile);
    // The document was never loaded, so the save replaces the sample log with an empty one.
    EXPECT_EQ(readBytes(log), recordBytes(MealLog()));
    EXPECT_TRUE(QFileInfo(entries[0].path).path().startsWith(root() + QStringLiteral("/diary.pmr-")));
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(BackupFiles, NothingKeptForANewFileOrWithBackupsOff)
{
    CPomariDoc document;
    document.setBackupRoot(root());
    const QString log = path(QStringLiteral("new.pmr"));
    ASSERT_TRUE(document.OnSaveDocument(log).ok());
    EXPECT_FALSE(QFileInfo::exists(root()));

    // This document has no backup root, which turns backups off. The log exists by now, so there
    // is a file to replace and still nothing is kept.
    CPomariDoc off;
    ASSERT_TRUE(off.OnSaveDocument(log).ok());
    EXPECT_FALSE(QFileInfo::exists(root()));
}

TEST_F(BackupFiles, LogsOfTheSameNameInOtherFoldersStayApart)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("b")));
    const QString a = path(QStringLiteral("a/diary.pmr"));
    const QString b = path(QStringLiteral("b/diary.pmr"));
    ASSERT_TRUE(writeBytes(a, "a"));
    ASSERT_TRUE(writeBytes(b, "b"));
    // Both logs share the file name and the moment, so their folders alone can keep the backups
    // apart.
    const QDateTime now = at("2026-12-17 12:00");
    ASSERT_TRUE(Backups::keep(a, now, root()).status.ok());
    ASSERT_TRUE(Backups::keep(b, now, root()).status.ok());
    EXPECT_NE(Backups::folderFor(a, root()), Backups::folderFor(b, root()));
    ASSERT_EQ(Backups::list(a, root()).size(), 1);
    EXPECT_EQ(readBytes(Backups::list(a, root())[0].path), "a");
}

// Twelve saves on one day, by a clock the test sets: the files of the two
// oldest are deleted, the rest listed newest first.
TEST_F(BackupFiles, KeepDeletesWhatTheRuleLetsGo)
{
    const QString log = path(QStringLiteral("diary.pmr"));
    const QList<QDateTime> saves = hourly(kToday, 1, 12);
    for (const QDateTime &save : saves) {
        // Each save holds its own time as its content, so a backup can be matched to its save by
        // its bytes.
        ASSERT_TRUE(replaceBytes(log, save.toString(Qt::ISODate).toLatin1()));
        ASSERT_TRUE(Backups::keep(log, save, root()).status.ok());
    }
    const QList<Backups::Entry> entries = Backups::list(log, root());
    ASSERT_EQ(entries.size(), 10);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Newest first: entry 0 is saves[11] at 12:00 and entry 9 is saves[2] at 03:00. The saves
        // at 01:00 and 02:00 have gone.
        EXPECT_EQ(entries[i].savedAt, saves[saves.size() - 1 - i]);
        EXPECT_EQ(readBytes(entries[i].path), saves[saves.size() - 1 - i].toString(Qt::ISODate).toLatin1());
    }
    // Counts the files on the disk, so that expired backups merely left out of the list would be
    // noticed.
    EXPECT_EQ(QDir(Backups::folderFor(log, root())).entryList(QDir::Files).size(), 10);
}

TEST_F(BackupFiles, SummariesGiveTheDaysOfEachBackup)
{
    const QString log = path(QStringLiteral("diary.pmr"));
    ASSERT_TRUE(writeBytes(log, recordBytes(sampleLog())));
    ASSERT_TRUE(Backups::keep(log, at("2026-12-16 12:00"), root()).status.ok());
    // Replaced by rename, since writing into the log would also spoil the first backup, which may
    // be the same file.
    ASSERT_TRUE(replaceBytes(log, "not a log"));
    ASSERT_TRUE(Backups::keep(log, at("2026-12-17 12:00"), root()).status.ok());

    const QList<BackupSummary> summaries = backupSummaries(log, root());
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0].entry.savedAt, at("2026-12-17 12:00"));
    // A backup that is not a log stays in the list, marked unreadable, and does not hide the older
    // one.
    EXPECT_FALSE(summaries[0].readable);
    EXPECT_TRUE(summaries[1].readable);
    EXPECT_EQ(summaries[1].daysRecorded, 2);
    EXPECT_EQ(summaries[1].firstDay, QDate(2024, 1, 5));
    EXPECT_EQ(summaries[1].lastDay, QDate(2024, 1, 6));
}

enum class BackupPlace { OtherDisk, FullDisk, ReadOnlyDisk, ReadOnlyFolder };

struct PlaceCase
{
    const char *name;
    BackupPlace place;
    // For the other rows, the cause that keep() has to give.
    FileError error;  // None: the backup is a copy
};

class BackupPlaces : public ::testing::TestWithParam<PlaceCase>
{};

// The log is saved whatever becomes of its backup; a failure is reported
// with its cause.
TEST_P(BackupPlaces, NeverStopTheSave)
{
    const PlaceCase &c = GetParam();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("diary.pmr"));
    const QByteArray oldBytes = recordBytes(sampleLog());
    ASSERT_TRUE(writeBytes(log, oldBytes));
    QString root = dir.filePath(QStringLiteral("data"));
    // Declared after dir, so the disk is unmounted before the temporary folder that holds its
    // mount point is removed.
    std::optional<SmallDisk> disk;
    if (c.place == BackupPlace::ReadOnlyFolder) {
        if (::geteuid() == 0) {
            GTEST_SKIP() << "the administrator writes into read-only folders; the disk rows cover it";
        }
        ASSERT_TRUE(QDir().mkpath(root));
        // Reading and entering stay allowed; without the write permission no backup folder can be
        // created inside.
        ASSERT_TRUE(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // Mounted over root itself, so the log and its backups lie on different file systems.
        disk.emplace(root, 64 * 1024);
        if (!disk->problem().isEmpty()) {
            GTEST_SKIP() << disk->problem().toStdString();
        }
        if (c.place == BackupPlace::FullDisk) {
            // Done after mounting and before the save, so that the log, which lies outside this
            // disk, still has room.
            ASSERT_TRUE(disk->fillLeaving(0));
        }
        if (c.place == BackupPlace::ReadOnlyDisk) {
            ASSERT_TRUE(disk->remountReadOnly());
        }
    }

    CPomariDoc document;
    document.setBackupRoot(root + QStringLiteral("/backups"));
    QStringList failed;
    QObject::connect(&document, &CPomariDoc::backupFailed,
                     [&failed](const QString &message) { failed.append(message); });
    ASSERT_TRUE(document.OnSaveDocument(log).ok());
    EXPECT_EQ(readBytes(log), recordBytes(MealLog()));
    const QList<Backups::Entry> entries = Backups::list(log, root + QStringLiteral("/backups"));
    if (c.error == FileError::None) {
        EXPECT_EQ(failed.count(), 0);
        // A hard link cannot cross file systems, so a backup found here has to be a copy of the
        // old bytes.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(readBytes(entries[0].path), oldBytes);
        EXPECT_NE(inodeOf(entries[0].path), inodeOf(log));
    } else {
        ASSERT_EQ(failed.count(), 1);
        EXPECT_TRUE(entries.isEmpty());
        // The signal carries a message but no error code, so the backup is tried once more in the
        // same place to learn the cause.
        const Backups::Outcome again = Backups::keep(log, QDateTime::currentDateTime(),
                                                     root + QStringLiteral("/backups"));
        EXPECT_EQ(again.status.error, c.error);
        EXPECT_TRUE(failed.at(0).contains(root + QStringLiteral("/backups/diary.pmr-")));
    }
    // Gives the write permission back before dir deletes its tree.
    if (c.place == BackupPlace::ReadOnlyFolder)
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A read-only disk and a folder without write permission are different system errors, but both
// have to be reported as AccessDenied.
const PlaceCase kPlaceCases[] = {
    {"OtherDisk", BackupPlace::OtherDisk, FileError::None},
    {"FullDisk", BackupPlace::FullDisk, FileError::DiskFull},
    {"ReadOnlyDisk", BackupPlace::ReadOnlyDisk, FileError::AccessDenied},
    {"ReadOnlyFolder", BackupPlace::ReadOnlyFolder, FileError::AccessDenied},
};

INSTANTIATE_TEST_SUITE_P(Folders, BackupPlaces, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
