#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;

// Items are shown, in lists and tool tips, up to this many characters: a
// name of millions would otherwise take seconds to lay out.
inline constexpr qsizetype kShownItemLength = 1000;

// text as shown: whole, or its first kShownItemLength characters and "…".
QString shownItemText(const QString &text);

// A list row showing shownItemText(entry) and keeping entry whole.
QListWidgetItem *newEntryRow(const QString &entry);
// The whole entry a row made by newEntryRow keeps.
QString entryOfRow(const QListWidgetItem *row);

// Gives each row whose text does not fit the list's width that text as its
// tool tip, and the others none.
void setToolTipsOfCutRows(QListWidget *list);
