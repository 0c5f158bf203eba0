#pragma once

// Real conditions of the system for the tests of saving: a small disk that
// is really full, and running as a user other than the administrator.
// Each says why when the test process may not set it up, so that the test
// can skip with that reason. Shared by the model and the widget tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A tmpfs of the given size mounted on a new folder for the object's life.
class SmallDisk
{
public:
    SmallDisk(const QString &mountPoint, qint64 size) : m_path(mountPoint)
    {
        if (!QDir().mkpath(mountPoint)) {
            m_problem = QStringLiteral("cannot create %1").arg(mountPoint);
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(size);
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                    options.constData())
            != 0) {
            m_problem = QStringLiteral("mounting a small tmpfs is not permitted here (%1)")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Empty when the disk is there; otherwise why it is not.
    QString problem() const { return m_problem; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

    bool remountReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr)
               == 0;
    }

    qint64 freeBytes() const
    {
        struct statvfs info{};
        if (::statvfs(QFile::encodeName(m_path).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Takes room with a filler file until exactly free bytes are left (free
    // a multiple of the page size). Returns whether that worked.
    bool fillLeaving(qint64 free)
    {
        const qint64 take = freeBytes() - free;
        if (take < 0)
            return false;
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(64 * 1024, 'x');
        for (qint64 left = take; left > 0; left -= block.size()) {
            if (filler.write(block.constData(), std::min<qint64>(left, block.size())) < 0)
                return false;
        }
        filler.close();
        return freeBytes() == free;
    }

private:
    QString m_path;
    QString m_problem;
    bool m_mounted = false;
};

// An ordinary user that the administrator can be for a while, and the
// group of that user; neither owns anything in a new temporary folder.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Makes the calling process kOtherUser in kOtherGroup for good (for a
// child process about to start a program). Returns whether it could.
inline bool becomeOtherUser()
{
    const gid_t group = kOtherGroup;
    return ::setgroups(1, &group) == 0 && ::setgid(kOtherGroup) == 0 && ::setuid(kOtherUser) == 0;
}

// Runs the process (all its threads) as kOtherUser, in kOtherGroup only,
// until destroyed; the administrator's rights come back then. Only the
// administrator can do this: elsewhere problem() says so.
class AsOtherUser
{
public:
    AsOtherUser()
    {
        if (::geteuid() != 0) {
            m_problem = QStringLiteral("needs the administrator, to act as another user");
            return;
        }
        m_active = true;
        m_groupCount = ::getgroups(int(std::size(m_groups)), m_groups);
        const gid_t group = kOtherGroup;
        // The saved ids stay the administrator's: the way back stays open.
        if (m_groupCount < 0 || ::setgroups(1, &group) != 0
            || ::setresgid(kOtherGroup, kOtherGroup, 0) != 0
            || ::setresuid(kOtherUser, kOtherUser, 0) != 0) {
            m_problem = QStringLiteral("cannot act as user %1 (%2)")
                            .arg(kOtherUser)
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
            restore();
        }
    }
    ~AsOtherUser() { restore(); }
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;

    // Empty when acting as the other user; otherwise why not.
    QString problem() const { return m_problem; }

private:
    void restore()
    {
        if (!m_active)
            return;
        m_active = false;
        // A test process that cannot become itself again must not go on.
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0
            || (m_groupCount >= 0 && ::setgroups(size_t(m_groupCount), m_groups) != 0))
            std::abort();
    }

    QString m_problem;
    gid_t m_groups[256];
    int m_groupCount = -1;
    bool m_active = false;
};

// A program that kOtherUser can run, for the object's life: the given one
// where that user can reach it, else a copy in a new folder open to all
// (a build in the administrator's own closed folder is out of its reach).
// Empty when neither works; problem() says why then.
class OtherUsersProgram
{
public:
    explicit OtherUsersProgram(const QString &program)
    {
        if (runnable(program)) {
            m_path = program;
            return;
        }
        if (!m_problem.isEmpty())
            return;
        m_copyFolder.emplace();
        const QString copy = m_copyFolder->filePath(QFileInfo(program).fileName());
        if (!m_copyFolder->isValid()
            || ::chmod(QFile::encodeName(m_copyFolder->path()).constData(), 0755) != 0
            || !QFile::copy(program, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0) {
            m_problem = QStringLiteral("user %1 cannot reach %2, and it could not be copied to %3")
                            .arg(kOtherUser)
                            .arg(program, m_copyFolder->path());
            return;
        }
        if (runnable(copy))
            m_path = copy;
        else if (m_problem.isEmpty())
            m_problem = QStringLiteral("user %1 can run neither %2 nor its copy %3")
                            .arg(kOtherUser)
                            .arg(program, copy);
    }

    QString path() const { return m_path; }
    QString problem() const { return m_problem; }

private:
    bool runnable(const QString &program)
    {
        AsOtherUser other;
        m_problem = other.problem();
        return m_problem.isEmpty() && ::access(QFile::encodeName(program).constData(), X_OK) == 0;
    }

    std::optional<QTemporaryDir> m_copyFolder;
    QString m_path;
    QString m_problem;
};
