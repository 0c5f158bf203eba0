// Guarding a log on disk: what counts as a change by someone else, the lock
// file beside an open log, and which recovery copies belong to dead runs.

#include "crashrecovery.h"
#include "fileguard.h"
#include "loadlog.h"
#include "pomaridoc.h"
#include "savelog.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cctype>
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncates an existing file in place, so its inode stays the same. The bytes reach the disk when
// the QFile is destroyed on return, which lets callers look at the file straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives an empty array both for an empty file and for one that cannot be opened, so compare the
// result with non-empty bytes where that difference matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets path's modification time back to what it was in before.
void keepTime(const QString &path, const struct stat &before)
{
    // The call sets both times at once, hence the access time is passed along too. It cannot
    // restore the status change time, which the system moves to the present.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // A fatal failure here leaves this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct DiskChangeCase
{
    const char *name;
    // Alters the file at path, or leaves it alone, after the snapshots have been taken.
    std::function<void(const QString &path)> change;
    bool stillMatches;
};

class DiskChange : public ::testing::TestWithParam<DiskChangeCase>
{
};

// Takes one file through three views of its first state: a plain snapshot, one with a digest that
// went through its text record, and one whose digest is asked for only after the change. The three
// must agree on whether the file is still the same.
TEST_P(DiskChange, IsSeen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.pmr"));
    ASSERT_TRUE(writeFile(path, "first version"));
    const DiskSnapshot snapshot = DiskSnapshot::take(path);
    // As a later run reads it back from a recovery copy.
    DiskSnapshot withDigest = snapshot;
    // Has to come before the change, while the file still is what the snapshot saw; afterwards the
    // digest would be refused.
    ASSERT_TRUE(withDigest.addDigest(path));
    const std::optional<DiskSnapshot> recorded = DiskSnapshot::fromRecord(withDigest.toRecord());
    ASSERT_TRUE(recorded);
    GetParam().change(path);
    EXPECT_EQ(snapshot.stillMatches(path), GetParam().stillMatches);
    EXPECT_EQ(recorded->stillMatches(path), GetParam().stillMatches);
    // A digest taken late describes what the snapshot saw, or is not taken.
    DiskSnapshot late = snapshot;
    // If a late digest were accepted for a changed file, the old file's details would be paired
    // with the new file's contents. A refusal must also leave the digest empty.
    EXPECT_EQ(late.addDigest(path), GetParam().stillMatches);
    EXPECT_EQ(late.digest.isEmpty(), !GetParam().stillMatches);
}

TEST(DiskSnapshotRecord, OnlyItsOwnTextReadsBack)
{
    // The rejected texts are an empty one, a bare path, a record that stops early, and one whose
    // first value is not a number.
    for (const QByteArray &text : {QByteArray(), QByteArray("/home/a/log.pmr"),
                                   QByteArray("exists 1\nsize 12\n"), QByteArray("exists yes\n")})
        EXPECT_FALSE(DiskSnapshot::fromRecord(text)) << text.constData();
    // A default snapshot stands for a file that does not exist. It must read back as a valid
    // record saying so, which differs from the empty optional given for text that is no record.
    const std::optional<DiskSnapshot> missing = DiskSnapshot::fromRecord(DiskSnapshot().toRecord());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->exists);
}

// Apart from the untouched file, each of these has to count as a change, even where the bytes end
// up the same.
const DiskChangeCase kChanges[] = {
    {"untouched", [](const QString &) {}, true},
    {"same size and time, other bytes",
     [](const QString &path) {
         // Read before the write, since the times to be put back are gone afterwards.
         struct stat before {};
         ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         // Overwrites the first five bytes and keeps the rest, because opening for reading and
         // writing does not truncate: the size stays at 13 bytes.
         file.write("FIRST");
         // QFile buffers its writes. Were the file still open when the time is put back, the later
         // flush would move the time again.
         file.close();
         keepTime(path, before);
     },
     false},
    {"replaced by the same bytes",
     [](const QString &path) {
         // Written beside the original and then renamed over it, so path leads to another inode
         // holding equal bytes.
         const QString other = path + QStringLiteral(".new");
         ASSERT_TRUE(writeFile(other, "first version"));
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
     },
     false},
    {"grown", [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("!");
     },
     false},
    {"only touched",
     [](const QString &path) {
         struct stat before {};
         ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
         // Only the time moves, by ten whole seconds, while the contents and size stay as they
         // were.
         before.st_mtim.tv_sec -= 10;
         keepTime(path, before);
     },
     false},
    {"removed", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, false},
};

