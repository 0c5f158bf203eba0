// Writing a log, or any file, so that the old file survives every failure:
// what is refused, what the new file keeps of the old one, the new files
// of runs that died, the messages, and the command line's --import-json
// onto a full disk or an odd target.

#include "atomicfile.h"
#include "cli.h"
#include "commandline.h"
#include "csvexport.h"
#include "recordfile.h"
#include "recordjson.h"
#include "recordstatus.h"
#include "savelog.h"

#include "failingdisk.h"
#include "systemfixtures.h"
#include "filefixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A log of the given number of days, three meals each.
MealLog daysLog(int days)
{
    // The same count gives the same log, so the tests can build it a second time to work out the
    // bytes a saved file should hold.
    MealLog log;
    for (int day = 0; day < days; ++day) {
        // Counting on from 1 January 2020 gives each day its own key: with 40 days the keys run
        // from 20200101 to 20200209.
        const QString key = QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd"));
        log.m_breakfast.ReplaceMealList(key, {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
        log.m_lunch.ReplaceMealList(key, {QStringLiteral("鮭の塩焼き（1切れ）")});
        log.m_dinner.ReplaceMealList(key, {QStringLiteral("冷奴"), QStringLiteral("食パン")});
    }
    return log;
}

// lstat does not follow links, so for a link this describes the link itself, which the link test
// relies on. When the call fails, the test is marked failed and the zeroed struct comes back.
struct stat statOf(const QString &path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

QStringList entriesOf(const QString &folder)
{
    // System brings in pipes, devices and broken links, and Hidden the names that start with a
    // dot, such as .pomari-*.tmp. Without these flags a new file left behind would go unseen and
    // the checks on leftovers would prove nothing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                  | QDir::NoDotAndDotDot);
}

struct ImportResult
{
    // Stays -1 when the program did not finish in time, which matches neither the 0 nor the 1 that
    // callers expect.
    int exitCode = -1;
    QString err;
};

// Runs the program's --import-json of json into target, with home as its
// home and working folder; as the other user when given that user's program.
ImportResult runImport(const QString &home, const QString &json, const QString &target,
                       const OtherUsersProgram *asOtherUser = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set so that a configuration folder derived from either one lies under
    // home, not in the folders of whoever runs the tests.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // The error output is decoded as UTF-8 below and holds Japanese text, so the program gets a
    // UTF-8 locale whatever the test run itself has.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    if (asOtherUser)
        process.setChildProcessModifier([] {
            // This runs in the child between fork and exec. If the change of user fails, the child
            // must not go on with the old rights, and _exit ends it without running the test
            // program's exit handlers. The code 126 differs from the 0 and 1 the tests look for.
            if (!becomeOtherUser())
                ::_exit(126);
        });
    process.start(asOtherUser ? asOtherUser->path() : QStringLiteral(POMARI_EXECUTABLE),
                  {QStringLiteral("--import-json"), json, target});
    ImportResult result;
    // The wait is limited to two minutes, so a program that hangs, for example on opening a pipe,
    // becomes a failed test. The second wait collects the killed process before the QProcess is
    // destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "pomari did not finish: " << process.errorString().toStdString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

class SaveFile : public ::testing::Test
{
protected:
    // googletest makes a new fixture object for each test, so each one starts with an empty folder
    // of its own. A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Deletes the folder with its contents when the fixture goes, so tests need not clean up at
    // their end, only between cases that share the folder.
    QTemporaryDir m_dir;
};

// --- Failures leave the old file ------------------------------------------------------------

TEST_F(SaveFile, FailedWriteKeepsTheOldBytesAndLeavesNothingBehind)
{
    // Old and new bytes come from different logs, so a file that was replaced, wholly or in part,
    // cannot pass for the old one.
    const QByteArray oldBytes = recordBytes(sampleLog());
    const QByteArray newBytes = recordBytes(daysLog(40));
    const struct
    {
        const char *name;
        FileError error;
        // Writes to the new file; may change the world around it.
        std::function<bool(QIODevice &)> write;
        // Differs from logs only for the case that renames the folder, where the old file has to
        // be looked for under the folder's new name.
        QString keptIn;  // the folder that holds the old file afterwards
    } cases[] = {
        {"the writer gives up part-way", FileError::FileGeneric,
         [&](QIODevice &device) {
             // Half of the data has already gone into the new file when the writer returns false,
             // so the save has something to throw away.
             device.write(newBytes.left(newBytes.size() / 2));
             return false;
         },
         QStringLiteral("logs")},
        {"the folder is moved away before the rename", FileError::BadPath,
         [&](QIODevice &device) {
             // The move happens inside the writer because by then the new file has been opened and
             // the rename is still to come. The write itself succeeds and the writer returns true,
             // so the error has to come from a later step.
             EXPECT_EQ(device.write(newBytes), newBytes.size());
             EXPECT_TRUE(QDir(m_dir.path()).rename(QStringLiteral("logs"), QStringLiteral("moved")));
             return true;
         },
         QStringLiteral("moved")},
        {"the disk fails the sync", FileError::HardwareIO,
         [&](QIODevice &device) {
             // Armed from inside the writer, so the failure waits for the sync that follows the
             // writing. The writer reports success, which leaves the sync as the cause of the
             // error.
             failNextSync(SyncedKind::File, EIO);
             return device.write(newBytes) == newBytes.size();
         },
         QStringLiteral("logs")},
    };
    for (const auto &c : cases) {
        // The new file without a name, and where the file system cannot
        // make one, with a name of its own.
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named new file" : ", unnamed new file"));
            // Made again in each round, since the round before removed the whole folder, under
            // whichever name it had by then.
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("logs")));
            const QString file = path(QStringLiteral("logs/log.pmr"));
            ASSERT_TRUE(writeBytes(file, oldBytes));
            // EOPNOTSUPP is what Linux answers when a file system cannot make a file without a
            // name. The refusal is set up again for each save that should take the other way.
            if (named)
                refuseNextUnnamedFile(EOPNOTSUPP);

            const FileStatus status = writeFileAtomically(file, c.write);
            // Compares the path as well as the error: the status has to name the file the caller
            // asked for, not the new file.
            EXPECT_EQ(status, (FileStatus{c.error, file}));
            // A failure still pending was not met by the save, so the round would not have tested
            // what its name says, and the failure could strike in a later round.
            EXPECT_FALSE(failurePending());
            const QString kept = path(c.keptIn);
            EXPECT_EQ(readBytes(kept + QStringLiteral("/log.pmr")), oldBytes);
            // The exact list is compared, so a leftover new file fails the test whatever its name
            // is.
            EXPECT_EQ(entriesOf(kept), QStringList{QStringLiteral("log.pmr")});
            ASSERT_TRUE(QDir(kept).removeRecursively());
        }
    }
}

// An export written block by block onto a disk that fills up or breaks
// part-way, at a block's edge or inside one: the old file stays as it was and
// no new file is left, whether or not the new file is made without a name.
TEST_F(SaveFile, StreamedWriteFailingPartWayKeepsTheOldFile)
{
    const QByteArray oldBytes = QByteArrayLiteral("old export\r\n");
    FoodCatalog catalog;
    // The export of this log has to be larger than 200000 bytes, the largest fixed room below.
    // With a smaller log that round would fit on the disk and the expected failure would not come.
    const MealLog log = daysLog(2000);
    const QByteArray newBytes = exportCsv(log, catalog).bytes;
    // Joins the two writers: a block the device does not take in full makes writeCsv's result not
    // ok, and that false tells writeFileAtomically to give up.
    const auto streamCsv = [&](QIODevice &device) {
        return writeCsv([&device](QByteArrayView block) {
                   return device.write(block.data(), block.size()) == block.size();
               },
               log, catalog).ok;
    };
    const QString file = path(QStringLiteral("export.csv"));
    for (const int error : {ENOSPC, EIO}) {
        // Room 0 fails the first byte and size - 1 the last one, while 65535, 65536 and 65537 lie
        // on both sides of 64 KiB. Seven rooms, two errors and two kinds of new file make 28
        // rounds.
        for (const long long room : {0LL, 1LL, 65535LL, 65536LL, 65537LL, 200000LL,
                                     (long long)newBytes.size() - 1}) {
            for (const bool named : {false, true}) {
                SCOPED_TRACE(std::to_string(error) + " after " + std::to_string(room)
                             + (named ? ", named new file" : ", unnamed new file"));
                ASSERT_TRUE(writeBytes(file, oldBytes));
                if (named)
                    refuseNextUnnamedFile(EOPNOTSUPP);
                // Set only after the old file is in place, because writing that file would
                // otherwise use up some of the room or fail itself.
                failWritesAfter(room, error);

                const FileStatus status = writeFileAtomically(file, streamCsv);
                // The expected error is derived from the system's own number, so a full disk and a
                // broken one must each reach the caller as what they are.
                EXPECT_EQ(status, (FileStatus{fileErrorFromSystem(error), file}));
                EXPECT_FALSE(failurePending());
                EXPECT_EQ(readBytes(file), oldBytes);
                EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("export.csv")});
            }
        }
    }
    // With room for exactly the export's size the same save must succeed. This shows that the
    // failures above came from the missing bytes, not from the limit being set.
    failWritesAfter(newBytes.size(), EIO);
    EXPECT_TRUE(writeFileAtomically(file, streamCsv).ok());
    EXPECT_EQ(readBytes(file), newBytes);
    // The limit above was not exceeded, so it is taken off here before later tests in the same
    // process write their files.
    failWritesAfter(0, 0);
}

