#include "prompts.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>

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

QStringList nameFilters()
{
    return {QStringLiteral("Pomari Files (*.pmr)"), QStringLiteral("すべてのファイル (*.*)")};
}

QString runFileDialog(QFileDialog &dialog)
{
    // Qt's own dialog: the same look on every desktop, in Japanese, and
    // reachable by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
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
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveChoice::Save;
    case QMessageBox::No:
        return SaveChoice::Discard;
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
    box.setInformativeText(QStringLiteral("最後に記録した日時: %1")
                               .arg(QLocale().toString(written, QLocale::ShortFormat)));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void warn(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::Ok, boxParent(parent));
    box.setObjectName(QStringLiteral("warningBox"));
    box.exec();
}

QString openFileName(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString saveFileName(QWidget *parent, const QString &proposed)
{
    QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pmr"));
    dialog.selectFile(proposed);
    return runFileDialog(dialog);
}

} // namespace Prompts
