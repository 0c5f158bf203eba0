#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes straight to a file descriptor, unbuffered, so that no byte waits
// for a flush whose failure could go unseen; the first error is kept.
class DescriptorWriter : public QIODevice
{
public:
    explicit DescriptorWriter(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    // The system's error number of the first failed write, 0 if none.
    int systemError() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write that takes nothing without an error has no room.
                m_error = written < 0 ? errno : ENOSPC;
                return -1;
            }
            done += written;
        }
        startWriteBack(done);
        return done;
    }

private:
    // Starts the disk writing what has gone to the file so far, once a few
    // blocks have gathered, so that the sync at the end finds most of a
    // large log already written instead of waiting for all of it. Its
    // failures do not matter: the sync reports any error.
    void startWriteBack(qint64 written)
    {
        constexpr qint64 kWriteBackStep = 1024 * 1024;
        m_written += written;
        if (m_written - m_writtenBack < kWriteBackStep)
            return;
        ::sync_file_range(m_fd, m_writtenBack, m_written - m_writtenBack, SYNC_FILE_RANGE_WRITE);
        m_writtenBack = m_written;
    }

    int m_fd;
    int m_error = 0;
    qint64 m_written = 0;
    qint64 m_writtenBack = 0;
};

// Where a link leads, as the link itself would be written through.
QString linkTarget(const QString &path)
{
    QFileInfo info(path);
    QString target = path;
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) {
        target = info.symLinkTarget();
        info.setFile(target);
    }
    return target;
}