INSTANTIATE_TEST_SUITE_P(Snapshots, DiskChange, ::testing::ValuesIn(kChanges),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "same size and time, other bytes" becomes
                             // "same_size_and_time__other_bytes". The cast matters because isalnum
                             // is undefined for negative char values.
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !std::isalnum(uchar(c)); }, '_');
                             return name;
                         });

// A log opened from a pipe: the write that brought it through moves the
// pipe's times, which is no change by another program; a file put in its
// place is.
TEST(DiskSnapshot, PipeWrittenThroughIsUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.pmr"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    const DiskSnapshot snapshot = DiskSnapshot::take(path);
    // Later than the clock's tick, so that the write's time is another.
    QThread::msleep(20);
    // The reader comes first and does not block. Opening a pipe for writing waits until it has a
    // reader, so with the order reversed this single thread would hang.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int writer = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::write(writer, "log", 3), 3);
    char read[3];
    // The three bytes are already in the pipe; with an empty one this non-blocking read would
    // fail.
    EXPECT_EQ(::read(reader, read, 3), 3);
    ::close(writer);
    ::close(reader);
    EXPECT_TRUE(snapshot.stillMatches(path));

    // The pipe has to go before the name is written: writeFile would otherwise open the pipe
    // itself and wait for a reader that is no longer there. The new file is empty, so it has no
    // contents to tell it apart by.
    ASSERT_EQ(::unlink(name.constData()), 0);
    ASSERT_TRUE(writeFile(path, QByteArray()));
    EXPECT_FALSE(snapshot.stillMatches(path));
}

