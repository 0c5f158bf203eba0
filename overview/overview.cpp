/*
 * Turns a meal log and a food catalog into figures per day, totals and a list of unmatched foods,
 * and does the date arithmetic for ranges. aggregate makes one entry per date of the clamped
 * range, walks the log meal by meal and adds to the day found by its offset from the first date.
 * Only then are the days summed into totals. Overview::day relies on the same offset, and
 * Overview::months regroups the same days.
 */
#include "overview.h"

#include "calendarcursor.h"

#include <QHash>

#include <algorithm>

namespace {

QDate clampDate(QDate date)
{
    return std::clamp(date, CalendarCursor::firstDate(), CalendarCursor::lastDate());
}

QString keyOf(QDate date)
{
    return CalendarCursor(date).GetDateKey();
}

} // namespace

DateRange weekOf(QDate date)
{
    date = clampDate(date);
    // dayOfWeek is 1 (Monday) to 7 (Sunday); the week starts on Sunday.
    const QDate sunday = date.addDays(-(date.dayOfWeek() % 7));
    // At the calendar's ends the week is cut short, not moved, so it can have fewer than seven
    // days.
    return {clampDate(sunday), clampDate(sunday.addDays(6))};
}

DateRange monthOf(QDate date)
{
    date = clampDate(date);
    return {QDate(date.year(), date.month(), 1),
            QDate(date.year(), date.month(), date.daysInMonth())};
}

DateRange shiftedRange(const DateRange &range, RangeKind kind, int steps)
{
    if (range.isEmpty())
        return range;
    DateRange moved;
    if (kind == RangeKind::Month) {
        // From the first of the month, addMonths lands on a first again.
        const QDate target = QDate(range.first.year(), range.first.month(), 1).addMonths(steps);
        if (!target.isValid() || target < CalendarCursor::firstDate()
            || target > CalendarCursor::lastDate())
            return range;
        moved = monthOf(target);
    } else {
        // A period's length counts both ends: 10 to 14 March is 5 days, so one step forward gives
        // 15 to 19 March.
        const qint64 days = (kind == RangeKind::Week ? 7 : range.dayCount()) * steps;
        moved = {range.first.addDays(days), range.last.addDays(days)};
        // Both ends are checked, so a move is made whole or not at all and the range never
        // shrinks.
        if (!moved.first.isValid() || !moved.last.isValid()
            || moved.first < CalendarCursor::firstDate() || moved.last > CalendarCursor::lastDate())
            return range;
    }
    return moved;
}

Balance balanceOf(const CategoryCounts &counts)
{
    const int staples = counts[0], mains = counts[1], sides = counts[2], soups = counts[3];
    // Tested first, because a complete meal also passes the partial test below. Counts of 1, 1, 2,
    // 1 are Complete, 1, 1, 2, 0 only Partial, and 0, 1, 2, 1 None.
    if (staples >= 1 && soups >= 1 && mains >= 1 && sides >= 2)
        return Balance::Complete;
    if (staples >= 1 && mains >= 1 && sides >= 1)
        return Balance::Partial;
    return Balance::None;
}

QString balanceMark(Balance balance)
{
    switch (balance) {
    case Balance::Complete:
        return QStringLiteral("◎");
    case Balance::Partial:
        return QStringLiteral("○");
    case Balance::None:
        break;
    }
    return QStringLiteral("—");
}

QString balanceLegend()
{
    return QStringLiteral("◎ 一汁三菜（主食・汁物・主菜・副菜 2 品以上）　○ 主食・主菜・副菜あり　— それ以外");
}

qint64 DayOverview::total() const
{
    qint64 sum = 0;
    for (const Meal meal : kMeals)
        sum += calories[meal];
    return sum;
}

qint64 OverviewTotals::total() const
{
    qint64 sum = 0;
    for (const Meal meal : kMeals)
        sum += calories[meal];
    return sum;
}

double OverviewTotals::average(Meal meal) const
{
    return recordedDays ? double(calories[meal]) / recordedDays : 0.0;
}

double OverviewTotals::average() const
{
    return recordedDays ? double(total()) / recordedDays : 0.0;
}

double OverviewTotals::averageTenths(Nutrient nutrient) const
{
    return recordedDays ? double(nutrients.tenthsOf(nutrient)) / recordedDays : 0.0;
}

void OverviewTotals::add(const DayOverview &day)
{
    // An unrecorded day must not raise recordedDays, the divisor of the averages.
    if (!day.recorded)
        return;
    ++recordedDays;
    nutrients.add(day.nutrients);
    for (const Meal meal : kMeals) {
        calories[meal] += day.calories[meal];
        if (day.balance[meal] == Balance::Complete)
            ++completeMeals;
    }
}

