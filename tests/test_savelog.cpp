// Writing a log, or any file, so that the old file survives every failure:
// what is refused, what the new file keeps of the old one, the messages,
// and the command line's --import-json onto a full disk or an odd target.

#include "recordfile.h"
#include "recordjson.h"
#include "recordstatus.h"
#include "savelog.h"

#include "systemfixtures.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray recordBytes(const MealLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeRecords(buffer, log).ok());
    return buffer.data();
}

// A log of the given number of days, three meals each.
MealLog daysLog(int days)
{
    MealLog log;
    for (int day = 0; day < days; ++day) {
        const QString key = QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd"));
        log.m_breakfast.ReplaceMealList(key, {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
        log.m_lunch.ReplaceMealList(key, {QStringLiteral("鮭の塩焼き（1切れ）")});
        log.m_dinner.ReplaceMealList(key, {QStringLiteral("冷奴"), QStringLiteral("食パン")});
    }
    return log;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct stat statOf(const QString &path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                  | QDir::NoDotAndDotDot);
}

class SaveFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// --- Failures leave the old file ------------------------------------------------------------

TEST_F(SaveFile, FailedWriteKeepsTheOldBytesAndLeavesNothingBehind)
{
    const QByteArray oldBytes = recordBytes(sampleLog());
    const QByteArray newBytes = recordBytes(daysLog(40));
    const struct
    {
        const char *name;
        RecordError error;
        // Writes to the new file; may change the world around it.
        std::function<bool(QIODevice &)> write;
        QString keptIn;  // the folder that holds the old file afterwards
    } cases[] = {
        {"the writer gives up part-way", RecordError::FileGeneric,
         [&](QIODevice &device) {
             device.write(newBytes.left(newBytes.size() / 2));
             return false;
         },
         QStringLiteral("logs")},
        {"the folder is moved away before the rename", RecordError::BadPath,
         [&](QIODevice &device) {
             EXPECT_EQ(device.write(newBytes), newBytes.size());
             EXPECT_TRUE(QDir(m_dir.path()).rename(QStringLiteral("logs"), QStringLiteral("moved")));
             return true;
         },
         QStringLiteral("moved")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("logs")));
        const QString file = path(QStringLiteral("logs/log.pmr"));
        ASSERT_TRUE(writeBytes(file, oldBytes));

        const RecordStatus status = writeFileAtomically(file, c.write);
        EXPECT_EQ(status, (RecordStatus{c.error, file}));
        const QString kept = path(c.keptIn);
        EXPECT_EQ(readBytes(kept + QStringLiteral("/log.pmr")), oldBytes);
        EXPECT_EQ(entriesOf(kept), QStringList{QStringLiteral("log.pmr")});
        ASSERT_TRUE(QDir(kept).removeRecursively());
    }
}

TEST_F(SaveFile, WhatIsNoRegularFileIsNotReplaced)
{
    const struct
    {
        const char *name;
        // Makes the target; the reason to skip when it cannot.
        std::function<std::optional<std::string>(const QByteArray &)> make;
        mode_t kind;
    } cases[] = {
        {"a pipe",
         [](const QByteArray &target) -> std::optional<std::string> {
             if (::mkfifo(target.constData(), 0666) != 0)
                 return "cannot make a pipe";
             return std::nullopt;
         },
         S_IFIFO},
        {"a device like /dev/null",
         [](const QByteArray &target) -> std::optional<std::string> {
             if (::mknod(target.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 return "making a device needs the administrator";
             return std::nullopt;
         },
         S_IFCHR},
        {"a folder",
         [](const QByteArray &target) -> std::optional<std::string> {
             if (::mkdir(target.constData(), 0755) != 0)
                 return "cannot make a folder";
             return std::nullopt;
         },
         S_IFDIR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("target.pmr"));
        if (const auto problem = c.make(QFile::encodeName(target))) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << *problem << '\n';
            continue;
        }
        const QString link = path(QStringLiteral("link.pmr"));
        ASSERT_TRUE(QFile::link(target, link));
        const struct stat before = statOf(target);
        for (const QString &through : {target, link}) {
            EXPECT_EQ(saveLog(through, sampleLog()), (RecordStatus{RecordError::BadPath, through}));
            const struct stat after = statOf(target);
            EXPECT_EQ(after.st_mode & S_IFMT, c.kind);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        }
        EXPECT_EQ(entriesOf(m_dir.path()), QStringList({QStringLiteral("link.pmr"), QStringLiteral("target.pmr")}));
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::remove(target) || QDir(target).removeRecursively());
    }
}

TEST_F(SaveFile, LinkIsFollowedAndStaysALink)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    const QString file = path(QStringLiteral("real/log.pmr"));
    ASSERT_TRUE(writeBytes(file, recordBytes(sampleLog())));
    const QString link = path(QStringLiteral("log.pmr"));
    ASSERT_TRUE(QFile::link(file, link));

    ASSERT_TRUE(saveLog(link, daysLog(3)).ok());
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(readBytes(file), recordBytes(daysLog(3)));
    EXPECT_EQ(entriesOf(path(QStringLiteral("real"))), QStringList{QStringLiteral("log.pmr")});
}

