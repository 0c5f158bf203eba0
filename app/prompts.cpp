/*
 * Puts questions and messages to the user in modal boxes and runs the dialogs that choose a file
 * to open or save. Each call builds its dialog on the stack, blocks in exec() and returns the
 * answer as a bool, an enum or a path; acting on it is left to the caller, and no state is kept
 * between calls. The default button decides what a bare Enter does, so it differs with what a
 * hasty answer could cost.
 */
#include "prompts.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace Prompts {

namespace {

const QString kCaption = QStringLiteral("Pomari");

// A box is centred on its parent's window. One asked for while that window
// is not shown (at start-up) has no parent, so that it is centred on the
// screen instead of on the place where the window will be.
QWidget *boxParent(QWidget *parent)
{
    // window() is the top-level window, so a child widget may be passed as well. A null parent
    // stays null.
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

QStringList nameFilters()
{
    return {QStringLiteral("Pomari Files (*.pmr)"), QStringLiteral("すべてのファイル (*.*)")};
}

// Runs a dialog the caller has set up for opening or saving. An empty string means that nothing
// was chosen, so callers have to test for it before using the path.
QString runFileDialog(QFileDialog &dialog)
{
    // Qt's own dialog: the same look on every desktop, in Japanese, and
    // reachable by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Both file modes used here allow a single name, so the first entry is the whole selection.
    return dialog.selectedFiles().constFirst();
}

} // namespace

SaveChoice askSaveChanges(QWidget *parent, const QString &name)
{
    QMessageBox box(QMessageBox::Question, kCaption,
                    QStringLiteral("%1 への変更を保存しますか?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, boxParent(parent));
    box.setObjectName(QStringLiteral("saveChangesBox"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the box's close button count as Cancel, never as leave to discard the changes.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveChoice::Save;
    case QMessageBox::No:
        return SaveChoice::Discard;
    // Whatever is not a plain Yes or No ends here, so that the caller stops and the changes stay
    // as they are.
    default:
        return SaveChoice::Cancel;
    }
}

bool askRestore(QWidget *parent, const QString &name, const QDateTime &written)
{
    QMessageBox box(QMessageBox::Question, kCaption,
                    QStringLiteral("前回 Pomari が正しく終了しなかったため、%1 に保存されていない変更が残っています。"
                                   "復元しますか?")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::No, boxParent(parent));
    box.setObjectName(QStringLiteral("restoreBox"));
    // QLocale() is the default locale, which start-up sets to Japanese, so the date is in Japanese
    // form whatever the system's locale.
    box.setInformativeText(QStringLiteral("最後に記録した日時: %1")
                               .arg(QLocale().toString(written, QLocale::ShortFormat)));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

ConflictChoice askOverwriteChanged(QWidget *parent, const QString &name)
{
    // No standard buttons yet: the three choices are added below, two of them with their own
    // wording.
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QStringLiteral("%1 は、このウィンドウで読み込んだ後に、ほかのウィンドウまたは"
                                   "プログラムによって変更されています。")
                        .arg(name),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("conflictBox"));
    box.setInformativeText(QStringLiteral("上書きすると、ディスク上の変更は失われます。"));
    QPushButton *overwrite = box.addButton(QStringLiteral("上書き"), QMessageBox::DestructiveRole);
    overwrite->setObjectName(QStringLiteral("overwriteButton"));
    QPushButton *saveAs = box.addButton(QStringLiteral("名前を付けて保存"), QMessageBox::AcceptRole);
    saveAs->setObjectName(QStringLiteral("saveAsButton"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter goes to saving under another name, the choice that keeps both versions.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    // The return value of exec() does not usefully identify buttons added with custom text, so the
    // clicked button is compared by pointer. Cancel and Escape match neither and fall through to
    // the last return.
    if (box.clickedButton() == overwrite)
        return ConflictChoice::Overwrite;
    if (box.clickedButton() == saveAs)
        return ConflictChoice::SaveAs;
    return ConflictChoice::Cancel;
}

bool askReload(QWidget *parent, const QString &name)
{
    QMessageBox box(QMessageBox::Question, kCaption,
                    QStringLiteral("%1 は、ほかのウィンドウまたはプログラムによって変更されました。"
                                   "読み込み直しますか?")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("reloadBox"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool askOpenShared(QWidget *parent, const QString &name, qint64 pid, const QDateTime &since)
{
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QStringLiteral("%1 は、ほかの Pomari で開かれています。それでも開きますか?").arg(name),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("openSharedBox"));
    QString detail = QStringLiteral("両方で編集すると、あとから保存した方の変更が先に保存した方を上書きします。");
    // The process and the time are optional: a pid of 0 or less, or an invalid time, leaves its
    // line out. With pid 4321 and no valid time, the detail is the warning followed by the process
    // line alone.
    if (pid > 0)
        detail += QStringLiteral("\n開いているプロセス: %1").arg(pid);
    // Converted first, because toString would print the time in whatever zone the value carries.
    if (since.isValid())
        detail += QStringLiteral("\n開いた日時: %1").arg(QLocale().toString(since.toLocalTime(), QLocale::ShortFormat));
    box.setInformativeText(detail);
    // Opening the log twice can cost one side its edits, so Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool askReplaceOthersFile(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QStringLiteral("%1 はほかのユーザーのファイルです。保存すると、所有者があなたに変わります。"
                                   "上書きしますか?")
                        .arg(path),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("replaceOthersFileBox"));
    // Saving would change the file's owner, so going on takes a deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void warn(QWidget *parent, const QString &text)
{
    // There is only one button, so the result of exec() carries nothing and is dropped; the call
    // still blocks until the box is closed.
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::Ok, boxParent(parent));
    box.setObjectName(QStringLiteral("warningBox"));
    box.exec();
}

void inform(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, kCaption, text, QMessageBox::Ok, boxParent(parent));
    box.setObjectName(QStringLiteral("informationBox"));
    box.exec();
}

bool confirm(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, kCaption, question, QMessageBox::Yes | QMessageBox::No,
                    boxParent(parent));
    box.setObjectName(QStringLiteral("confirmBox"));
    // Enter and Escape both give false; only choosing Yes gives true.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString openFileName(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog does not accept a typed name that does not exist.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString saveFileName(QWidget *parent, const QString &proposed)
{
    QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without an extension: april becomes april.pmr, while april.txt
    // stays as it is.
    dialog.setDefaultSuffix(QStringLiteral("pmr"));
    dialog.selectFile(proposed);
    return runFileDialog(dialog);
}

} // namespace Prompts