// The names of new files before the rename: a fixed length whatever the
// target's, and a form the program knows again as its own.
constexpr char kTemporaryPrefix[] = ".pomari-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr int kTemporaryLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QByteArray temporaryName()
{
    QByteArray name = kTemporaryPrefix;
    for (int i = 0; i < kTemporaryLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name + kTemporarySuffix;
}

// When this run began: a new file older than that, which no run holds, was
// left by a run that died. One younger may be another run's, made a moment
// before that run could take its lock.
const struct timespec kRunStart = [] {
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool beforeRunStart(const struct timespec &time)
{
    return time.tv_sec < kRunStart.tv_sec
           || (time.tv_sec == kRunStart.tv_sec && time.tv_nsec < kRunStart.tv_nsec);
}

// Removes from folder the new files of runs that died before they renamed
// them. A run holds an flock on its new file until the rename, and the
// kernel drops that lock with the run.
void removeStaleTemporaries(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        if (!isTemporaryName(QFile::decodeName(entry->d_name)))
            continue;
        const int fd = ::openat(listing, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened{};
        struct stat named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && beforeRunStart(opened.st_mtim)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(listing, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(listing, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// Creates the new file in folder: without a name where the file system
// can make one so, else at a temporary name, given in named. Returns the
// descriptor or -1.
int createNewFile(int folder, mode_t mode, QByteArray &named)
{
    named.clear();
    const int unnamed = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = temporaryName();
        const int fd = ::openat(folder, named.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the file open as fd, made without a name, a temporary name in
// folder. Returns 0 or the error number.
int linkIntoFolder(int fd, int folder, QByteArray &named)
{
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = temporaryName();
        if (::linkat(AT_FDCWD, open.constData(), folder, named.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        // Without /proc, only a link through the descriptor is left, which
        // some systems allow only the administrator.
        if (errno == ENOENT
            && ::linkat(fd, "", folder, named.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != EEXIST)
            break;
    }
    named.clear();
    return errno;
}

// Gives the new file the old one's owner, group and mode. Returns 0, the
// error number of a failure, or -1 when the owner could not be kept. The
// user's own file in a group the user is not in cannot keep its group:
// the system refuses that (EPERM), and the file is no other user's.
int takeOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now{};
    if (::fstat(fd, &now) != 0)
        return errno;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only an administrator may give a file away; anyone may keep a
        // group they belong to.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0
            && ::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM)
            return errno;
        if (::fstat(fd, &now) != 0)
            return errno;
    }
    const bool ownerKept = now.st_uid == old.st_uid;
    if (ownerKept && now.st_gid != old.st_gid)
        return EPERM;
    // After the owner: changing it clears the setuid and setgid bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return ownerKept ? 0 : -1;
}

// Makes the rename inside folder durable. Where the folder cannot be read,
// or its file system cannot sync a folder (EINVAL), nothing more can be done.
int syncFolder(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

UnsafeFile whyUnsafe(const struct stat &info)
{
    if (S_ISLNK(info.st_mode))
        return UnsafeFile::Link;
    if (!S_ISREG(info.st_mode))
        return UnsafeFile::NotRegular;
    if (info.st_uid != ::geteuid())
        return UnsafeFile::OtherOwner;
    if (info.st_nlink != 1)
        return UnsafeFile::HardLinked;
    return UnsafeFile::None;
}

// Closes a file descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes now, for the error only a close may report.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

} // namespace

FileStatus writeFileAtomically(const QString &path,
                                 const std::function<bool(QIODevice &)> &write,
                                 OwnerChange ownerChange, Destination destination)
{
    const auto failed = [&path](FileError error) { return FileStatus{error, path}; };
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return failed(FileError::BadPath);
    const bool ownFile = destination == Destination::ProgramOwn;
    const QFileInfo targetInfo(ownFile ? path : linkTarget(path));
    const QByteArray target = QFile::encodeName(targetInfo.filePath());

    struct stat old{};
    const bool exists = (ownFile ? ::lstat(target.constData(), &old) : ::stat(target.constData(), &old)) == 0;
    if (!exists && errno != ENOENT)
        return failed(fileErrorFromSystem(errno));
    if (exists && ownFile) {
        switch (whyUnsafe(old)) {
        case UnsafeFile::None:
        case UnsafeFile::HardLinked:  // the rename gives the name a file of its own
            break;
        case UnsafeFile::OtherOwner:
            return failed(FileError::OtherOwner);
        case UnsafeFile::Link:
        case UnsafeFile::NotRegular:
            return failed(FileError::BadPath);
        }
    }
    // A device, a pipe or a folder is no log: replacing it would break what
    // uses it.
    if (exists && !S_ISREG(old.st_mode))
        return failed(FileError::BadPath);
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failed(fileErrorFromSystem(errno));

    // The new file is made, and removed on failure, through the folder
    // itself, so that none is left behind even when the folder is moved.
    const Descriptor folder(::open(QFile::encodeName(targetInfo.absolutePath()).constData(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(fileErrorFromSystem(errno));
    removeStaleTemporaries(folder.get());
    QByteArray temporary;
    Descriptor file(createNewFile(folder.get(), exists ? 0600 : 0666, temporary));
    if (file.get() < 0)
        return failed(fileErrorFromSystem(errno));
    // Marks the file as this live run's for as long as it has a name other
    // than the target's. A file system without such locks leaves it
    // unmarked: then no run can take it for a dead run's either.
    ::flock(file.get(), LOCK_EX | LOCK_NB);
    const auto discard = [&](FileError error) {
        if (!temporary.isEmpty())
            ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(error);
    };

    if (exists) {
        const int kept = takeOwnerAndMode(file.get(), old);
        if (kept > 0)
            return discard(fileErrorFromSystem(kept));
        if (kept < 0 && ownerChange == OwnerChange::Refuse)
            return discard(FileError::OtherOwner);
    }
    DescriptorWriter device(file.get());
    const bool written = write(device);
    if (device.systemError() != 0)
        return discard(fileErrorFromSystem(device.systemError()));
    if (!written)
        return discard(FileError::FileGeneric);
    // Errors of delayed writes surface at the sync or, on some file
    // systems, only at the close. A second descriptor keeps the file and
    // its lock through the rename.
    const Descriptor held(::dup(file.get()));
    if (held.get() < 0 || ::fsync(file.get()) != 0 || file.close() != 0)
        return discard(fileErrorFromSystem(errno));
    if (temporary.isEmpty()) {
        if (const int error = linkIntoFolder(held.get(), folder.get(), temporary))
            return failed(fileErrorFromSystem(error));
    }
    if (::renameat(folder.get(), temporary.constData(), AT_FDCWD, target.constData()) != 0)
        return discard(fileErrorFromSystem(errno));
    if (syncFolder(folder.get()) != 0)
        return FileStatus{FileError::None, path, false};
    return {};
}

bool isTemporaryName(const QString &name)
{
    const qsizetype prefix = sizeof kTemporaryPrefix - 1;
    const qsizetype suffix = sizeof kTemporarySuffix - 1;
    if (name.size() != prefix + kTemporaryLetters + suffix
        || !name.startsWith(QLatin1StringView(kTemporaryPrefix))
        || !name.endsWith(QLatin1StringView(kTemporarySuffix)))
        return false;
    const QStringView letters = QStringView(name).sliced(prefix, kTemporaryLetters);
    return std::all_of(letters.begin(), letters.end(), [](QChar c) {
        return c.unicode() < 128 && std::strchr(kLetters, char(c.unicode())) != nullptr;
    });
}

void removeStaleTemporaryFiles(const QString &folder)
{
    const Descriptor opened(::open(QFile::encodeName(folder).constData(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() >= 0)
        removeStaleTemporaries(opened.get());
}

int openOwnFile(int folder, const QByteArray &name, int flags, UnsafeFile &unsafe)
{
    unsafe = UnsafeFile::None;
    // Not blocking: a pipe put in the file's place would hold an open for
    // reading until someone writes to it.
    const int fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            unsafe = UnsafeFile::Link;
        return -1;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        unsafe = UnsafeFile::NotRegular;
    else
        unsafe = whyUnsafe(info);
    if (unsafe == UnsafeFile::None)
        return fd;
    ::close(fd);
    errno = EPERM;
    return -1;
}
