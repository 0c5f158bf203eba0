/*
 * Turns failures of opening, reading and writing record files into error codes, and the codes into
 * Japanese messages for the user. Opening and saving share the messages that name the path and
 * differ in those for a damaged or unexpected format. The classifiers work after the fact: one
 * looks at the path again, the other at the error text the file object kept.
 */
#include "recordstatus.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace {

QString fileErrorMessage(RecordError error, const QString &path)
{
    switch (error) {
    case RecordError::FileNotFound:
        return QStringLiteral("%1 が見つかりませんでした。").arg(path);
    case RecordError::BadPath:
        return QStringLiteral("%1 に正しくないパスが含まれています。").arg(path);
    case RecordError::AccessDenied:
        return QStringLiteral("%1 へのアクセスは拒否されました。").arg(path);
    case RecordError::SharingViolation:
        return QStringLiteral("%1 へのアクセス中に共有違反が発生しました。").arg(path);
    case RecordError::DiskFull:
        return QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。").arg(path);
    case RecordError::HardwareIO:
        return QStringLiteral("%1 へのアクセス中にハードウェア I/O エラーが発生しました。").arg(path);
    case RecordError::FileGeneric:
        return QStringLiteral("%1 へのアクセス中に予期しないエラーが発生しました。").arg(path);
    default:
        // Codes without a case give an empty text, so success is to be read from the status, not
        // from an empty message.
        return {};
    }
}

} // namespace

QString openFailureMessage(const RecordStatus &status)
{
    switch (status.error) {
    case RecordError::None:
        return {};
    case RecordError::EndOfFile:
        return QStringLiteral("予期しないファイル形式です。");
    case RecordError::BadFormat:
        return QStringLiteral("ドキュメントを開くことに失敗しました。");
    default:
        return fileErrorMessage(status.error, status.path);
    }
}

QString saveFailureMessage(const RecordStatus &status)
{
    switch (status.error) {
    case RecordError::None:
        return {};
    case RecordError::EndOfFile:
    case RecordError::BadFormat:
        return QStringLiteral("ドキュメントの保存に失敗しました。");
    default:
        return fileErrorMessage(status.error, status.path);
    }
}

// Meant for use after an open has failed: it does not try the file itself, and reports any
// existing one as access denied.
RecordError classifyOpenFailure(const QString &path, bool forWriting)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return RecordError::BadPath;
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return RecordError::BadPath;
    // The folder exists, so a missing file means it could not be created when writing, but simply
    // is not there when reading.
    if (!info.exists())
        return forWriting ? RecordError::AccessDenied : RecordError::FileNotFound;
    return RecordError::AccessDenied;
}

RecordError classifyIoFailure(const QFileDevice &file)
{
    // QFileDevice keeps only the system's text for the failure, so the
    // cause is recovered by matching that text against the known ones.
    const QString reason = file.errorString();
    // Both texts must come from the same system wording; one that matches no listed code ends as
    // FileGeneric.
    const auto is = [&reason](int code) { return reason == qt_error_string(code); };
    if (is(ENOSPC) || is(EDQUOT) || is(EFBIG))
        return RecordError::DiskFull;
    if (is(EACCES) || is(EPERM) || is(EROFS))
        return RecordError::AccessDenied;
    if (is(ENOENT))
        return RecordError::BadPath;
    if (is(EBUSY) || is(ETXTBSY))
        return RecordError::SharingViolation;
    if (is(EIO))
        return RecordError::HardwareIO;
    return RecordError::FileGeneric;
}