// The rename is done, only the folder's sync failed: the new file is the
// log now, and the caller learns that a power cut could still undo it.
TEST_F(SaveFile, FailedFolderSyncLeavesTheNewFileInPlaceNotDurable)
{
    const QString file = path(QStringLiteral("log.pmr"));
    ASSERT_TRUE(writeBytes(file, recordBytes(sampleLog())));
    // Set after the old log is written, so that the save is what meets it.
    failNextSync(SyncedKind::Folder, EIO);

    const RecordStatus status = saveLog(file, daysLog(3));
    EXPECT_FALSE(failurePending());
    // ok() and durable answer different questions: whether the new file is in place, and whether
    // its name is sure to be on the disk. A caller that looks at ok() alone misses the second.
    EXPECT_TRUE(status.ok());
    EXPECT_FALSE(status.durable);
    EXPECT_EQ(status.path, file);
    EXPECT_EQ(readBytes(file), recordBytes(daysLog(3)));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("log.pmr")});
    // A save without a failure is durable again, so the flag tells of one save and does not stick.
    EXPECT_TRUE(saveLog(file, daysLog(4)).durable);
}

// The command line's import says so, without failing. It runs in this
// process here, where the folder's sync can be made to fail.
TEST_F(SaveFile, ImportSaysWhenItsSaveMayNotSurviveAPowerCut)
{
    const QString json = path(QStringLiteral("days.json"));
    ASSERT_TRUE(writeBytes(json, mealLogToJson(daysLog(2))));
    const QString target = path(QStringLiteral("log.pmr"));
    const QString errors = path(QStringLiteral("errors.txt"));
    failNextSync(SyncedKind::Folder, EIO);

    // Text still in the buffer belongs to the old standard error, so it is flushed before the
    // descriptor is pointed at the file.
    std::fflush(stderr);
    // Keeps the real standard error under another number, so that it can be put back after the
    // run.
    const int standardError = ::dup(STDERR_FILENO);
    const int errorFile = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(errorFile, 0);
    ASSERT_EQ(::dup2(errorFile, STDERR_FILENO), STDERR_FILENO);
    // The first entry stands for the program's name, as in argv, and the option starts at the
    // second.
    const int exitCode = runCommandLine(parseCommandLine(
        {QStringLiteral("pomari"), QStringLiteral("--import-json"), json, target}));
    // Flushed before the descriptor is put back. Otherwise buffered messages would go to the real
    // standard error and be missing from the file read below.
    std::fflush(stderr);
    ::dup2(standardError, STDERR_FILENO);
    ::close(standardError);
    ::close(errorFile);

    EXPECT_FALSE(failurePending());
    // The log is in place under its name, so the import counts as done and the doubt goes into the
    // message alone.
    EXPECT_EQ(exitCode, 0);
    // The whole output is compared, line end included, so a second message or a missing one fails
    // the test too.
    EXPECT_EQ(QString::fromUtf8(readBytes(errors)),
              QStringLiteral("%1 を保存しましたが、フォルダーをディスクに書き込めなかったため、"
                             "停電などで保存した内容が失われる可能性があります。\n")
                  .arg(target));
    EXPECT_EQ(readBytes(target), recordBytes(daysLog(2)));
}

