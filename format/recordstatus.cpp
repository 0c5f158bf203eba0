#include "recordstatus.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace {

QString fileErrorMessage(RecordError error, const QString &path)
{
    const QString name = printableText(path);
    switch (error) {
    case RecordError::FileNotFound:
        return QStringLiteral("%1 が見つかりませんでした。").arg(name);
    case RecordError::BadPath:
        return QStringLiteral("%1 に正しくないパスが含まれています。").arg(name);
    case RecordError::AccessDenied:
        return QStringLiteral("%1 へのアクセスは拒否されました。").arg(name);
    case RecordError::SharingViolation:
        return QStringLiteral("%1 へのアクセス中に共有違反が発生しました。").arg(name);
    case RecordError::DiskFull:
        return QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。").arg(name);
    case RecordError::HardwareIO:
        return QStringLiteral("%1 へのアクセス中にハードウェア I/O エラーが発生しました。").arg(name);
    case RecordError::FileGeneric:
        return QStringLiteral("%1 へのアクセス中に予期しないエラーが発生しました。").arg(name);
    case RecordError::OtherOwner:
        return QStringLiteral("%1 はほかのユーザーのファイルです。所有者を変えずに保存することはできません。")
            .arg(name);
    default:
        return {};
    }
}

struct SystemCause
{
    int error;
    RecordError cause;
};

const SystemCause kSystemCauses[] = {
    {ENOSPC, RecordError::DiskFull},       {EDQUOT, RecordError::DiskFull},
    {EFBIG, RecordError::DiskFull},        {EACCES, RecordError::AccessDenied},
    {EPERM, RecordError::AccessDenied},    {EROFS, RecordError::AccessDenied},
    {ENOENT, RecordError::BadPath},        {ENOTDIR, RecordError::BadPath},
    {EISDIR, RecordError::BadPath},        {ENAMETOOLONG, RecordError::BadPath},
    {ELOOP, RecordError::BadPath},         {EBUSY, RecordError::SharingViolation},
    {ETXTBSY, RecordError::SharingViolation}, {EIO, RecordError::HardwareIO},
};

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

QString notDurableMessage(const RecordStatus &status)
{
    return QStringLiteral("%1 を保存しましたが、フォルダーをディスクに書き込めなかったため、"
                          "停電などで保存した内容が失われる可能性があります。")
        .arg(printableText(status.path));
}

RecordError classifyOpenFailure(const QString &path, bool forWriting)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return RecordError::BadPath;
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return RecordError::BadPath;
    if (!info.exists())
        return forWriting ? RecordError::AccessDenied : RecordError::FileNotFound;
    return RecordError::AccessDenied;
}

RecordError classifyIoFailure(const QFileDevice &file)
{
    // QFileDevice keeps only the system's text for the failure, so the
    // cause is recovered by matching that text against the known ones.
    const QString reason = file.errorString();
    for (const SystemCause &known : kSystemCauses) {
        if (reason == qt_error_string(known.error))
            return known.cause;
    }
    return RecordError::FileGeneric;
}

RecordError recordErrorFromSystem(int systemError)
{
    for (const SystemCause &known : kSystemCauses) {
        if (systemError == known.error)
            return known.cause;
    }
    return RecordError::FileGeneric;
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
