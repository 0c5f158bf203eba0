#include "daysummary.h"

#include <limits>

namespace {

QString weekdayText(QDate date)
{
    static const QString names[] = {
        QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
        QStringLiteral("日")};
    return names[date.dayOfWeek() - 1];
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QStringList composeEntries(const ItemList *items, FoodCatalog &catalog, qint64 &total)
{
    QStringList entries;
    if (!items)
        return entries;
    entries.reserve(items->size());
    for (const QString &name : *items) {
        const QString calories = catalog.GetCalorieText(name);
        total += calorieValue(calories);
        entries.append(name + u'(' + calories + QStringLiteral("kcal)"));
    }
    return entries;
}

} // namespace

int calorieValue(QStringView calorieText)
{
    constexpr qint64 cap = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (const QChar digit : calorieText) {
        value = value * 10 + (digit.unicode() - u'0');
        if (value >= cap)
            return int(cap);
    }
    return int(value);
}

DaySummary ComposeDaySummary(const CalendarCursor &cursor, const MealLog &log,
                             FoodCatalog &catalog)
{
    const QString key = cursor.GetDateKey();
    DaySummary summary;
    summary.m_header = QString::number(cursor.m_year).rightJustified(4, u'0') + u'年'
                       + twoDigits(cursor.m_month) + u'月' + twoDigits(cursor.m_day)
                       + QStringLiteral("日(") + weekdayText(cursor.date())
                       + QStringLiteral(") の食事内容");
    summary.m_breakfastEntries =
        composeEntries(log.m_breakfast.FindMealList(key), catalog, summary.m_total);
    summary.m_lunchEntries = composeEntries(log.m_lunch.FindMealList(key), catalog, summary.m_total);
    summary.m_dinnerEntries =
        composeEntries(log.m_dinner.FindMealList(key), catalog, summary.m_total);
    summary.m_totalText = QStringLiteral("合計カロリー：") + QString::number(summary.m_total)
                          + QStringLiteral(" kcal");
    return summary;
}