// Linux limits a name to 255 bytes, not characters. A new file named by adding to the target's
// name would go past that limit, so the new file's name must not grow with the target's.
TEST_F(SaveFile, NamesAsLongAsTheSystemAllowsAreSaved)
{
    const struct
    {
        const char *name;
        QString fileName;
    } cases[] = {
        {"245 bytes", QString(241, u'a') + QStringLiteral(".pmr")},
        {"82 kanji, 250 bytes", QString(82, u'記') + QStringLiteral(".pmr")},
        {"255 bytes, the most", QString(251, u'b') + QStringLiteral(".pmr")},
    };
    for (const auto &c : cases) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named new file" : ", unnamed new file"));
            const QString file = path(c.fileName);
            // Made new, then saved over.
            for (const int days : {2, 3}) {
                if (named)
                    refuseNextUnnamedFile(EOPNOTSUPP);
                // A plain success equals the default status, so it carries no path. The save that
                // is not durable differs, as it names the file.
                EXPECT_EQ(saveLog(file, daysLog(days)), RecordStatus{});
                EXPECT_EQ(readBytes(file), recordBytes(daysLog(days)));
            }
            EXPECT_EQ(entriesOf(m_dir.path()), QStringList{c.fileName});
            ASSERT_TRUE(QFile::remove(file));
        }
    }
}

