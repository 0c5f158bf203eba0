/*
 * Shows backup summaries as rows of a table and lets the user pick one, without reading or writing
 * a file itself. The constructor does nearly all the work: it turns each summary into cell texts
 * through rowTexts and stores the backup's path in the row. The current row is the only record of
 * the choice; it enables 開く, and chosenPath reads the path back from it. A row can be current
 * after キャンセル too, so a caller has to check that the dialog was accepted before using the path.
 */
#include "backupdialog.h"

#include "filestatus.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString dayText(QDate day)
{
    // QDate::toString gives an empty string for a null date, so the dash keeps the cell from
    // looking blank.
    return day.isNull() ? QStringLiteral("—") : day.toString(QStringLiteral("yyyy年MM月dd日"));
}

QStringList rowTexts(const BackupSummary &backup)
{
    // The order must match the header labels set in the constructor. The locale groups the digits
    // of the size, so 12345 shows as 12,345 バイト. An unreadable backup keeps its row, with a note
    // in place of the day count.
    return {backup.entry.savedAt.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")),
            QStringLiteral("%1 バイト").arg(QLocale(QLocale::Japanese).toString(backup.entry.size)),
            backup.readable ? QStringLiteral("%1 日").arg(backup.daysRecorded)
                            : QStringLiteral("読み込めません"),
            dayText(backup.firstDay), dayText(backup.lastDay)};
}

} // namespace

BackupDialog::BackupDialog(const QString &logPath, const QList<BackupSummary> &backups,
                           QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("backupDialog"));
    setWindowTitle(QStringLiteral("バックアップから復元"));
    const QString name = printableText(QDir::toNativeSeparators(logPath));
    // The empty path is tested first: an unsaved log comes with no backups either, and the second
    // message would then name no file.
    auto *intro = new QLabel(
        logPath.isEmpty() ? QStringLiteral("保存されていない記録にはバックアップがありません。")
        : backups.isEmpty()
            ? QStringLiteral("%1 のバックアップはまだありません。").arg(name)
            : QStringLiteral("%1 のバックアップ (新しい順)。開いたバックアップは無題の記録になり、"
                             "保存するまでどのファイルも変わりません。")
                  .arg(name),
        this);
    intro->setObjectName(QStringLiteral("backupIntro"));
    intro->setWordWrap(true);
    intro->setAccessibleName(QStringLiteral("説明"));

    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setAccessibleName(QStringLiteral("バックアップの一覧"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("保存日時"), QStringLiteral("サイズ"),
                             QStringLiteral("記録日数"), QStringLiteral("最初の日"),
                             QStringLiteral("最後の日")});
    for (const BackupSummary &backup : backups) {
        auto *item = new QTreeWidgetItem(m_list, rowTexts(backup));
        // The path appears in no column, so it travels with the row as data for chosenPath.
        item->setData(0, Qt::UserRole, backup.entry.path);
        for (int column : {1, 2})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(this);
    m_open = buttons->addButton(QStringLiteral("開く(&O)"), QDialogButtonBox::AcceptRole);
    m_open->setObjectName(QStringLiteral("openBackupButton"));
    m_open->setAccessibleName(QStringLiteral("開く"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("キャンセル"));
    cancel->setAccessibleName(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { m_open->setEnabled(current != nullptr); });
    // Activating a row, for example by a double click, accepts at once without passing through 開く.
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    // Disabled first, then enabled by currentItemChanged when the newest row is selected. The
    // connection above must therefore exist before setCurrentItem; with no rows the button stays
    // disabled.
    m_open->setEnabled(false);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 360);
}

QString BackupDialog::chosenPath() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}