// A log read ahead gives what an open gives, failures included, and its
// snapshot is of the file as it was read.
TEST(LogPreload, ReadsAsLoadingDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.pmr"));
    ASSERT_TRUE(saveLog(good, sampleLog()).ok());
    const QString broken = dir.filePath(QStringLiteral("broken.pmr"));
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first of them, after one byte.
    ASSERT_TRUE(writeFile(broken, QByteArray("\x01\x00\x00\x00\xFF", 5)));
    const struct
    {
        const char *name;
        QString path;
        // Concerns reaching the file, not what it holds: the damaged file counts as opened and
        // leaves its trouble to the status.
        bool opened;
    } cases[] = {
        {"log", good, true},
        {"damaged", broken, true},
        {"missing", dir.filePath(QStringLiteral("missing.pmr")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MealLog expected;
        bool expectOpened = false;
        // An ordinary load sets the expected log and status, so the test needs no knowledge of
        // what a damaged file yields.
        const RecordStatus expectedStatus = loadLog(c.path, expected, &expectOpened);
        LogPreload preload(c.path);
        EXPECT_EQ(preload.path(), c.path);
        const LogPreload::Result read = preload.take();
        EXPECT_EQ(read.loaded.opened, c.opened);
        EXPECT_EQ(expectOpened, c.opened);
        EXPECT_EQ(read.loaded.status.error, expectedStatus.error);
        EXPECT_EQ(read.loaded.log, expected);
        // Holds for the missing file as well: a snapshot of nothing matches for as long as nothing
        // is there.
        EXPECT_TRUE(read.snapshot.stillMatches(c.path));
    }
}

TEST(DocumentLockFile, OwnerLineReadsBack)
{
    // The comma in the host is deliberate. Commas separate the fields, so it is written as a
    // space, and the host read back is "desk top" and not the original.
    const DocumentLock::Owner owner{4242, QStringLiteral("desk,top"), QStringLiteral("hanako"),
                                    QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC)};
    const QByteArray line = DocumentLock::format(owner);
    EXPECT_EQ(line, QByteArray("4242,desk top,hanako,2024-05-01T07:30:00Z\n"));
    const std::optional<DocumentLock::Owner> read = DocumentLock::parse(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, 4242);
    EXPECT_EQ(read->host, QStringLiteral("desk top"));
    EXPECT_EQ(read->user, QStringLiteral("hanako"));
    EXPECT_EQ(read->since, owner.since);
    // Refused are an empty line, one whose process number is not a number, and one with three
    // fields in place of four.
    for (const char *bad : {"", "x,host,user,time", "1,2,3"})
        EXPECT_FALSE(DocumentLock::parse(bad)) << bad;
}

TEST(DocumentLockFile, HeldLockIsAnotherOwnerAndStaleOneIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("log.pmr"));
    // The lock file lies in the log's own folder, under the log's full name with a fixed prefix
    // and suffix.
    const QString lockPath = dir.filePath(QStringLiteral(".~lock.log.pmr#"));
    EXPECT_EQ(DocumentLock::lockPathFor(log), lockPath);

    DocumentLock first;
    DocumentLock second;
    EXPECT_FALSE(second.otherOwner(log));

    // Left by a run that is gone (the pid is alive, but holds no lock).
    ASSERT_TRUE(writeFile(lockPath, "1,host,root,2024-01-01T00:00:00Z\n"));
    // What the file says is not enough to make an owner; a lock must actually be held on it.
    EXPECT_FALSE(second.otherOwner(log));
    ASSERT_TRUE(first.acquire(log));
    // Shows that the stale line was replaced by this process's own.
    EXPECT_EQ(DocumentLock::parse(readFile(lockPath))->pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(first.otherOwner(log));

    // Both objects live in one process, so holding goes by the lock object and not by process
    // number: first does not see itself as another owner, but second does see it.
    const std::optional<DocumentLock::Owner> other = second.otherOwner(log);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(second.acquire(log));

    first.release();
    // Releasing removes the file, so a log that nobody has open keeps no trace beside it.
    EXPECT_FALSE(QFile::exists(lockPath));
    EXPECT_TRUE(second.acquire(log));
}

// What someone else may have put where the lock file goes: none of it is
// written, each is named as the reason, and the log is not marked as open
// by another run.
TEST(DocumentLockFile, WhatOthersPutAtItsNameIsNeverWritten)
{
    const QByteArray victimBytes("precious\n");
    const struct
    {
        const char *name;
        // Puts the obstacle at the lock file's name and returns whether that worked. Both paths
        // arrive already encoded for system calls.
        std::function<bool(const QByteArray &lock, const QByteArray &victim)> make;
        UnsafeFile unsafe;
    } cases[] = {
        {"a link to another file",
         [](const QByteArray &lock, const QByteArray &victim) {
             // The existing file is the first argument and the name to create the second; swapped,
             // the call would fail because the victim already exists.
             return ::symlink(victim.constData(), lock.constData()) == 0;
         },
         UnsafeFile::Link},
        {"a hard link to another file",
         [](const QByteArray &lock, const QByteArray &victim) {
             return ::link(victim.constData(), lock.constData()) == 0;
         },
         UnsafeFile::HardLinked},
        {"a pipe",
         [](const QByteArray &lock, const QByteArray &) { return ::mkfifo(lock.constData(), 0666) == 0; },
         UnsafeFile::NotRegular},
        {"another user's file",
         [](const QByteArray &lock, const QByteArray &) {
             // Giving a file to another user takes administrator rights, so this case is passed
             // over for ordinary users.
             return writeFile(QFile::decodeName(lock), {}) && ::chown(lock.constData(), 65534, 65534) == 0;
         },
         UnsafeFile::OtherOwner},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unsafe == UnsafeFile::OtherOwner && ::geteuid() != 0) {
            // Printed by hand because GTEST_SKIP would leave the whole test and report it as
            // skipped although the other cases ran.
            std::cout << "[  SKIPPED ] " << c.name << ": needs the administrator\n";
            continue;
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("s.pmr"));
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        ASSERT_TRUE(writeFile(victim, victimBytes));
        const QString lockPath = DocumentLock::lockPathFor(log);
        ASSERT_TRUE(c.make(QFile::encodeName(lockPath), QFile::encodeName(victim)));
        // lstat looks at the link itself. stat would follow it and describe the victim, hiding a
        // link that had been replaced.
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &before), 0);

        DocumentLock lock;
        EXPECT_FALSE(lock.otherOwner(log));
        EXPECT_EQ(lock.unsafeLockFile(log), c.unsafe);
        EXPECT_FALSE(lock.acquire(log));
        // Called after a failed acquire on purpose: release must not delete a file that this
        // object did not take.
        lock.release();

        EXPECT_EQ(readFile(victim), victimBytes);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &after), 0);
        // The same inode and mode show that the obstacle was neither replaced nor given other
        // permissions, and the lstat above that it was not removed.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// A crash copy is only written where the recovery folder holds nothing
