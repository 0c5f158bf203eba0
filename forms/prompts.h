#pragma once

#include <QString>

class QDateTime;
class QWidget;

// The message boxes and file dialogs of the file commands, in one place so
// that their texts, icons, buttons and filters are the same everywhere.
namespace Prompts {

enum class SaveChoice { Save, Discard, Cancel };

// "<name> への変更を保存しますか?" with はい, いいえ and キャンセル.
SaveChoice askSaveChanges(QWidget *parent, const QString &name);
// Offers to restore the unsaved changes a crashed run left of the log
// named name, written at the given time.
bool askRestore(QWidget *parent, const QString &name, const QDateTime &written);
enum class ConflictChoice { Overwrite, SaveAs, Cancel };

// The file named name changed on disk since this window read or saved it:
// 上書き, 名前を付けて保存 or キャンセル.
ConflictChoice askOverwriteChanged(QWidget *parent, const QString &name);
// The file named name, with no unsaved changes here, changed on disk:
// whether to read it again. readFailure says why the file as it is now
// does not read (empty when it reads); はい is the default only when it does.
bool askReload(QWidget *parent, const QString &name, const QString &readFailure = {});
// Another running Pomari (process pid, since the given time) has the file
// named name open: whether to open it anyway.
bool askOpenShared(QWidget *parent, const QString &name, qint64 pid, const QDateTime &since);
// The lock file that tells other runs the file named name is open cannot be
// used, for reason: whether to open the file without it.
bool askOpenUnlocked(QWidget *parent, const QString &name, const QString &reason);
// Asks whether to save over path, a file of another user who would lose
// it: the saved file becomes the current user's.
bool askReplaceOthersFile(QWidget *parent, const QString &path);
// A warning with an OK button.
void warn(QWidget *parent, const QString &text);
// A note with an OK button.
void inform(QWidget *parent, const QString &text);
// A question with はい and いいえ, いいえ the default.
bool confirm(QWidget *parent, const QString &question);
// The file dialogs; an empty path when cancelled.
QString openFileName(QWidget *parent);
QString saveFileName(QWidget *parent, const QString &proposed);
// A kind of file other than the log: its name filter and default suffix.
struct FileType
{
    QString filter; // CSV ファイル (*.csv)
    QString suffix; // csv
};
QString saveFileName(QWidget *parent, const QString &title, const QString &proposed,
                     const FileType &type);

} // namespace Prompts
