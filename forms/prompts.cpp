/*
 * Builds the program's message boxes and file dialogs and turns the user's reply into a yes or no,
 * a choice or a path. Boxes go through press and file dialogs through runFileDialog. Both first
 * ask takeAnswer for a scripted reply: with one queued they record the question and return without
 * showing anything, otherwise they run the dialog. The queue and the record live in one Script
 * shared by the whole program, so answers must be queued, in the order the questions will come,
 * before the code that asks them runs.
 */
#include "prompts.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLocale>
#include <QPushButton>

#include <optional>
#include <utility>

namespace Prompts {

namespace {

const QString kCaption = QStringLiteral("Pomari");

// A box is centred on its parent's window. One asked for while that window
// is not shown (at start-up) has no parent, so that it is centred on the
// screen instead of on the place where the window will be.
QWidget *boxParent(QWidget *parent)
{
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

struct Script
{
    QList<Answer> answers;
    QList<Question> asked;
};

Script &script()
{
    static Script script;
    return script;
}

// The next scripted answer, for a question of the given kind; nullopt
// when none is queued, so that the question is shown.
std::optional<Answer> takeAnswer(const QWidget &asking, bool fileDialog)
{
    if (script().answers.isEmpty())
        return std::nullopt;
    const Answer answer = script().answers.takeFirst();
    // The queue is strictly in order: a file answer that meets a box, or a button answer that
    // meets a file dialog, is not skipped but ends the program.
    if (answer.forFileDialog != fileDialog)
        qFatal("Prompts: the scripted answer does not fit %s", qPrintable(asking.objectName()));
    return answer;
}

// The button the user pressed (nullptr when the box was closed without
// one), or the scripted one.
QAbstractButton *press(QMessageBox &box)
{
    const std::optional<Answer> answer = takeAnswer(box, false);
    if (!answer) {
        box.exec();
        return box.clickedButton();
    }
    // Read from the box itself, so a caller must have set its texts, buttons and default before it
    // calls press.
    Question asked;
    asked.name = box.objectName();
    asked.title = box.windowTitle();
    asked.text = box.text();
    asked.detail = box.informativeText();
    asked.icon = box.icon();
    asked.buttons = box.standardButtons();
    for (const QAbstractButton *button : box.buttons())
        asked.buttonTexts.append(button->text());
    // A default button the box made itself has no standard value and is recorded as NoButton, as
    // with saveAsButton in conflictBox.
    asked.defaultButton = box.standardButton(box.defaultButton());
    script().asked.append(asked);
    // A name, when given, wins over the standard button. The button returned belongs to box, so it
    // must be used while box still exists.
    QAbstractButton *pressed = answer->buttonName.isEmpty()
                                   ? box.button(answer->button)
                                   : box.findChild<QAbstractButton *>(answer->buttonName);
    if (!pressed)
        qFatal("Prompts: %s has no button the script names", qPrintable(box.objectName()));
    return pressed;
}

const FileType kRecordFile{QStringLiteral("Pomari Files (*.pmr)"), QStringLiteral("pmr")};

QString runFileDialog(QFileDialog &dialog, const FileType &type)
{
    // Qt's own dialog: the same look on every desktop, in Japanese, and
    // reachable by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({type.filter, QStringLiteral("すべてのファイル (*.*)")});
    if (const std::optional<Answer> answer = takeAnswer(dialog, true)) {
        Question asked;
        asked.name = dialog.objectName();
        asked.title = dialog.windowTitle();
        asked.mode = dialog.acceptMode();
        asked.filters = dialog.nameFilters();
        asked.proposedFile = dialog.selectedFiles().value(0);
        script().asked.append(asked);
        // Returned exactly as scripted: no default suffix is added and the file need not exist. An
        // empty string reads as a cancelled dialog.
        return answer->file;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A box with the program's caption, found by tests under objectName.
void setUpBox(QMessageBox &box, const char *objectName, const QString &detail = {})
{
    box.setWindowTitle(kCaption);
    box.setObjectName(QLatin1String(objectName));
    box.setInformativeText(detail);
}

// A question answered with はい or いいえ; true for はい.
bool askYesNo(QWidget *parent, QMessageBox::Icon icon, const char *objectName, const QString &text,
              const QString &detail, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, kCaption, text, QMessageBox::Yes | QMessageBox::No, boxParent(parent));
    setUpBox(box, objectName, detail);
    box.setDefaultButton(defaultButton);
    // Qt makes the only button with the No role the escape button, so closing the box or pressing
    // Escape gives false even when はい is the default. A null button gives NoButton, which is also
    // false.
    return box.standardButton(press(box)) == QMessageBox::Yes;
}

} // namespace

SaveChoice askSaveChanges(QWidget *parent, const QString &name)
{
    QMessageBox box(QMessageBox::Question, kCaption,
                    QStringLiteral("%1 への変更を保存しますか?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, boxParent(parent));
    setUpBox(box, "saveChangesBox");
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.standardButton(press(box))) {
    case QMessageBox::Yes:
        return SaveChoice::Save;
    case QMessageBox::No:
        return SaveChoice::Discard;
    // Also covers NoButton, so a box closed without a choice never discards changes.
    default:
        return SaveChoice::Cancel;
    }
}

bool askRestore(QWidget *parent, const QString &name, const QDateTime &written)
{
    return askYesNo(parent, QMessageBox::Question, "restoreBox",
                    QStringLiteral("前回 Pomari が正しく終了しなかったため、%1 に保存されていない変更が残っています。"
                                   "復元しますか?")
                        .arg(name),
                    QStringLiteral("最後に記録した日時: %1")
                        .arg(QLocale().toString(written, QLocale::ShortFormat)),
                    QMessageBox::Yes);
}

ConflictChoice askOverwriteChanged(QWidget *parent, const QString &name, const QString &recordsNote)
{
    // recordsNote is joined on after arg() has run, so a percent sequence in it is left as it is.
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QStringLiteral("%1 は、このウィンドウで読み込んだ後に、ほかのウィンドウまたは"
                                   "プログラムによって変更されています。")
                            .arg(name)
                        + recordsNote,
                    QMessageBox::NoButton, boxParent(parent));
    setUpBox(box, "conflictBox", QStringLiteral("上書きすると、ディスク上の変更は失われます。"));
    // Buttons with their own texts have no standard value, so the result is told by comparing
    // pointers, and the object names let Answer::pressing find them.
    QPushButton *overwrite = box.addButton(QStringLiteral("上書き"), QMessageBox::DestructiveRole);
    overwrite->setObjectName(QStringLiteral("overwriteButton"));
    QPushButton *saveAs = box.addButton(QStringLiteral("名前を付けて保存"), QMessageBox::AcceptRole);
    saveAs->setObjectName(QStringLiteral("saveAsButton"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return pressed in haste then loses neither version of the file.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    QAbstractButton *pressed = press(box);
    if (pressed == overwrite)
        return ConflictChoice::Overwrite;
    if (pressed == saveAs)
        return ConflictChoice::SaveAs;
    return ConflictChoice::Cancel;
}

bool askReplaceRecords(QWidget *parent, const QString &recordsSentence)
{
    return askYesNo(parent, QMessageBox::Warning, "replaceRecordsBox",
                    recordsSentence + QStringLiteral("この記録で置き換えると、それらは失われます。置き換えますか?"),
                    {}, QMessageBox::No);
}

bool askReload(QWidget *parent, const QString &name, const QString &readFailure)
{
    // A read failure does two things: it is explained in the detail, and it moves the default to
    // いいえ. In the detail, both values go to one arg() call, which replaces them in a single pass:
    // a file called a%2.pmr keeps its name, where a second arg() call would put the failure text
    // into it.
    return askYesNo(parent, QMessageBox::Question, "reloadBox",
                    QStringLiteral("%1 は、ほかのウィンドウまたはプログラムによって変更されました。"
                                   "読み込み直しますか?")
                        .arg(name),
                    readFailure.isEmpty() ? QString()
                                          : QStringLiteral("%1 を読み込めません。%2").arg(name, readFailure),
                    readFailure.isEmpty() ? QMessageBox::Yes : QMessageBox::No);
}

bool askOpenShared(QWidget *parent, const QString &name, qint64 pid, const QDateTime &since)
{
    QString detail = QStringLiteral("両方で編集すると、あとから保存した方の変更が先に保存した方を上書きします。");
    // The process and time lines are each left out when not known: a pid of 0 or less, or an
    // invalid date.
    if (pid > 0)
        detail += QStringLiteral("\n開いているプロセス: %1").arg(pid);
    if (since.isValid())
        detail += QStringLiteral("\n開いた日時: %1").arg(QLocale().toString(since.toLocalTime(), QLocale::ShortFormat));
    return askYesNo(parent, QMessageBox::Warning, "openSharedBox",
                    QStringLiteral("%1 は、ほかの Pomari で開かれています。それでも開きますか?").arg(name),
                    detail, QMessageBox::No);
}

bool askOpenUnlocked(QWidget *parent, const QString &name, const QString &reason)
{
    return askYesNo(parent, QMessageBox::Warning, "openUnlockedBox",
                    QStringLiteral("%1 のロック ファイルを使えないため、ほかの Pomari で開かれているかどうかを"
                                   "確かめられません。それでも開きますか?")
                        .arg(name),
                    reason + QStringLiteral("\nロック ファイルには何も書き込みません。"), QMessageBox::No);
}

bool askReplaceOthersFile(QWidget *parent, const QString &path)
{
    return askYesNo(parent, QMessageBox::Warning, "replaceOthersFileBox",
                    QStringLiteral("%1 はほかのユーザーのファイルです。保存すると、所有者があなたに変わります。"
                                   "上書きしますか?")
                        .arg(path),
                    {}, QMessageBox::No);
}

bool askRenameInLog(QWidget *parent, const QString &usedSentence, const QString &newName)
{
    // arg() applies to the literal only, since it binds tighter than +, so a percent sequence in
    // usedSentence stays as it is.
    return askYesNo(parent, QMessageBox::Question, "renameInLogBox",
                    usedSentence + QStringLiteral("記録の食品名も「%1」に変えますか?").arg(newName),
                    QStringLiteral("変えないと、それらの記録は未登録になり、カロリーが表示されません。"),
                    QMessageBox::Yes);
}

bool askRemoveUsedFood(QWidget *parent, const QString &usedSentence)
{
    return askYesNo(parent, QMessageBox::Warning, "removeUsedFoodBox",
                    usedSentence + QStringLiteral("削除すると、それらの記録はカロリーが表示されなくなります。削除しますか?"),
                    {}, QMessageBox::No);
}

// The button pressed is ignored, but while answers are queued press takes one here too, so a
// script needs QMessageBox::Ok for each warning.
void warn(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::Ok, boxParent(parent));
    setUpBox(box, "warningBox");
    press(box);
}

void inform(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, kCaption, text, QMessageBox::Ok, boxParent(parent));
    setUpBox(box, "informationBox");
    press(box);
}

bool confirm(QWidget *parent, const QString &question)
{
    return askYesNo(parent, QMessageBox::Question, "confirmBox", question, {}, QMessageBox::No);
}

QString openFileName(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, kRecordFile);
}

QString saveFileName(QWidget *parent, const QString &proposed)
{
    // The overload below uses the object name saveAsDialog for both, so a test tells them apart by
    // title or filters.
    return saveFileName(parent, QStringLiteral("名前を付けて保存"), proposed, kRecordFile);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &proposed,
                     const FileType &type)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added by the dialog to a name typed without one: with pmr, march becomes march.pmr.
    dialog.setDefaultSuffix(type.suffix);
    // Must come before runFileDialog, which records the selected file as the proposal.
    dialog.selectFile(proposed);
    return runFileDialog(dialog, type);
}

Answer Answer::pressing(const QString &buttonName)
{
    // NoButton is only a filler: press goes by buttonName whenever it is not empty.
    Answer answer(QMessageBox::NoButton);
    answer.buttonName = buttonName;
    return answer;
}

Answer Answer::choosing(const QString &file)
{
    Answer answer(QMessageBox::NoButton);
    answer.forFileDialog = true;
    answer.file = file;
    return answer;
}

void setNextAnswers(const QList<Answer> &answers)
{
    // Leftover answers are dropped; questions already recorded stay until takeQuestions.
    script().answers = answers;
}

qsizetype answersLeft()
{
    return script().answers.size();
}

QList<Question> takeQuestions()
{
    // Questions shown to the user are not among them, since only the scripted paths record.
    return std::exchange(script().asked, {});
}

} // namespace Prompts