// someone else put at its names.
TEST(RecoveryCopy, IsNotWrittenThroughALinkAtItsNames)
{
    // A copy consists of three files sharing one base name, and a link at one of these names is
    // enough to make the copy fail.
    for (const QString &suffix : {QStringLiteral(".pmr"), QStringLiteral(".path"), QStringLiteral(".lock")}) {
        SCOPED_TRACE(suffix.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        ASSERT_TRUE(writeFile(victim, "precious\n"));
        const QString folder = dir.filePath(QStringLiteral("recovery"));
        ASSERT_TRUE(QDir().mkpath(folder));
        CPomariDoc document;
        CrashRecovery recovery(document, folder);
        const QString copy = recovery.copyPath();
        // copyPath ends in .pmr, so dropping four characters leaves the shared base to which the
        // suffix is added. The link must be in place before the document changes.
        ASSERT_TRUE(QFile::link(victim, copy.chopped(4) + suffix));
        int failures = 0;
        QObject::connect(&recovery, &CrashRecovery::copyFailed, [&failures] { ++failures; });

        // Changing a day makes the copy attempt happen within this call: the count is checked
        // right after it, with no event loop run in between. One attempt must report one failure.
        document.replaceDay(QStringLiteral("20240105"), sampleLog().day(QStringLiteral("20240105")));
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(readFile(victim), "precious\n");
    }
}

// Which copies in the recovery folder are offered: those no run holds,
// whatever process their name carries, each with its path file.
enum class CopyLock { None, Unheld, Held };

struct CopyCase
{
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    CopyLock lock;
    bool withPathFile;
    bool found;
};

class RecoveryCopies : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(RecoveryCopies, AreFoundByTheirLock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Named after this very process, which is alive: the name says nothing.
    const QString base =
        dir.filePath(QStringLiteral("recovery-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(writeFile(base + QStringLiteral(".pmr"), {}));
    if (GetParam().withPathFile) {
        ASSERT_TRUE(writeFile(base + QStringLiteral(".path"), "/home/a/log.pmr"));
    }
    if (GetParam().lock == CopyLock::Unheld) {
        ASSERT_TRUE(writeFile(base + QStringLiteral(".lock"), {}));
    }
    // Declared outside the condition so that a lock taken below stays held until the test ends;
    // inside it, the lock would be gone before the search.
    FileLock holder;
    if (GetParam().lock == CopyLock::Held) {
        ASSERT_EQ(holder.tryLock(base + QStringLiteral(".lock"), true), FileLock::Result::Locked);
    }

    // Kept in a variable because the claims last as long as the list does. Searching twice without
    // keeping the first result would find the copy again.
    const QList<CrashRecovery::Orphan> orphans = CrashRecovery::findOrphans(dir.path());
    // Must be fatal, as the element is read below.
    ASSERT_EQ(orphans.size(), GetParam().found ? 1 : 0);
    if (!GetParam().found)
        return;
    EXPECT_EQ(orphans[0].originalPath, QStringLiteral("/home/a/log.pmr"));
    // Claimed while the list lives: another start does not take it too.
    EXPECT_TRUE(FileLock::isHeld(base + QStringLiteral(".lock")));
    EXPECT_TRUE(CrashRecovery::findOrphans(dir.path()).isEmpty());
}

// The lock decides, and whether its file exists does not: a missing lock file and an unheld one
// both lead to an offer. Without the path file the copy is not offered, even if nobody holds it.
const CopyCase kCopies[] = {
    {"no_lock_file", CopyLock::None, true, true},
    {"lock_file_nobody_holds", CopyLock::Unheld, true, true},
    {"lock_held_by_a_running_program", CopyLock::Held, true, false},
    {"no_path_file", CopyLock::None, false, false},
};

INSTANTIATE_TEST_SUITE_P(Orphans, RecoveryCopies, ::testing::ValuesIn(kCopies),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
