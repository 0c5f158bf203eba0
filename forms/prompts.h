#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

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
// 上書き, 名前を付けて保存 or キャンセル. recordsNote, when given, follows
// the text: what the file on disk now records.
ConflictChoice askOverwriteChanged(QWidget *parent, const QString &name,
                                   const QString &recordsNote = {});
// Save as onto a log that records days the log saved does not:
// recordsSentence says how many days the file records. いいえ is the default.
bool askReplaceRecords(QWidget *parent, const QString &recordsSentence);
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
// A food the log uses (usedSentence says on how many days) was renamed in
// the catalog: whether to rename it in the log as well. はい is the default.
bool askRenameInLog(QWidget *parent, const QString &usedSentence, const QString &newName);
// Whether to remove a food the log uses (usedSentence says on how many
// days) from the catalog. いいえ is the default.
bool askRemoveUsedFood(QWidget *parent, const QString &usedSentence);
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

// For tests: questions answered from a script in place of the user. While
// answers are queued, each box or file dialog takes the next one instead
// of being shown, and what it would have shown is recorded. With none
// queued, every question is shown. An answer that does not fit its
// question (a button the box lacks, a file for a box) stops the program.
struct Answer
{
    // A standard button of a box; implicit, so that a list of answers
    // reads as the buttons pressed.
    Answer(QMessageBox::StandardButton button) : button(button) {}
    // A button a box made of its own, by object name (overwriteButton).
    static Answer pressing(const QString &buttonName);
    // The file a file dialog returns; empty when cancelled.
    static Answer choosing(const QString &file);

    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString buttonName;
    bool forFileDialog = false;
    QString file;
};
// A box or file dialog as it would have been shown.
struct Question
{
    QString name;  // its object name: saveChangesBox, openDialog...
    QString title; // its window title
    QString text;
    QString detail; // the informative text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // every button, in the order shown
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // A file dialog's:
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    QString proposedFile;
};
// Replaces the queued answers.
void setNextAnswers(const QList<Answer> &answers);
qsizetype answersLeft();
// The questions answered from the script since the last call.
QList<Question> takeQuestions();

} // namespace Prompts