// --- New files of runs that died --------------------------------------------------------------

TEST_F(SaveFile, NewFilesOfRunsThatDiedAreRemovedAtTheNextSave)
{
    const QByteArray oldBytes = recordBytes(sampleLog());
    // An hour back is well before this test process began. A leftover needs such an age to be
    // removed, as the third case shows by keeping today's time.
    const struct timespec anHourAgo{::time(nullptr) - 3600, 0};
    const struct
    {
        const char *name;
        QString entry;
        // Makes the entry; returns a descriptor to hold open during the
        // save, or -1.
        std::function<int(const QByteArray &)> make;
        // Of these four entries only the first goes: it is old, unlocked and a regular file. Each
        // of the others breaks one of these conditions, so a single missing check in the cleaning
        // shows up as one failed case.
        bool removed;
    } cases[] = {
        {"left by a run that died", QStringLiteral(".pomari-k3J9aQ2x.tmp"),
         [&](const QByteArray &entry) {
             EXPECT_TRUE(writeBytes(QFile::decodeName(entry), oldBytes));
             const struct timespec times[2] = {anHourAgo, anHourAgo};
             // The times are set after the writing, which would itself bring them back to now.
             EXPECT_EQ(::utimensat(AT_FDCWD, entry.constData(), times, 0), 0);
             return -1;
         },
         true},
        {"locked by a run still writing it", QStringLiteral(".pomari-Zz09abCD.tmp"),
         [&](const QByteArray &entry) {
             EXPECT_TRUE(writeBytes(QFile::decodeName(entry), oldBytes));
             const struct timespec times[2] = {anHourAgo, anHourAgo};
             EXPECT_EQ(::utimensat(AT_FDCWD, entry.constData(), times, 0), 0);
             // flock ties the lock to this opening of the file, so a save in the same process
             // meets it as it would another program's. The lock lasts until the descriptor is
             // closed, so the descriptor is returned and kept open during the save.
             const int fd = ::open(entry.constData(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(::flock(fd, LOCK_EX), 0);
             return fd;
         },
         false},
        {"made since this run began, not locked yet", QStringLiteral(".pomari-00000000.tmp"),
         [&](const QByteArray &entry) {
             // The times stay as they are. A file this new may belong to a run that has made it
             // but not yet locked it, so being unlocked is not enough to remove it.
             EXPECT_TRUE(writeBytes(QFile::decodeName(entry), oldBytes));
             return -1;
         },
         false},
        {"a link", QStringLiteral(".pomari-linklink.tmp"),
         [&](const QByteArray &entry) {
             const QString target = path(QStringLiteral("kept.txt"));
             EXPECT_TRUE(writeBytes(target, "kept"));
             EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), entry.constData()), 0);
             const struct timespec times[2] = {anHourAgo, anHourAgo};
             // AT_SYMLINK_NOFOLLOW dates the link itself. Without it the target would be made old
             // instead, and the link would be kept just for being new.
             EXPECT_EQ(::utimensat(AT_FDCWD, entry.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
             return -1;
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("log.pmr"));
        ASSERT_TRUE(writeBytes(file, oldBytes));
        const int held = c.make(QFile::encodeName(path(c.entry)));

        EXPECT_TRUE(saveLog(file, daysLog(2)).ok());
        if (held >= 0)
            ::close(held);
        // exists() follows links, so it would also be false for a link whose target is gone.
        // isSymLink() looks at the entry itself and covers that case.
        EXPECT_EQ(QFileInfo(path(c.entry)).isSymLink() || QFileInfo::exists(path(c.entry)), !c.removed);
        // Clears the folder for the next case, including kept.txt, which the link case adds.
        // Removing a link leaves its target for its own turn.
        for (const QString &entry : entriesOf(m_dir.path()))
            ASSERT_TRUE(QFile::remove(path(entry)));
    }
    // Names that only look alike are not the program's.
    const QStringList others = {QStringLiteral("log.pmr.a1B2c3"), QStringLiteral(".pomari-k3J9aQ2.tmp"),
                                QStringLiteral(".pomari-k3J9aQ2x.tmpx"), QStringLiteral(".pomari-k3J9-Q2x.tmp")};
    // The names miss the pattern in different ways: no prefix, seven characters in place of eight,
    // more text after .tmp, and a dash among the eight. All are made an hour old and left
    // unlocked, so only their names can save them.
    for (const QString &other : others) {
        ASSERT_TRUE(writeBytes(path(other), oldBytes));
        const struct timespec times[2] = {anHourAgo, anHourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(other)).constData(), times, 0), 0);
    }
    EXPECT_TRUE(saveLog(path(QStringLiteral("log.pmr")), daysLog(2)).ok());
    QStringList expected = others + QStringList{QStringLiteral("log.pmr")};
    // entriesOf returns names in sorted order, so the expected list has to be sorted before the
    // two can be compared.
    expected.sort();
    EXPECT_EQ(entriesOf(m_dir.path()), expected);
}

