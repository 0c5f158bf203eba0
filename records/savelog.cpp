#include "savelog.h"

#include "recordfile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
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

// Creates a new, empty file in folder, named after the file it replaces.
int createBeside(int folder, const QByteArray &name, mode_t mode, QByteArray &created)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = name + '.';
        for (int i = 0; i < 6; ++i)
            created += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = ::openat(folder, created.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

RecordStatus writeFileAtomically(const QString &path,
                                 const std::function<bool(QIODevice &)> &write,
                                 OwnerChange ownerChange)
{
    const auto failed = [&path](RecordError error) { return RecordStatus{error, path}; };
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return failed(RecordError::BadPath);
    const QFileInfo targetInfo(linkTarget(path));
    const QByteArray target = QFile::encodeName(targetInfo.filePath());

    struct stat old{};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failed(recordErrorFromSystem(errno));
    // A device, a pipe or a folder is no log: replacing it would break what
    // uses it.
    if (exists && !S_ISREG(old.st_mode))
        return failed(RecordError::BadPath);
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failed(recordErrorFromSystem(errno));

    // The new file is made, and removed on failure, through the folder
    // itself, so that none is left behind even when the folder is moved.
    const Descriptor folder(::open(QFile::encodeName(targetInfo.absolutePath()).constData(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(recordErrorFromSystem(errno));
    QByteArray temporary;
    Descriptor file(createBeside(folder.get(), QFile::encodeName(targetInfo.fileName()),
                                 exists ? 0600 : 0666, temporary));
    if (file.get() < 0)
        return failed(recordErrorFromSystem(errno));
    const auto discard = [&](RecordError error) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(error);
    };

    if (exists) {
        const int kept = takeOwnerAndMode(file.get(), old);
        if (kept > 0)
            return discard(recordErrorFromSystem(kept));
        if (kept < 0 && ownerChange == OwnerChange::Refuse)
            return discard(RecordError::OtherOwner);
    }
    DescriptorWriter device(file.get());
    const bool written = write(device);
    if (device.systemError() != 0)
        return discard(recordErrorFromSystem(device.systemError()));
    if (!written)
        return discard(RecordError::FileGeneric);
    // Errors of delayed writes surface at the sync or, on some file
    // systems, only at the close.
    if (::fsync(file.get()) != 0 || file.close() != 0)
        return discard(recordErrorFromSystem(errno));
    if (::renameat(folder.get(), temporary.constData(), AT_FDCWD, target.constData()) != 0)
        return discard(recordErrorFromSystem(errno));
    if (const int error = syncFolder(folder.get()))
        return failed(recordErrorFromSystem(error));
    return {};
}

RecordStatus saveLog(const QString &path, const MealLog &log, OwnerChange ownerChange)
{
    return writeFileAtomically(
        path, [&log](QIODevice &device) { return writeRecords(device, log).ok(); }, ownerChange);
}
