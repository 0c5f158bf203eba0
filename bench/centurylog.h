#pragma once

// The generated logs the benchmarks measure: from 2000-01-01 (36,525 days
// for the 100-year log), three meals a day, three items per meal from the
// shipped catalog, the same bytes with any compiler and standard library.

#include "calendarcursor.h"
#include "foodcatalog.h"
#include "mealtable.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace centurylog {

constexpr int kDays = 36525;          // 2000-01-01 .. 2099-12-31
constexpr int kItemsPerMeal = 3;
constexpr uint64_t kSeed = 0x506f6d617269ULL;

// ---------------------------------------------------------------------------
// Deterministic choices: SplitMix64, reduced by multiply-shift, so the same
// log comes out with any compiler and standard library.

class SplitMix64
{
public:
    explicit SplitMix64(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Modulo bias is below 1e-17 for the small pools used here.
    size_t below(size_t n) { return size_t(next() % n); }

private:
    uint64_t m_state;
};

// ---------------------------------------------------------------------------
// The catalog: the shipped one's foods (data/catalog), so that the log's
// names are as long as a real log's.

struct Food
{
    QString name;
    QString kcal;
    QString nutrients;  // ":P:F:C:salt" as the catalog line gives them
};
using CatalogFoods = std::array<std::vector<Food>, FoodCatalog::kCategoryCount>;

// The four nutrient fields of food's catalog line.
inline QString nutrientFields(const Food &food)
{
    return food.nutrients;
}

inline CatalogFoods makeCatalogFoods()
{
    CatalogFoods foods;
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c) {
        QFile file(QStringLiteral(POMARI_SOURCE_CATALOG_DIR "/") + FoodCatalog::fileNames()[size_t(c)]);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the shipped catalog %s", qPrintable(file.fileName()));
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QStringList fields = QString::fromUtf8(line).split(u':');
            if (fields.size() < 2)
                continue;
            foods[size_t(c)].push_back({fields[0], fields[1],
                                        u':' + fields.mid(2).join(u':')});
        }
    }
    return foods;
}

inline qsizetype foodCount(const CatalogFoods &foods)
{
    qsizetype count = 0;
    for (const auto &category : foods)
        count += qsizetype(category.size());
    return count;
}

// ---------------------------------------------------------------------------
// The 100-year log.

inline QDate firstDay()
{
    return QDate(2000, 1, 1);
}

// The days from 2000-01-01 to 2999-12-31.
inline int millenniumDays()
{
    return int(firstDay().daysTo(QDate(3000, 1, 1)));
}

// Fills log with days days from firstDay().
inline void fillDays(MealLog &log, const CatalogFoods &foods, int days)
{
    enum { Staple, Main, Side, Soup };
    // Breakfast: staple, soup, side; lunch: staple, main, side;
    // dinner: staple, main, soup.
    static const int plan[3][kItemsPerMeal] = {
        {Staple, Soup, Side}, {Staple, Main, Side}, {Staple, Main, Soup}};
    SplitMix64 rng(kSeed);
    QDate day = firstDay();
    for (int i = 0; i < days; ++i, day = day.addDays(1)) {
        const QString key = CalendarCursor(day).GetDateKey();
        for (const Meal meal : kMeals) {
            ItemList items;
            items.reserve(kItemsPerMeal);
            for (int item = 0; item < kItemsPerMeal; ++item) {
                const auto &pool = foods[size_t(plan[size_t(meal)][item])];
                items.append(pool[rng.below(pool.size())].name);
            }
            log.table(meal).ReplaceMealList(key, items);
        }
    }
}

inline void fillCentury(MealLog &log, const CatalogFoods &foods)
{
    fillDays(log, foods, kDays);
}

} // namespace centurylog
