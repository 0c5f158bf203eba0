#include "csvexport.h"

#include "calendarcursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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

CsvWritten writeCsv(const ByteSink &sink, const MealLog &log, const FoodCatalog &catalog,
                    const std::optional<DateRange> &range, bool withNutrients)
{
    // Rows are copied into one block of fixed size, handed on when the next
    // piece would not fit; a piece larger than a block goes on by itself.
    constexpr qsizetype kBlockSize = 64 * 1024;
    CsvWritten result;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    qsizetype used = 0;
    const auto pass = [&](QByteArrayView bytes) {
        result.ok = result.ok && sink(bytes);
    };
    const auto put = [&](QByteArrayView piece) {
        if (used + piece.size() > kBlockSize) {
            pass(QByteArrayView(block.constData(), used));
            used = 0;
            if (piece.size() > kBlockSize)
                return pass(piece);
        }
        std::memcpy(block.data() + used, piece.data(), size_t(piece.size()));
        used += piece.size();
    };

    QByteArray header = QByteArrayLiteral("\xEF\xBB\xBF") + QStringLiteral("日付,食事,品名,カテゴリ,kcal").toUtf8();
    if (withNutrients)
        header += QStringLiteral(",たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g)").toUtf8();
    put(header + "\r\n");

    // Each table is in date order already: the three are merged, a day's
    // meals in their order, without a list of all the days.
    struct Cursor
    {
        const MealTable &table;
        MealTable::const_iterator at;
        // The written row after the date and meal, for each name of the
        // table, made the first time the name is written.
        std::vector<QByteArray> rowEnds;
        QByteArray mealField;
        QDate date;
        // The date as the rows write it, YYYY-MM-DD.
        char dateText[10];
    };
    std::vector<Cursor> cursors;
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        cursors.push_back({table, table.begin(), std::vector<QByteArray>(size_t(table.nameCount())),
                           ',' + mealLabel(meal).toUtf8() + ',', {}, {}});
    }
    // Moves a cursor to its next list that gets rows, counting the foods
    // under keys that name no date on the way.
    const auto settle = [&](Cursor &cursor) {
        for (; cursor.at != cursor.table.end(); ++cursor.at) {
            const MealTable::EntryRef entry = *cursor.at;
            if (entry.items.isEmpty())
                continue;
            const std::optional<QDate> date = CalendarCursor::dateOfKey(entry.key);
            if (!date) {
                result.leftOutFoods += entry.items.size();
                continue;
            }
            if (range && (*date < range->first || *date > range->last))
                continue;
            cursor.date = *date;
            // A key that names a date starts with its eight digits.
            const QStringView digits = entry.key.view();
            for (int from = 0, to = 0; to < 10; ++to)
                cursor.dateText[to] = to == 4 || to == 7 ? '-' : char(digits[from++].unicode());
            return;
        }
    };
    for (Cursor &cursor : cursors)
        settle(cursor);

    const auto rowEnd = [&](Cursor &cursor, uint32_t id) -> const QByteArray & {
        QByteArray &end = cursor.rowEnds[id];
        if (!end.isEmpty())
            return end;
        const QString &name = cursor.table.nameAt(id);
        end = csvField(name) + ',';
        const std::optional<Food> food = catalog.findFood(name);
        if (food)
            end += FoodCatalog::categoryNames()[size_t(food->category)].toUtf8() + ','
                   + QByteArray::number(food->calories);
        else
            end += ',';
        if (withNutrients)
            end += nutrientFields(food ? &food->nutrients : nullptr);
        end += "\r\n";
        return end;
    };

    for (;;) {
        Cursor *next = nullptr;
        for (Cursor &cursor : cursors) {
            if (cursor.at != cursor.table.end() && (!next || cursor.date < next->date))
                next = &cursor;
        }
        if (!next || !result.ok)
            break;
        const MealTable::Items items = (*next->at).items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            put(QByteArrayView(next->dateText, sizeof next->dateText));
            put(next->mealField);
            put(rowEnd(*next, items.ids()[i]));
        }
        ++next->at;
        settle(*next);
    }
    // Foods under keys that name no date further on are counted all the
    // same.
    for (Cursor &cursor : cursors)
        settle(cursor);
    if (used > 0)
        pass(QByteArrayView(block.constData(), used));
    return result;
}

CsvExport exportCsv(const MealLog &log, const FoodCatalog &catalog,
                    const std::optional<DateRange> &range, bool withNutrients)
{
    CsvExport result;
    result.leftOutFoods = writeCsv(
                              [&result](QByteArrayView block) {
                                  result.bytes += block;
                                  return true;
                              },
                              log, catalog, range, withNutrients)
                              .leftOutFoods;
    return result;
}
