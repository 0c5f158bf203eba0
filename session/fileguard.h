#pragma once

#include "loadlog.h"
#include "savelog.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <future>
#include <optional>

// An advisory lock (flock) on a file, held while this object lives. The
// kernel drops it when the holder dies, even before the dead process is
// reaped, so whether a lock is held says whether its owner still runs.
class FileLock
{
public:
    enum class Result { Locked, Busy, Unavailable, Unsafe };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens path (creating it when create is set) and locks it without
    // waiting: Busy when another open file holds it, Unsafe when what is
    // there is no file of the user's own that may be used (see unsafe()),
    // Unavailable when it cannot be opened. A lock file nobody holds, left
    // by a run that died, is replaced by a new one, never written over.
    Result tryLock(const QString &path, bool create);
    bool isLocked() const { return m_fd >= 0; }
    // Why the last tryLock found the file unsafe.
    UnsafeFile unsafe() const { return m_unsafe; }
    // Replaces the contents of the locked file, when this lock made it.
    bool write(const QByteArray &contents);
    // Removes the file, then lets the lock go.
    void removeAndUnlock();
    void unlock();

    // Whether some open file, in this process or another, locks path.
    static bool isHeld(const QString &path);
    // The first bytes of the file at path while it is locked; nullopt
    // when nobody holds it.
    static std::optional<QByteArray> heldContents(const QString &path);

private:
    int m_fd = -1;
    bool m_created = false;
    UnsafeFile m_unsafe = UnsafeFile::None;
    QString m_path;
};

// What a file on disk is at one moment: which file (device and inode), its
// size and modification time, and a hash of its bytes. A later look at the
// same path says whether anything wrote to or replaced it since.
struct DiskSnapshot
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    QByteArray hash;  // of a regular file's bytes, for this run; empty for anything else
    // A digest of the same bytes that a later run can check them by; empty
    // until addDigest.
    QByteArray digest;

    static DiskSnapshot take(const QString &path);
    // Whether path is still what this snapshot saw: the cheap facts first,
    // the bytes only when those agree. A snapshot read back by fromRecord
    // compares the bytes by their digest.
    bool stillMatches(const QString &path) const;
    // Adds the digest of path's bytes when path is still what this snapshot
    // saw; false (and no digest) when it is not, or cannot be told.
    bool addDigest(const QString &path);

    // The facts and the digest as lines of text for a later run; the hash
    // of this run is left out.
    QByteArray toRecord() const;
    // Reads toRecord's text back; nullopt when it is not such a text.
    static std::optional<DiskSnapshot> fromRecord(const QByteArray &record);

private:
    static DiskSnapshot statOnly(const QString &path);
    bool sameFacts(const DiskSnapshot &other) const;
};

// Reads a log on a thread of its own, so that a large log is read while the
// window is being built rather than after. The file's snapshot is taken
// before its bytes are read: a change made in between leaves the snapshot
// unlike the file, so that it is asked about before the file is written
// over, instead of being missed.
class LogPreload
{
public:
    struct Result
    {
        DiskSnapshot snapshot;
        LoadedLog loaded;
    };

    // Starts the read. Destroying the preload waits for it.
    explicit LogPreload(const QString &path);

    const QString &path() const { return m_path; }
    // Waits for the read and hands its result over; once only.
    Result take();

private:
    QString m_path;
    std::future<Result> m_result;
};

// The lock file beside an open log, ".~lock.<name>#" as office programs
// make them, telling other running copies of the program that the log is
// open here. It holds one line "pid,host,user,time" and is flock-ed for as
// long as the log is open; a lock file nobody holds was left by a run that
// died, and is taken over.
class DocumentLock
{
public:
    struct Owner
    {
        qint64 pid = 0;
        QString host;
        QString user;
        QDateTime since;
    };

    DocumentLock() = default;
    ~DocumentLock() { release(); }
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

    static QString lockPathFor(const QString &file);
    static QByteArray format(const Owner &owner);
    static std::optional<Owner> parse(const QByteArray &line);

    // Who else has file open, when a held lock says so; nullopt when nobody
    // does or when this object holds it.
    std::optional<Owner> otherOwner(const QString &file) const;
    // Why the lock file for file, where there is one, cannot be used, as
    // when someone put a link to another file in its place.
    UnsafeFile unsafeLockFile(const QString &file) const;
    // Takes the lock for file, over a stale one; false when another run
    // holds it, its lock file cannot be used or the folder cannot be
    // written.
    bool acquire(const QString &file);
    void release();
    QString file() const { return m_file; }

private:
    FileLock m_lock;
    QString m_file;
};
