#pragma once

#include "mealtable.h"

#include <QDate>
#include <QList>
#include <QString>

// The dates whose day holds at least one item in some meal, ascending and
// each once. Keys no date shows are left out.
QList<QDate> recordedDates(const MealLog &log);

// The status-bar note that says where the records are, for a log opened on
// a day without records: "記録: 2019年04月01日〜2024年03月31日 (Ctrl+G で移動)".
// Empty when there are no records or the shown date is one of them. Looks at
// the shown day first and then only at the ends of the tables, so that
// opening a long log does not pay for a list of all its days.
QString recordRangeNote(const MealLog &log, QDate shown);

// How many days of a log hold records, and the first and last of them
// (invalid dates when none do).
struct RecordedSpan
{
    qsizetype days = 0;
    QDate first;
    QDate last;
};
RecordedSpan recordedSpan(const MealLog &log);

// Whether older holds records on some day that log holds none on, so that
// writing log in older's place would lose them.
bool hasDaysMissingFrom(const MealLog &older, const MealLog &log);

// "PATH には 412 日分の記録があります（2024年01月01日〜2026年12月16日）。"
QString recordedSpanSentence(const QString &path, const RecordedSpan &span);

// The number of days on which some meal of log holds name.
qsizetype daysWithFood(const MealLog &log, const QString &name);

// A food of the catalog given a new name.
struct FoodRename
{
    QString from;
    QString to;
};
// One day's entries before and after a change of several days.
struct DayChange
{
    QString key;
    DayEntries before;
    DayEntries after;
};
// Every day of log whose items the renames change, in key order: each
// item takes the renames in turn.
QList<DayChange> foodRenameChanges(const MealLog &log, const QList<FoodRename> &renames);
