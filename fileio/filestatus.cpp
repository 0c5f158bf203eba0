/*
 * Sorts file failures into FileError causes and words them for the user. A cause is found from an
 * error number, from a device's error text or, for a failed open, by looking at the path; the
 * first two share one table. The messages pass the path through printableText before naming it.
 */
#include "filestatus.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace {

struct SystemCause
{
    int error;
    FileError cause;
};

// Several errors may share a cause: a used-up quota (EDQUOT) reads as a full disk. An entry added
// here serves both classifyIoFailure and fileErrorFromSystem; an error not listed becomes
// FileGeneric.
const SystemCause kSystemCauses[] = {
    {ENOSPC, FileError::DiskFull},       {EDQUOT, FileError::DiskFull},
    {EFBIG, FileError::DiskFull},        {EACCES, FileError::AccessDenied},
    {EPERM, FileError::AccessDenied},    {EROFS, FileError::AccessDenied},
    {ENOENT, FileError::BadPath},        {ENOTDIR, FileError::BadPath},
    {EISDIR, FileError::BadPath},        {ENAMETOOLONG, FileError::BadPath},
    {ELOOP, FileError::BadPath},         {EBUSY, FileError::SharingViolation},
    {ETXTBSY, FileError::SharingViolation}, {EIO, FileError::HardwareIO},
};

} // namespace

// The switch has no default, so a compiler can warn when a new FileError lacks a message.
QString fileFailureMessage(const FileStatus &status)
{
    const QString name = printableText(status.path);
    switch (status.error) {
    case FileError::FileNotFound:
        return QStringLiteral("%1 が見つかりませんでした。").arg(name);
    case FileError::BadPath:
        return QStringLiteral("%1 に正しくないパスが含まれています。").arg(name);
    case FileError::AccessDenied:
        return QStringLiteral("%1 へのアクセスは拒否されました。").arg(name);
    case FileError::SharingViolation:
        return QStringLiteral("%1 へのアクセス中に共有違反が発生しました。").arg(name);
    case FileError::DiskFull:
        return QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。").arg(name);
    case FileError::HardwareIO:
        return QStringLiteral("%1 へのアクセス中にハードウェア I/O エラーが発生しました。").arg(name);
    case FileError::FileGeneric:
        return QStringLiteral("%1 へのアクセス中に予期しないエラーが発生しました。").arg(name);
    case FileError::OtherOwner:
        return QStringLiteral("%1 はほかのユーザーのファイルです。所有者を変えずに保存することはできません。")
            .arg(name);
    case FileError::None:
        break;
    }
    return {};
}

QString notDurableMessage(const QString &path)
{
    return QStringLiteral("%1 を保存しましたが、フォルダーをディスクに書き込めなかったため、"
                          "停電などで保存した内容が失われる可能性があります。")
        .arg(printableText(path));
}

FileError classifyOpenFailure(const QString &path, bool forWriting)
{
    // The system's calls end a path at its first null character, so such a path would name a
    // different file.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileError::BadPath;
    const QFileInfo info(path);
    // Tested before the file itself, so that a missing folder is reported as a bad path and not as
    // a missing file.
    if (!info.absoluteDir().exists())
        return FileError::BadPath;
    // When writing, a missing file is no error in itself: its folder exists, so creating it must
    // have been refused.
    if (!info.exists())
        return forWriting ? FileError::AccessDenied : FileError::FileNotFound;
    return FileError::AccessDenied;
}

FileError classifyIoFailure(const QFileDevice &file)
{
    // QFileDevice keeps only the system's text for the failure, so the
    // cause is recovered by matching that text against the known ones.
    const QString reason = file.errorString();
    for (const SystemCause &known : kSystemCauses) {
        // The known texts are made at run time, so the match does not depend on the system's
        // language.
        if (reason == qt_error_string(known.error))
            return known.cause;
    }
    return FileError::FileGeneric;
}

// Call it only after a failure: 0 is not in the table and gives FileGeneric, not None.
FileError fileErrorFromSystem(int systemError)
{
    for (const SystemCause &known : kSystemCauses) {
        if (systemError == known.error)
            return known.cause;
    }
    return FileError::FileGeneric;
}

QString printableText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}
