#include "csvexport.h"

#include "calendarcursor.h"

#include <algorithm>
#include <vector>

namespace {

struct DatedList
{
    QDate date;
    Meal meal;
    MealTable::Items items;
};

// ",3.8,0.5,55.7,0": the food's four values after kcal as a catalog line
// writes them, empty where unknown.
QByteArray nutrientFields(const Nutrients *nutrients)
{
    QByteArray fields;
    for (const std::optional<int> Nutrients::*value :
         {&Nutrients::protein, &Nutrients::fat, &Nutrients::carbohydrate, &Nutrients::salt}) {
        fields += ',';
        if (nutrients && (nutrients->*value))
            fields += gramsText(*(nutrients->*value)).toLatin1();
    }
    return fields;
}

} // namespace

QByteArray csvField(const QString &text)
{
    // Spreadsheets run a cell that starts like this as a formula; the
    // apostrophe makes them show it as text.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.front());
    // Importers that also split at semicolons or tabs, or trim blanks,
    // need those quoted too.
    static const QString needsQuotes = QStringLiteral(",\"\r\n;\t");
    const bool blankEdge = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    const bool quoted = formula || blankEdge
                        || std::any_of(text.begin(), text.end(),
                                       [](QChar c) { return needsQuotes.contains(c); });
    QByteArray bytes = text.toUtf8();
    if (!quoted)
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + (formula ? "'" + bytes : bytes) + '"';
}

CsvExport exportCsv(const MealLog &log, const FoodCatalog &catalog,
                    const std::optional<DateRange> &range, bool withNutrients)
{
    CsvExport result;
    result.bytes = QByteArrayLiteral("\xEF\xBB\xBF") + QStringLiteral("日付,食事,品名,カテゴリ,kcal").toUtf8();
    if (withNutrients)
        result.bytes += QStringLiteral(",たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g)").toUtf8();
    result.bytes += "\r\n";

    // Each table is in date order already; a stable sort by date keeps the
    // meals in their order within a day.
    std::vector<DatedList> lists;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal)) {
            if (entry.items.isEmpty())
                continue;
            const std::optional<QDate> date = CalendarCursor::dateOfKey(entry.key);
            if (!date) {
                result.leftOutFoods += entry.items.size();
                continue;
            }
            if (range && (*date < range->first || *date > range->last))
                continue;
            lists.push_back({*date, meal, entry.items});
        }
    }
    std::stable_sort(lists.begin(), lists.end(),
                     [](const DatedList &a, const DatedList &b) { return a.date < b.date; });

    for (const DatedList &list : lists) {
        const QByteArray prefix = list.date.toString(Qt::ISODate).toLatin1() + ','
                                  + mealLabel(list.meal).toUtf8() + ',';
        for (const QString &name : list.items) {
            result.bytes += prefix + csvField(name) + ',';
            const std::optional<Food> food = catalog.findFood(name);
            if (food)
                result.bytes += FoodCatalog::categoryNames()[size_t(food->category)].toUtf8() + ','
                                + QByteArray::number(food->calories);
            else
                result.bytes += ',';
            if (withNutrients)
                result.bytes += nutrientFields(food ? &food->nutrients : nullptr);
            result.bytes += "\r\n";
        }
    }
    return result;
}
