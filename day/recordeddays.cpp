#include "recordeddays.h"

#include "calendarcursor.h"

#include <algorithm>

namespace {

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
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

QString recordRangeNote(const QList<QDate> &dates, QDate shown)
{
    if (dates.isEmpty() || std::binary_search(dates.begin(), dates.end(), shown))
        return {};
    return QStringLiteral("記録: %1〜%2 (Ctrl+G で移動)")
        .arg(dateText(dates.first()), dateText(dates.last()));
}