// A save killed before its rename: the new file leaves nothing behind
// where it has no name, and what a named one leaves, the next run of the
// program to save there removes, unless the run writing it is alive.
TEST_F(SaveFile, SaveKilledBeforeTheRenameLeavesNothingForLong)
{
    const struct
    {
        const char *name;
        bool named;
        bool killed;
        // Counts entries besides the log. A killed save with a named new file leaves one, which
        // the next run takes away; a live one still holds its file, so it stays at one.
        int leftByTheSave;
        int leftAfterTheNextRun;
    } cases[] = {
        {"unnamed new file", false, true, 0, 0},
        {"named new file", true, true, 1, 0},
        {"named new file of a run still saving", true, false, 1, 1},
    };
    const QString json = path(QStringLiteral("days.json"));
    ASSERT_TRUE(writeBytes(json, mealLogToJson(daysLog(2))));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("logs")));
    const QString file = path(QStringLiteral("logs/log.pmr"));
    const QByteArray oldBytes = recordBytes(sampleLog());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(file, oldBytes));
        // The child sends one byte through this pipe when it is inside the writer, so the parent
        // neither guesses with a sleep nor kills it too early.
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        // The child has a copy of the whole test, fixture included. It leaves through _exit, so it
        // neither runs on into the checks nor destroys its copy of m_dir, which would delete the
        // parent's folder.
        if (saver == 0) {
            // Called after the fork, so the refusal is set in the child's memory alone and does
            // not reach saves made by the parent.
            if (c.named)
                refuseNextUnnamedFile(EOPNOTSUPP);
            writeFileAtomically(file, [&](QIODevice &device) {
                // The byte goes out while the new file is open, and pause then holds the save
                // there. The writer does not return before the kill, so the rename is not reached.
                device.write(oldBytes);
                (void)!::write(ready[1], "x", 1);
                ::pause();
                return true;
            });
            ::_exit(0);
        }
        ::close(ready[1]);
        // Waits at most ten seconds, so a save that gets stuck before its writer fails the check
        // rather than hanging the test.
        struct pollfd wait{ready[0], POLLIN, 0};
        EXPECT_EQ(::poll(&wait, 1, 10000), 1) << "the save did not get to its writing";
        ::close(ready[0]);
        // SIGKILL cannot be caught, so the child has no chance to tidy up. waitpid returns once it
        // has ended, and with that its descriptors are closed and its locks are gone.
        const auto stop = [saver] {
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
        };
        if (c.killed)
            stop();
        // The 1 is the old log itself, which must still be there.
        EXPECT_EQ(entriesOf(path(QStringLiteral("logs"))).size(), 1 + c.leftByTheSave);

        // The next save has to come from a new process. A run leaves alone what was made since it
        // began, and this test process is older than the leftover, so a save made here would keep
        // it.
        EXPECT_EQ(runImport(m_dir.path(), json, file).exitCode, 0);
        EXPECT_EQ(readBytes(file), recordBytes(daysLog(2)));
        EXPECT_EQ(entriesOf(path(QStringLiteral("logs"))).size(), 1 + c.leftAfterTheNextRun);
        // The live save is ended only after the count above, since its being alive is what
        // protects its new file.
        if (!c.killed)
            stop();
        ASSERT_TRUE(QDir(path(QStringLiteral("logs"))).removeRecursively());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("logs")));
    }
}

