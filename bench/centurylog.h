#pragma once

// The generated 100-year log the benchmarks measure: 36,525 days from
// 2000-01-01, three meals a day, three items per meal from a 120-name
// catalog, the same bytes with any compiler and standard library.

#include "calendarcursor.h"
#include "foodcatalog.h"
#include "mealtable.h"

#include <QDate>
#include <QString>

#include <array>
#include <cmath>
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
// The catalog: 15 base foods per category, each as it is and in one variant,
// 30 names per category, 120 in all.

struct BaseFood
{
    const char16_t *name;
    int kcal;
};

struct CategoryBase
{
    std::array<BaseFood, 15> foods;
    const char16_t *variantSuffix;
    double variantFactor;
};

inline const std::array<CategoryBase, FoodCatalog::kCategoryCount> &categoryBases()
{
    static const std::array<CategoryBase, FoodCatalog::kCategoryCount> bases = {{
        // 主食
        {{{{u"ごはん（茶碗1杯）", 252}, {u"玄米ごはん", 248}, {u"おかゆ", 142},
           {u"おにぎり（鮭）", 190}, {u"おにぎり（梅）", 170}, {u"食パン（6枚切り）", 158},
           {u"バターロール", 95}, {u"クロワッサン", 179}, {u"かけうどん", 300},
           {u"きつねうどん", 390}, {u"ざるそば", 300}, {u"醤油ラーメン", 450},
           {u"焼きそば", 550}, {u"カレーライス", 750}, {u"親子丼", 700}}},
         u"（大盛り）", 1.5},
        // 主菜
        {{{{u"鮭の塩焼き", 130}, {u"さばの味噌煮", 250}, {u"さんまの塩焼き", 300},
           {u"ぶりの照り焼き", 280}, {u"鶏の唐揚げ", 300}, {u"豚の生姜焼き", 330},
           {u"ハンバーグ", 450}, {u"とんかつ", 480}, {u"肉じゃが", 250},
           {u"麻婆豆腐", 300}, {u"焼き餃子（6個）", 350}, {u"天ぷら盛り合わせ", 450},
           {u"すき焼き", 600}, {u"筑前煮", 200}, {u"だし巻き卵", 120}}},
         u"（ハーフ）", 0.5},
        // 副菜
        {{{{u"ほうれん草のおひたし", 20}, {u"小松菜のおひたし", 15},
           {u"いんげんのごま和え", 55}, {u"きんぴらごぼう", 90}, {u"ひじきの煮物", 80},
           {u"切り干し大根の煮物", 70}, {u"ポテトサラダ", 160}, {u"冷奴", 80},
           {u"納豆（1パック）", 100}, {u"きゅうりの浅漬け", 15}, {u"白菜の漬物", 10},
           {u"かぼちゃの煮物", 120}, {u"卯の花", 90}, {u"茶碗蒸し", 80},
           {u"野菜サラダ", 30}}},
         u"（小鉢）", 0.6},
        // 汁物
        {{{{u"わかめの味噌汁", 30}, {u"豆腐の味噌汁", 50}, {u"なめこの味噌汁", 30},
           {u"しじみの味噌汁", 35}, {u"豚汁", 110}, {u"けんちん汁", 80},
           {u"かきたま汁", 60}, {u"お吸い物", 10}, {u"コーンスープ", 90},
           {u"ミネストローネ", 100}, {u"クラムチャウダー", 150}, {u"中華スープ", 30},
           {u"粕汁", 120}, {u"すまし汁", 15}, {u"卵スープ", 60}}},
         u"（具だくさん）", 1.4},
    }};
    return bases;
}

struct Food
{
    QString name;
    QString kcal;
};
using CatalogFoods = std::array<std::vector<Food>, FoodCatalog::kCategoryCount>;

// The four nutrient fields of a catalog line for food, ":P:F:C:salt": energy
// shares of 15, 25 and 60 % of its kcal and 0.0 to 4.9 g of salt by its name,
// so that sums add real values.
inline QString nutrientFields(const Food &food)
{
    const int kcal = food.kcal.toInt();
    const auto grams = [](int tenths) {
        return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
    };
    return u':' + grams(kcal * 15 / 40) + u':' + grams(kcal * 25 / 90) + u':'
           + grams(kcal * 60 / 40) + u':' + grams(int(food.name.size() * 7 % 50));
}

inline CatalogFoods makeCatalogFoods()
{
    CatalogFoods foods;
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c) {
        const CategoryBase &base = categoryBases()[size_t(c)];
        for (const BaseFood &food : base.foods) {
            const QString name = QString::fromUtf16(food.name);
            foods[size_t(c)].push_back({name, QString::number(food.kcal)});
            foods[size_t(c)].push_back(
                {name + QString::fromUtf16(base.variantSuffix),
                 QString::number(int(std::lround(food.kcal * base.variantFactor)))});
        }
    }
    return foods;
}

// ---------------------------------------------------------------------------
// The 100-year log.

inline QDate firstDay()
{
    return QDate(2000, 1, 1);
}

inline void fillCentury(MealLog &log, const CatalogFoods &foods)
{
    enum { Staple, Main, Side, Soup };
    // Breakfast: staple, soup, side; lunch: staple, main, side;
    // dinner: staple, main, soup.
    static const int plan[3][kItemsPerMeal] = {
        {Staple, Soup, Side}, {Staple, Main, Side}, {Staple, Main, Soup}};
    SplitMix64 rng(kSeed);
    QDate day = firstDay();
    for (int i = 0; i < kDays; ++i, day = day.addDays(1)) {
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

} // namespace centurylog
