#include "shownitem.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStyle>

QString shownItemText(const QString &text)
{
    if (text.size() <= kShownItemLength)
        return text;
    qsizetype length = kShownItemLength;
    // Never keep half of a surrogate pair.
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length) + u'…';
}

QListWidgetItem *newEntryRow(const QString &entry)
{
    auto *row = new QListWidgetItem(shownItemText(entry));
    row->setData(Qt::UserRole, entry);
    return row;
}

QString entryOfRow(const QListWidgetItem *row)
{
    return row->data(Qt::UserRole).toString();
}

void setToolTipsOfCutRows(QListWidget *list)
{
    // The room for text: inside the frame, less a vertical scroll bar when
    // the rows overflow, less the item's text margins.
    const QRect inside = list->contentsRect();
    int room = inside.width();
    if (list->count() > 0 && list->count() * list->sizeHintForRow(0) > inside.height())
        room -= list->verticalScrollBar()->sizeHint().width();
    room -= 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics = list->fontMetrics();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *row = list->item(i);
        const QString text = row->text();
        row->setToolTip(metrics.horizontalAdvance(text) > room ? text : QString());
    }
}
