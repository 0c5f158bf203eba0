/*
 * Finds the days of a meal log that hold food and works out what food renames would change,
 * reading the log and leaving any writing to the caller. The date functions count an entry when
 * its item list is not empty and isShownKey accepts its key. recordedDates applies that to every
 * meal's table, and recordedSpan and hasDaysMissingFrom rest on its sorted list without
 * duplicates. The functions that look for a food compare whole item strings and collect day keys.
 */
#include "recordeddays.h"

#include "calendarcursor.h"

#include <QSet>

#include <algorithm>

namespace {

// The key must have passed isShownKey, since the slices need eight characters: 20190401 splits
// into 2019, 04 and 01.
QDate dateOfShownKey(QStringView key)
{
    return QDate(key.first(4).toInt(), key.sliced(4, 2).toInt(), key.sliced(6, 2).toInt());
}

QString dateText(QDate date)
{
    return date.toString(u"yyyy年MM月dd日");
}

} // namespace

QList<QDate> recordedDates(const MealLog &log)
{
    QList<QDate> dates;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal)) {
            if (!entry.items.isEmpty() && CalendarCursor::isShownKey(entry.key))
                dates.append(dateOfShownKey(entry.key));
        }
    }
    // A day with three recorded meals was appended three times, and unique drops only neighbours,
    // so the sort must come first.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

QString recordRangeNote(const MealLog &log, QDate shown)
{
    const DayEntries day = log.day(CalendarCursor(shown).GetDateKey());
    for (const Meal meal : kMeals) {
        if (day[meal] && !day[meal]->isEmpty())
            return {};
    }
    // A table is in key order, and shown keys order as their dates: the
    // first and last recorded days are the first such entries from each end.
    const auto recorded = [](const MealTable::EntryRef &entry) {
        return !entry.items.isEmpty() && CalendarCursor::isShownKey(entry.key);
    };
    QDate first, last;
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        for (qsizetype i = 0; i < table.GetCount(); ++i) {
            if (const MealTable::EntryRef entry = table.entry(i); recorded(entry)) {
                const QDate date = dateOfShownKey(entry.key);
                // An invalid date compares below every valid one, so min would keep it; the max
                // below needs no such check.
                first = first.isValid() ? std::min(first, date) : date;
                break;
            }
        }
        for (qsizetype i = table.GetCount(); i-- > 0;) {
            if (const MealTable::EntryRef entry = table.entry(i); recorded(entry)) {
                last = std::max(last, dateOfShownKey(entry.key));
                break;
            }
        }
    }
    if (!first.isValid())
        return {};
    return QStringLiteral("記録: %1〜%2 (Ctrl+G で移動)").arg(dateText(first), dateText(last));
}

RecordedSpan recordedSpan(const MealLog &log)
{
    const QList<QDate> dates = recordedDates(log);
    if (dates.isEmpty())
        return {};
    return {dates.size(), dates.constFirst(), dates.constLast()};
}

bool hasDaysMissingFrom(const MealLog &older, const MealLog &log)
{
    const QList<QDate> olderDates = recordedDates(older);
    const QList<QDate> dates = recordedDates(log);
    // includes needs both lists ascending. With 1 and 3 May in older and 1 and 2 May in log, 3 May
    // is not found and the result is true.
    return !std::includes(dates.begin(), dates.end(), olderDates.begin(), olderDates.end());
}

QString recordedSpanSentence(const QString &path, const RecordedSpan &span)
{
    return QStringLiteral("%1 には %2 日分の記録があります（%3〜%4）。")
        .arg(path)
        .arg(span.days)
        .arg(dateText(span.first), dateText(span.last));
}

qsizetype daysWithFood(const MealLog &log, const QString &name)
{
    QSet<QString> keys;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal)) {
            if (std::find(entry.items.begin(), entry.items.end(), name) != entry.items.end())
                keys.insert(entry.key.toString());
        }
    }
    return keys.size();
}

QList<DayChange> foodRenameChanges(const MealLog &log, const QList<FoodRename> &renames)
{
    const auto renamed = [&renames](QString item) {
        for (const FoodRename &rename : renames) {
            if (item == rename.from)
                item = rename.to;
        }
        return item;
    };
    QStringList keys;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal)) {
            // With the renames A to B and B to C, A ends as C. An item that the renames lead back
            // to its own name does not count as changed.
            if (std::any_of(entry.items.begin(), entry.items.end(),
                            [&](const QString &item) { return renamed(item) != item; }))
                keys.append(entry.key.toString());
        }
    }
    // A day's key was collected once for each meal with a change; sorting also puts the changes in
    // key order.
    keys.sort();
    keys.removeDuplicates();
    QList<DayChange> changes;
    for (const QString &key : keys) {
        DayChange change{key, log.day(key), {}};
        change.after = change.before;
        for (const Meal meal : kMeals) {
            if (change.after[meal]) {
                for (QString &item : *change.after[meal])
                    item = renamed(item);
            }
        }
        changes.append(change);
    }
    return changes;
}
