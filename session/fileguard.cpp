#include "fileguard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock()
{
    unlock();
}

namespace {

// Whether name is still the file open as fd.
bool namesFile(int fd, const QByteArray &name)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

FileLock::Result FileLock::tryLock(const QString &path, bool create)
{
    unlock();
    m_unsafe = UnsafeFile::None;
    const QByteArray name = QFile::encodeName(path);
    // A holder removes its file before unlocking, so a lock won on a file
    // that is no longer at path protects nothing: try again on the new one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = create ? ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
                        : -1;
        const bool created = fd >= 0;
        if (create && !created && errno != EEXIST)
            return Result::Unavailable;
        if (!created) {
            fd = openOwnFile(AT_FDCWD, name, O_RDONLY | O_CLOEXEC, m_unsafe);
            if (m_unsafe != UnsafeFile::None)
                return Result::Unsafe;
            if (fd < 0 && create && errno == ENOENT)
                continue;
            if (fd < 0)
                return Result::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Result::Busy : Result::Unavailable;
        }
        const bool current = namesFile(fd, name);
        if (current && (created || !create)) {
            m_fd = fd;
            m_created = created;
            m_path = path;
            return Result::Locked;
        }
        // Left by a run that died: its file goes, and a new one is made.
        if (current)
            ::unlink(name.constData());
        ::close(fd);
        if (!create)
            return Result::Unavailable;
    }
    return Result::Busy;
}

bool FileLock::write(const QByteArray &contents)
{
    if (m_fd < 0 || !m_created || ::ftruncate(m_fd, 0) != 0)
        return false;
    qint64 done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::pwrite(m_fd, contents.constData() + done, size_t(contents.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void FileLock::removeAndUnlock()
{
    // Only while the name is still this lock's own file.
    if (m_fd >= 0 && namesFile(m_fd, QFile::encodeName(m_path)))
        QFile::remove(m_path);
    unlock();
}

void FileLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_created = false;
    m_path.clear();
}

bool FileLock::isHeld(const QString &path)
{
    return heldContents(path).has_value();
}

std::optional<QByteArray> FileLock::heldContents(const QString &path)
{
    // Not through a link, and not waiting on a pipe put in the file's place.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0
        && errno == EWOULDBLOCK) {
        QByteArray bytes(4096, Qt::Uninitialized);
        const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        bytes.truncate(n > 0 ? qsizetype(n) : 0);
        contents = bytes;
    }
    ::close(fd);
    return contents;
}

DiskSnapshot DiskSnapshot::statOnly(const QString &path)
{
    DiskSnapshot snapshot;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return snapshot;
    snapshot.exists = true;
    snapshot.device = quint64(info.st_dev);
    snapshot.inode = quint64(info.st_ino);
    // A pipe's times move with every write through it, the one that
    // brought the log included: only which pipe it is can tell a change.
    if (!S_ISREG(info.st_mode))
        return snapshot;
    snapshot.size = qint64(info.st_size);
    snapshot.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return snapshot;
}

namespace {

// Long-lived enough for a record kept across runs, and fast enough to take
// once per file a log is bound to.
constexpr QCryptographicHash::Algorithm kDigestAlgorithm = QCryptographicHash::Blake2b_256;

// Reads the regular file at path whole: its hash for this run, its bytes
// also added to digest when one is given. Empty when it cannot be read.
QByteArray hashOfFile(const QString &path, QCryptographicHash *digest = nullptr)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // Only compared within this run, against a change by another program
    // rather than an attacker: Qt's keyed hash is enough and keeps up with
    // the read, where a cryptographic hash would not.
    size_t hash = 0;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = file.read(block.data(), block.size())) > 0) {
        hash = qHashBits(block.constData(), size_t(n), hash);
        if (digest)
            digest->addData(QByteArrayView(block.constData(), n));
    }
    if (n != 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(&hash), sizeof hash);
}

QByteArray digestOfFile(const QString &path)
{
    QCryptographicHash digest(kDigestAlgorithm);
    return hashOfFile(path, &digest).isEmpty() ? QByteArray() : digest.result();
}

} // namespace

DiskSnapshot DiskSnapshot::take(const QString &path)
{
    DiskSnapshot snapshot = statOnly(path);
    if (snapshot.exists)
        snapshot.hash = hashOfFile(path);
    return snapshot;
}

bool DiskSnapshot::sameFacts(const DiskSnapshot &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode
           && size == other.size && modifiedNs == other.modifiedNs;
}