// --- The new file keeps what the old one had ---------------------------------------------------

TEST_F(SaveFile, OwnerGroupAndSetgidAreKeptOrTheReplaceIsAsked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to give files to other users";
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 4322;
    const struct
    {
        const char *name;
        bool asOtherUser;       // save as kOtherUser, a member of kOtherGroup
        uid_t owner;            // the old file's owner
        gid_t group;            // and its group
        OwnerChange ownerChange;
        RecordError error;
        uid_t newOwner;
        gid_t newGroup;
    } cases[] = {
        {"the administrator keeps owner and group", false, kOwner, kGroup, OwnerChange::Refuse,
         RecordError::None, kOwner, kGroup},
        {"a member of the group is refused another's file", true, kOwner, kOtherGroup,
         OwnerChange::Refuse, RecordError::OtherOwner, kOwner, kOtherGroup},
        {"a member of the group allowed to take it keeps the group", true, kOwner, kOtherGroup,
         OwnerChange::Allow, RecordError::None, kOtherUser, kOtherGroup},
        // The system refuses the user that group for the new file; the
        // file is the user's own, not another user's.
        {"the owner's file in a group the owner is not in", true, kOtherUser, kGroup,
         OwnerChange::Refuse, RecordError::AccessDenied, kOtherUser, kGroup},
    };
    // The other user must reach the folder and write in it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    const QByteArray oldBytes = recordBytes(sampleLog());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("log.pmr"));
        ASSERT_TRUE(writeBytes(file, oldBytes));
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(name.constData(), 02664), 0);

        RecordStatus status;
        {
            std::optional<AsOtherUser> other;
            if (c.asOtherUser) {
                other.emplace();
                ASSERT_EQ(other->problem(), QString());
            }
            status = saveLog(file, daysLog(2), c.ownerChange);
        }
        EXPECT_EQ(status.error, c.error);
        const struct stat info = statOf(file);
        EXPECT_EQ(info.st_uid, c.newOwner);
        EXPECT_EQ(info.st_gid, c.newGroup);
        EXPECT_EQ(info.st_mode & 07777, 02664u);
        EXPECT_EQ(readBytes(file), status.ok() ? recordBytes(daysLog(2)) : oldBytes);
        EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("log.pmr")});
        ASSERT_TRUE(QFile::remove(file));
    }
}

// --- Messages ---------------------------------------------------------------------------------