TEST_F(SaveFile, WhatIsNoRegularFileIsNotReplaced)
{
    const struct
    {
        const char *name;
        // Makes the target; the reason to skip when it cannot.
        std::function<std::optional<std::string>(const QByteArray &)> make;
        // The file type bits of st_mode, compared after masking with S_IFMT so that the umask's
        // effect on the permissions does not matter.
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
             // Makes a node with the same device numbers as /dev/null inside the test folder, so
             // that a save that did replace it would not damage the system's own.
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
        // Passes over this case alone. GTEST_SKIP would leave the whole test and drop the cases
        // after it.
        if (const auto problem = c.make(QFile::encodeName(target))) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << *problem << '\n';
            continue;
        }
        const QString link = path(QStringLiteral("link.pmr"));
        ASSERT_TRUE(QFile::link(target, link));
        const struct stat before = statOf(target);
        // Tried directly and through a link, since the kind has to be checked on what the link
        // leads to. The status names the path that was given, not the one behind it.
        for (const QString &through : {target, link}) {
            EXPECT_EQ(saveLog(through, sampleLog()), (RecordStatus{RecordError::BadPath, through}));
            const struct stat after = statOf(target);
            EXPECT_EQ(after.st_mode & S_IFMT, c.kind);
            // The same inode shows that the entry was not swapped for another of the same kind,
            // and st_rdev that a device still stands for the same one.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        }
        EXPECT_EQ(entriesOf(m_dir.path()), QStringList({QStringLiteral("link.pmr"), QStringLiteral("target.pmr")}));
        ASSERT_TRUE(QFile::remove(link));
        // QFile::remove does not delete folders, so the folder case falls through to
        // removeRecursively.
        ASSERT_TRUE(QFile::remove(target) || QDir(target).removeRecursively());
    }
}

TEST_F(SaveFile, LinkIsFollowedAndStaysALink)
{
    // The file lies in another folder than its link, so the last check shows that the new file was
    // made and renamed beside the real file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    const QString file = path(QStringLiteral("real/log.pmr"));
    ASSERT_TRUE(writeBytes(file, recordBytes(sampleLog())));
    const QString link = path(QStringLiteral("log.pmr"));
    ASSERT_TRUE(QFile::link(file, link));

    ASSERT_TRUE(saveLog(link, daysLog(3)).ok());
    // A rename onto the link's own name would have put a regular file there and left the real log
    // with its old contents.
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(readBytes(file), recordBytes(daysLog(3)));
    EXPECT_EQ(entriesOf(path(QStringLiteral("real"))), QStringList{QStringLiteral("log.pmr")});
}

