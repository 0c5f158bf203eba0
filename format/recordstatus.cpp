/*
 * Turns a failed open or save into the user's message: the record layout's own causes get fixed
 * texts, the others go to fileFailureMessage with the path.
 */
#include "recordstatus.h"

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
        // This cast holds only for causes sharing FileError's values, so the layout's own must be
        // cased above.
        return fileFailureMessage({FileError(int(status.error)), status.path});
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
        return fileFailureMessage({FileError(int(status.error)), status.path});
    }
}