// The two totals must cover different days, since a day in both would be counted twice.
void OverviewTotals::add(const OverviewTotals &other)
{
    recordedDays += other.recordedDays;
    completeMeals += other.completeMeals;
    nutrients.add(other.nutrients);
    for (const Meal meal : kMeals)
        calories[meal] += other.calories[meal];
}

std::vector<MonthOverview> Overview::months() const
{
    std::vector<MonthOverview> result;
    for (const DayOverview &day : days) {
        // Days run in date order, so comparing with the last group is enough. A month without a
        // recorded day still gets its entry, with zero totals.
        if (result.empty() || result.back().month != day.date.month()
            || result.back().year != day.date.year())
            result.push_back({day.date.year(), day.date.month(), {}});
        result.back().totals.add(day);
    }
    return result;
}

const DayOverview *Overview::day(QDate date) const
{
    // Guards the index below, which is valid only for dates inside the range.
    if (range.isEmpty() || date < range.first || date > range.last)
        return nullptr;
    return &days[size_t(range.first.daysTo(date))];
}

Overview aggregate(const MealLog &log, const FoodCatalog &catalog, const DateRange &range)
{
    Overview overview;
    overview.range = range;
    if (range.isEmpty())
        return overview;
    overview.range = {clampDate(range.first), clampDate(range.last)};
    const QDate first = overview.range.first;
    overview.days.resize(size_t(overview.range.dayCount()));
    for (qsizetype i = 0; i < qsizetype(overview.days.size()); ++i)
        overview.days[size_t(i)].date = first.addDays(i);

    // Meal by meal: each table's entries of the range lie together, from the
    // first key not before the range's first day.
    const QString firstKey = keyOf(first);
    const QString lastKey = keyOf(overview.range.last);
    QHash<QString, qsizetype> unknownIndex;
    // A table holds each distinct name once, so the catalog is asked once
    // per name text held, not once per item.
    struct NameFacts
    {
        int calories = 0;
        int category = 0;
        Nutrients nutrients;
        qsizetype unknown = -1;   // its place in unknownFoods, or -1 when known
    };
    // Keyed by the address of the characters, so those must stay in place during the walk. The
    // same name at another address only costs one more catalog lookup.
    QHash<const QChar *, NameFacts> factsByText;
    // The returned reference holds until the next insertion, so it is used up before the next name
    // is asked for.
    const auto factsOf = [&](const QString &name) -> const NameFacts & {
        auto it = factsByText.find(name.constData());
        if (it != factsByText.end())
            return *it;
        NameFacts facts;
        if (const std::optional<Food> food = catalog.findFood(name)) {
            facts.calories = food->calories;
            facts.category = food->category;
            facts.nutrients = food->nutrients;
        } else {
            // Looked up by content, so a name met at two addresses, say in two meals, still shares
            // one row and one count.
            auto found = unknownIndex.constFind(name);
            if (found == unknownIndex.constEnd()) {
                found = unknownIndex.insert(name, qsizetype(overview.unknownFoods.size()));
                overview.unknownFoods.push_back({name, 0});
            }
            facts.unknown = *found;
        }
        return *factsByText.insert(name.constData(), facts);
    };
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        for (auto it = table.lowerBound(firstKey); it != table.end(); ++it) {
            // The walk relies on key order: the first key past lastKey ends this meal's part.
            const MealTable::EntryRef entry = *it;
            if (compareMealKeys(entry.key, lastKey) > 0)
                break;
            // An entry without foods must not mark its day as recorded.
            if (entry.items.isEmpty())
                continue;
            const std::optional<QDate> date = CalendarCursor::dateOfKey(entry.key);
            if (!date)
                continue;
            // The offset stays inside days because the key lies between firstKey and lastKey; this
            // needs key order to agree with date order.
            DayOverview &day = overview.days[size_t(first.daysTo(*date))];
            day.recorded = true;
            CategoryCounts counts{};
            for (const QString &name : entry.items) {
                const NameFacts &facts = factsOf(name);
                if (facts.unknown < 0) {
                    day.calories[meal] += facts.calories;
                    ++counts[size_t(facts.category)];
                    day.nutrients.add(facts.nutrients);
                } else {
                    // Unknown foods stay out of counts, so a meal made only of them gets
                    // Balance::None.
                    ++overview.unknownFoods[size_t(facts.unknown)].count;
                    day.nutrients.addUnknownFood();
                }
            }
            day.balance[meal] = balanceOf(counts);
        }
    }
    // Summed after all meals are in; adding a day after each meal would count it several times in
    // recordedDays.
    for (const DayOverview &day : overview.days)
        overview.totals.add(day);
    // Must come after the walk, as NameFacts::unknown holds places in this vector that sorting
    // changes.
    std::sort(overview.unknownFoods.begin(), overview.unknownFoods.end(),
              [](const UnknownFood &a, const UnknownFood &b) {
                  return a.count != b.count ? a.count > b.count : a.name < b.name;
              });
    return overview;
}