bool DiskSnapshot::stillMatches(const QString &path) const
{
    if (!sameFacts(statOnly(path)))
        return false;
    if (!exists)
        return true;
    if (hash.isEmpty() && !digest.isEmpty())
        return digestOfFile(path) == digest;
    return take(path).hash == hash;
}

bool DiskSnapshot::addDigest(const QString &path)
{
    digest.clear();
    if (hash.isEmpty() || !sameFacts(statOnly(path)))
        return false;
    QCryptographicHash sum(kDigestAlgorithm);
    if (hashOfFile(path, &sum) != hash)
        return false;
    digest = sum.result();
    return true;
}

QByteArray DiskSnapshot::toRecord() const
{
    if (!exists)
        return QByteArrayLiteral("exists 0\n");
    return "exists 1\ndevice " + QByteArray::number(device) + "\ninode " + QByteArray::number(inode)
           + "\nsize " + QByteArray::number(size) + "\nmodified " + QByteArray::number(modifiedNs)
           + "\ndigest " + digest.toHex() + '\n';
}

std::optional<DiskSnapshot> DiskSnapshot::fromRecord(const QByteArray &record)
{
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray &line : record.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            fields.insert(line.left(space), line.mid(space + 1));
    }
    DiskSnapshot snapshot;
    const QByteArray exists = fields.value("exists");
    if (exists == "0")
        return snapshot;
    if (exists != "1")
        return std::nullopt;
    bool ok[4] = {};
    snapshot.exists = true;
    snapshot.device = fields.value("device").toULongLong(&ok[0]);
    snapshot.inode = fields.value("inode").toULongLong(&ok[1]);
    snapshot.size = fields.value("size").toLongLong(&ok[2]);
    snapshot.modifiedNs = fields.value("modified").toLongLong(&ok[3]);
    snapshot.digest = QByteArray::fromHex(fields.value("digest"));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return std::nullopt;
    return snapshot;
}

QString DocumentLock::lockPathFor(const QString &file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

QByteArray DocumentLock::format(const Owner &owner)
{
    // Commas separate the fields, so none may carry one.
    auto field = [](QString text) { return text.replace(u',', u' ').replace(u'\n', u' ').toUtf8(); };
    return QByteArray::number(owner.pid) + ',' + field(owner.host) + ',' + field(owner.user) + ','
           + owner.since.toUTC().toString(Qt::ISODate).toUtf8() + '\n';
}

std::optional<DocumentLock::Owner> DocumentLock::parse(const QByteArray &line)
{
    const QList<QByteArray> fields = line.trimmed().split(',');
    if (fields.size() != 4)
        return std::nullopt;
    Owner owner;
    bool isNumber = false;
    owner.pid = fields[0].toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    owner.host = QString::fromUtf8(fields[1]);
    owner.user = QString::fromUtf8(fields[2]);
    owner.since = QDateTime::fromString(QString::fromUtf8(fields[3]), Qt::ISODate);
    return owner;
}

std::optional<DocumentLock::Owner> DocumentLock::otherOwner(const QString &file) const
{
    if (m_lock.isLocked() && m_file == file)
        return std::nullopt;
    const std::optional<QByteArray> line = FileLock::heldContents(lockPathFor(file));
    if (!line)
        return std::nullopt;
    // Held but unreadable: still someone else's.
    const std::optional<Owner> owner = parse(*line);
    return owner ? owner : Owner{};
}

UnsafeFile DocumentLock::unsafeLockFile(const QString &file) const
{
    if (m_lock.isLocked() && m_file == file)
        return UnsafeFile::None;
    UnsafeFile unsafe = UnsafeFile::None;
    const int fd = openOwnFile(AT_FDCWD, QFile::encodeName(lockPathFor(file)), O_RDONLY | O_CLOEXEC, unsafe);
    if (fd >= 0)
        ::close(fd);
    return unsafe;
}

bool DocumentLock::acquire(const QString &file)
{
    if (m_lock.isLocked() && m_file == file)
        return true;
    release();
    if (m_lock.tryLock(lockPathFor(file), true) != FileLock::Result::Locked)
        return false;
    m_file = file;
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    m_lock.write(format({QCoreApplication::applicationPid(), QSysInfo::machineHostName(), user,
                         QDateTime::currentDateTimeUtc()}));
    return true;
}

void DocumentLock::release()
{
    m_lock.removeAndUnlock();
    m_file.clear();
}

LogPreload::LogPreload(const QString &path)
    : m_path(path)
    , m_result(std::async(std::launch::async, [path] {
        Result result;
        result.snapshot = DiskSnapshot::take(path);
        result.loaded = loadLog(path);
        return result;
    }))
{
}

LogPreload::Result LogPreload::take()
{
    return m_result.get();
}