TEST(SaveMessages, ControlCharactersInAPathAreShownNotPassedOn)
{
    const struct
    {
        QString path;
        QString shown;
    } cases[] = {
        {QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b.pmr"), QStringLiteral("/tmp/a\\u0000b.pmr")},
        {QStringLiteral("/tmp/行\n末\x1b[2J.pmr"), QStringLiteral("/tmp/行\\u000a末\\u001b[2J.pmr")},
        {QStringLiteral("/tmp/x\x7f") + QChar(0x85) + QStringLiteral(".pmr"), QStringLiteral("/tmp/x\\u007f\\u0085.pmr")},
        {QStringLiteral("/tmp/記録 (1).pmr"), QStringLiteral("/tmp/記録 (1).pmr")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(saveFailureMessage({RecordError::AccessDenied, c.path}),
                  c.shown + QStringLiteral(" へのアクセスは拒否されました。"));
        EXPECT_EQ(openFailureMessage({RecordError::FileNotFound, c.path}),
                  c.shown + QStringLiteral(" が見つかりませんでした。"));
    }
    EXPECT_EQ(saveLog(cases[0].path, sampleLog()), (RecordStatus{RecordError::BadPath, cases[0].path}));
}

// --- The command line's import -----------------------------------------------------------------

enum class Target { FullDisk, Pipe, Device, Folder, ReadOnlyFile, OthersFile };

struct ImportCase
{
    const char *name;
    Target target;
    int days;       // the imported log's size
    qint64 free;    // for FullDisk: the bytes left; -1 for just under the new file's size
    QString message;  // %1 is the target
};

void PrintTo(const ImportCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString kDiskFull = QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。");
const QString kBadPath = QStringLiteral("%1 に正しくないパスが含まれています。");

const ImportCase kImportCases[] = {
    {"SmallLogNothingFree", Target::FullDisk, 70, 0, kDiskFull},
    {"SmallLog4KiBFree", Target::FullDisk, 70, 4096, kDiskFull},
    {"SmallLogJustUnderItsSize", Target::FullDisk, 70, -1, kDiskFull},
    {"LargeLogNothingFree", Target::FullDisk, 7500, 0, kDiskFull},
    {"LargeLog64KiBFree", Target::FullDisk, 7500, 64 * 1024, kDiskFull},
    {"LargeLogJustUnderItsSize", Target::FullDisk, 7500, -1, kDiskFull},
    {"Pipe", Target::Pipe, 3, 0, kBadPath},
    {"DeviceLikeDevNull", Target::Device, 3, 0, kBadPath},
    {"Folder", Target::Folder, 3, 0, kBadPath},
    {"ReadOnlyFile", Target::ReadOnlyFile, 3, 0, QStringLiteral("%1 へのアクセスは拒否されました。")},
    {"AnotherUsersFile", Target::OthersFile, 3, 0,
     QStringLiteral("%1 はほかのユーザーのファイルです。所有者を変えずに保存することはできません。")},
};

class ImportWrite : public ::testing::TestWithParam<ImportCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Reachable by the other user that some cases run the program as.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    struct Result
    {
        int exitCode = -1;
        QString err;
    };

    Result runImport(const QString &json, const QString &target, bool asOtherUser) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral(".config")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        if (asOtherUser)
            process.setChildProcessModifier([] {
                if (!becomeOtherUser())
                    ::_exit(126);
            });
        process.start(QStringLiteral(POMARI_EXECUTABLE),
                      {QStringLiteral("--import-json"), json, target});
        Result result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "pomari did not finish";
            return result;
        }
        result.exitCode = process.exitCode();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QTemporaryDir m_dir;
};

TEST_P(ImportWrite, FailsWithTheCauseAndLeavesTheTargetAsItWas)
{
    const ImportCase &c = GetParam();
    const MealLog imported = daysLog(c.days);
    const QByteArray newBytes = recordBytes(imported);
    const QString json = path(QStringLiteral("days.json"));
    ASSERT_TRUE(writeBytes(json, mealLogToJson(imported)));
    const QByteArray oldBytes = recordBytes(sampleLog());

    std::optional<SmallDisk> disk;
    QString folder = path(QStringLiteral("out"));
    bool asOtherUser = false;
    if (c.target == Target::FullDisk) {
        disk.emplace(folder, newBytes.size() < 64 * 1024 ? 64 * 1024 : 4 * 1024 * 1024);
        if (!disk->problem().isEmpty())
            GTEST_SKIP() << disk->problem().toStdString();
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString target = folder + QStringLiteral("/good.pmr");
    const QByteArray name = QFile::encodeName(target);
    switch (c.target) {
    case Target::FullDisk:
        ASSERT_TRUE(writeBytes(target, oldBytes));
        // Just under: a whole page less than the new file needs.
        ASSERT_TRUE(disk->fillLeaving(c.free >= 0 ? c.free : (newBytes.size() - 1) / 4096 * 4096));
        break;
    case Target::Pipe:
        ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
        break;
    case Target::Device:
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "making a device needs the administrator";
        break;
    case Target::Folder:
        ASSERT_TRUE(QDir().mkpath(target));
        break;
    case Target::ReadOnlyFile:
    case Target::OthersFile:
        ASSERT_TRUE(writeBytes(target, oldBytes));
        ASSERT_EQ(::chmod(name.constData(), c.target == Target::ReadOnlyFile ? 0444 : 0664), 0);
        // As the administrator the write bits do not count: run as a user.
        asOtherUser = ::geteuid() == 0;
        if (c.target == Target::OthersFile && !asOtherUser)
            GTEST_SKIP() << "needs the administrator, to give a file to another user";
        if (asOtherUser) {
            const QByteArray folderName = QFile::encodeName(folder);
            ASSERT_EQ(::chown(folderName.constData(), kOtherUser, kOtherGroup), 0);
            ASSERT_EQ(::chown(name.constData(),
                              c.target == Target::ReadOnlyFile ? kOtherUser : kOtherUser + 1,
                              kOtherGroup),
                      0);
        }
        break;
    }
    const struct stat before = statOf(target);
    const QStringList entries = entriesOf(folder);

    const Result result = runImport(json, target, asOtherUser);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.message.arg(target) + u'\n');
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (S_ISREG(before.st_mode)) {
        const QByteArray bytes = readBytes(target);
        EXPECT_TRUE(bytes == oldBytes) << "the target now holds " << bytes.size() << " other bytes";
    }
    EXPECT_EQ(entriesOf(folder), entries);
}

INSTANTIATE_TEST_SUITE_P(Targets, ImportWrite, ::testing::ValuesIn(kImportCases),
                         [](const ::testing::TestParamInfo<ImportCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