// A file the program keeps for itself is replaced only where it is the
// user's own: what someone else put at its name is neither followed nor
// written over.
TEST_F(SaveFile, ProgramsOwnFileIsNotWrittenThroughALinkOrOverAnotherUsersFile)
{
    const QByteArray victimBytes("precious\n");
    const struct
    {
        const char *name;
        // Puts something at target that may lead to victim.
        std::function<bool(const QByteArray &target, const QByteArray &victim)> make;
        // The hard link is saved without error because the rename gives the name a new file, while
        // the victim's bytes stay under their other name. Writing in place would have changed the
        // victim.
        RecordError error;
    } cases[] = {
        {"a link to another file",
         [](const QByteArray &target, const QByteArray &victim) {
             return ::symlink(victim.constData(), target.constData()) == 0;
         },
         RecordError::BadPath},
        {"a hard link to another file",
         [](const QByteArray &target, const QByteArray &victim) {
             return ::link(victim.constData(), target.constData()) == 0;
         },
         RecordError::None},
        {"another user's file",
         [](const QByteArray &target, const QByteArray &) {
             // Only the administrator can give a file away. For an ordinary user the chown is left
             // out, the file remains the user's own, and the expected error below becomes None to
             // match.
             return writeBytes(QFile::decodeName(target), "theirs")
                    && (::geteuid() != 0 || ::chown(target.constData(), kOtherUser, kOtherGroup) == 0);
         },
         ::geteuid() == 0 ? RecordError::OtherOwner : RecordError::None},
        {"the user's own file",
         [](const QByteArray &target, const QByteArray &) {
             return writeBytes(QFile::decodeName(target), "own");
         },
         RecordError::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString victim = path(QStringLiteral("victim.txt"));
        ASSERT_TRUE(writeBytes(victim, victimBytes));
        const QString target = path(QStringLiteral("copy.pmr"));
        ASSERT_TRUE(c.make(QFile::encodeName(target), QFile::encodeName(victim)));
        // Noted before the save, to check afterwards that a refused link is still a link and that
        // the other targets have not become one.
        const bool wasLink = QFileInfo(target).isSymLink();

        // ProgramOwn is what makes the difference here: saved in the default way, as in
        // LinkIsFollowedAndStaysALink, a link is followed.
        const RecordStatus status =
            saveLog(target, daysLog(2), OwnerChange::Refuse, Destination::ProgramOwn);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(readBytes(victim), victimBytes);
        EXPECT_EQ(QFileInfo(target).isSymLink(), wasLink);
        if (status.ok()) {
            EXPECT_EQ(readBytes(target), recordBytes(daysLog(2)));
        }
        for (const QString &entry : entriesOf(m_dir.path()))
            ASSERT_TRUE(QFile::remove(path(entry)));
    }
}

// --- The new file keeps what the old one had ---------------------------------------------------

TEST_F(SaveFile, OwnerGroupAndSetgidAreKeptOrTheReplaceIsAsked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to give files to other users";
    // Numbers are enough for chown, so no accounts with these ids need to exist.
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
        // What the file must have afterwards. A refused save leaves the old file's owner and
        // group; a member allowed to take the file becomes its owner, while the group stays.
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
        // Set after the chown, since a change of owner may clear the setgid bit, and 02664 has it
        // on top of rw-rw-r--.
        ASSERT_EQ(::chmod(name.constData(), 02664), 0);

        RecordStatus status;
        {
            // The inner block bounds the time spent as the other user. The optional is destroyed
            // at its end, so the checks, the removal and the next round's chown run as the
            // administrator again.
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
        // Holds for refused and successful saves alike: the old file must be untouched, and a new
        // one must have been given the setgid bit and the group's write right.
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
    // System calls end a path at its first null character, so this one would reach them as /tmp/a.
    // The save must refuse it rather than write a file of another name.
    EXPECT_EQ(saveLog(cases[0].path, sampleLog()), (RecordStatus{RecordError::BadPath, cases[0].path}));
}

// --- The command line's import -----------------------------------------------------------------

enum class Target { FullDisk, Pipe, Device, Folder, ReadOnlyFile, OthersFile };

struct ImportCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as googletest demands.
    const char *name;
    Target target;
    int days;       // the imported log's size
    qint64 free;    // for FullDisk: the bytes left; -1 for just under the new file's size
    QString message;  // %1 is the target
};

// googletest finds this by its name and argument type when it prints a parameter. Without it,
// failures would show the struct's raw bytes.
void PrintTo(const ImportCase &c, std::ostream *os)
{
    *os << c.name;
}

// These strings are built at program start, in the order in which they stand in the file, so they
// must come before the table that copies them.
const QString kDiskFull = QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。");
const QString kBadPath = QStringLiteral("%1 に正しくないパスが含まれています。");

// The 70 and 7500 days give logs on either side of the 64 KiB at which the test picks its disk
// size, so both a small and a large save run out of room.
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
    // QTemporaryDir makes its folder accessible to its owner alone. 0755 lets others read and pass
    // through it, but not write in it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Reachable by the other user that some cases run the program as.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    ImportResult runImport(const QString &json, const QString &target,
                           const OtherUsersProgram *asOtherUser) const
    {
        // The leading :: is needed: inside the class the member hides the free function of the
        // same name.
        return ::runImport(m_dir.path(), json, target, asOtherUser);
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

    // Declared out here so that the disk lasts until the checks are done. It goes before the
    // fixture's m_dir, in which its folder lies.
    std::optional<SmallDisk> disk;
    QString folder = path(QStringLiteral("out"));
    std::optional<OtherUsersProgram> otherUsersProgram;
    if (c.target == Target::FullDisk) {
        // The disk has to hold the old log and leave the wanted room free: 64 KiB for a new log
        // smaller than that, 4 MiB for a larger one.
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
        // The old log goes in before the disk is filled, or there would be no room for it. For
        // "just under", a new file of 10000 bytes leaves 9999 / 4096 * 4096 = 8192 bytes free, two
        // pages where it needs three; one of exactly 8192 bytes leaves 4096.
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
        // With 0664 the other user may write to the file through its group, so the refusal in the
        // OthersFile case has to come from the file's owner, not from its mode.
        ASSERT_EQ(::chmod(name.constData(), c.target == Target::ReadOnlyFile ? 0444 : 0664), 0);
        // As the administrator the write bits do not count: run as a user.
        if (c.target == Target::OthersFile && ::geteuid() != 0)
            GTEST_SKIP() << "needs the administrator, to give a file to another user";
        // An ordinary user is already bound by the write bits, so the read-only case then runs the
        // program directly, without changing user.
        if (::geteuid() == 0) {
            otherUsersProgram.emplace(QStringLiteral(POMARI_EXECUTABLE));
            if (!otherUsersProgram->problem().isEmpty())
                GTEST_SKIP() << otherUsersProgram->problem().toStdString();
            const QByteArray folderName = QFile::encodeName(folder);
            // The user may make and rename files in this folder, so the system would let the
            // replacement through. The refusal must come from looking at the target itself.
            ASSERT_EQ(::chown(folderName.constData(), kOtherUser, kOtherGroup), 0);
            // The read-only file belongs to the user who runs the program, so its mode is the only
            // obstacle; the other file belongs to a third user, kOtherUser + 1.
            ASSERT_EQ(::chown(name.constData(),
                              c.target == Target::ReadOnlyFile ? kOtherUser : kOtherUser + 1,
                              kOtherGroup),
                      0);
        }
        break;
    }
    // Taken after the setup and just before the run, so that the changes of mode and owner above
    // count as the state to be kept.
    const struct stat before = statOf(target);
    const QStringList entries = entriesOf(folder);

    const ImportResult result =
        runImport(json, target, otherUsersProgram ? &*otherUsersProgram : nullptr);
    EXPECT_EQ(result.exitCode, 1);
    // The whole error output must be this one line, so an import that fails may not add a second
    // message.
    EXPECT_EQ(result.err, c.message.arg(target) + u'\n');
    const struct stat after = statOf(target);
    // A new inode would mean that the target was replaced, even by a file with the same contents.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    // Contents are compared for regular files only. Opening a pipe that has no writer would block
    // the test, and a folder or this device has no old bytes to compare.
    if (S_ISREG(before.st_mode)) {
        const QByteArray bytes = readBytes(target);
        EXPECT_TRUE(bytes == oldBytes) << "the target now holds " << bytes.size() << " other bytes";
    }
    // Shows that no new file was left next to the target. On the small disk the list also holds
    // whatever was there to fill it, so it is compared with the one from before, not with a fixed
    // list.
    EXPECT_EQ(entriesOf(folder), entries);
}

INSTANTIATE_TEST_SUITE_P(Targets, ImportWrite, ::testing::ValuesIn(kImportCases),
                         [](const ::testing::TestParamInfo<ImportCase> &info) {
                             // Names each test after its case instead of its index, so one case
                             // can be picked with a filter and keeps its name when rows are added.
                             return std::string(info.param.name);
                         });

} // namespace
