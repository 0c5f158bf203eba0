/*
 * Composes the day view's texts for one date from the meal log and the food catalog.
 * ComposeDaySummary looks up each meal under the cursor's date key, and composeEntries turns the
 * items into lines while adding to one calorie total and one set of nutrients shared by the meals.
 * summaryText only lays out a finished summary as plain text.
 */
#include "daysummary.h"

#include <QStringBuilder>

namespace {

QString weekdayText(QDate date)
{
    static const QString names[] = {
        QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
        QStringLiteral("日")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; the date must be valid, as an invalid one
    // gives 0.
    return names[date.dayOfWeek() - 1];
}

// Adds to total and nutrients without resetting them, so that the meals accumulate. A day with no
// list gives no lines, just as an empty list does.
QStringList composeEntries(const std::optional<MealTable::Items> &items, const FoodCatalog &catalog,
                           qint64 &total, NutrientTotals &nutrients)
{
    QStringList entries;
    if (!items)
        return entries;
    entries.reserve(items->size());
    for (const QString &name : *items) {
        const std::optional<Food> food = catalog.findFood(name);
        const QString calories = food ? food->calorieText : QString();
        if (food) {
            total += food->calories;
            nutrients.add(food->nutrients);
        } else {
            nutrients.addUnknownFood();
        }
        entries.append(name % u'(' % calories % QStringLiteral("kcal)"));
    }
    return entries;
}

} // namespace

QStringList &DaySummary::entries(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return m_breakfastEntries;
    case Meal::Lunch: return m_lunchEntries;
    case Meal::Dinner: break;
    }
    return m_dinnerEntries;
}

const QStringList &DaySummary::entries(Meal meal) const
{
    // The cast only reuses the choice of list; the result is const again for the caller.
    return const_cast<DaySummary *>(this)->entries(meal);
}

QString dayCaption(const CalendarCursor &cursor)
{
    const QString key = cursor.GetDateKey();
    // A view into key, which must outlive it; 20200229 splits into 2020, 02 and 29.
    const QStringView digits(key);
    return digits.first(4) % u'年' % digits.sliced(4, 2) % u'月' % digits.sliced(6, 2)
           % QStringLiteral("日(") % weekdayText(cursor.date()) % u')';
}

DaySummary ComposeDaySummary(const CalendarCursor &cursor, const MealLog &log,
                             const FoodCatalog &catalog)
{
    const QString key = cursor.GetDateKey();
    DaySummary summary;
    summary.m_header = dayCaption(cursor) % QStringLiteral(" の食事内容");
    for (const Meal meal : kMeals)
        summary.entries(meal) =
            composeEntries(log.table(meal).FindMealList(key), catalog, summary.m_total,
                           summary.m_nutrients);
    // Comes after the loop, which is what fills m_total.
    summary.m_totalText = QStringLiteral("合計カロリー：") % QString::number(summary.m_total)
                          % QStringLiteral(" kcal");
    return summary;
}

QString summaryText(const DaySummary &summary)
{
    QStringList lines{summary.m_header};
    for (const Meal meal : kMeals) {
        lines << mealLabel(meal);
        for (const QString &entry : summary.entries(meal))
            lines << QStringLiteral("  ") + entry;
    }
    lines << summary.m_totalText;
    return lines.join(u'\n') + u'\n';
}
