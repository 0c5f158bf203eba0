#include "readablefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ReadableFile::Kind kindOfOpenFailure(int error)
{
    switch (error) {
    case ENOENT:
        return ReadableFile::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
        return ReadableFile::BadPath;
    case ENXIO:       // a socket, or a device with nothing behind it
    case ENODEV:
        return ReadableFile::Refused;
    default:
        return ReadableFile::AccessDenied;
    }
}

} // namespace

ReadableFile openReadable(const QString &path)
{
    ReadableFile result;
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        result.kind = ReadableFile::BadPath;
        return result;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO nobody writes to returns at once instead
    // of waiting for a writer.
    const auto failed = [&result](int error) {
        result.kind = kindOfOpenFailure(error);
        result.systemError = error;
        return std::move(result);
    };
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    if (S_ISREG(info.st_mode)) {
        result.kind = ReadableFile::Regular;
    } else if (S_ISFIFO(info.st_mode)) {
        result.kind = ReadableFile::Pipe;
    } else {
        ::close(fd);
        // A deleted folder still opens while it is someone's current folder.
        result.kind = !S_ISDIR(info.st_mode) ? ReadableFile::Refused
                      : info.st_nlink == 0   ? ReadableFile::Deleted
                                             : ReadableFile::BadPath;
        return result;
    }
    // Reads block again, so that a pipe is read as its writer goes; a pipe
    // without a writer reads as ended.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(EACCES);
    }
    result.file = std::move(file);
    return result;
}
