// The catalog shipped with the program: every food carries its nutrients,
// and they agree with its calories and with what a serving of it is.

#include "foodcatalog.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The directory macro must be a string literal at compile time, because QStringLiteral works on
// literals only.
const QString kShippedDir = QStringLiteral(POMARI_SOURCE_CATALOG_DIR);

struct ShippedFood
{
    QString name;
    Food food;
};

// Loads a fresh catalog on each call and flattens it category by category. A load that returns a
// value marks the calling test as failed but does not stop it, so the list may still be used
// afterwards.
QList<ShippedFood> shippedFoods()
{
    FoodCatalog catalog;
    EXPECT_FALSE(catalog.LoadFoodCatalog(kShippedDir).has_value());
    QList<ShippedFood> foods;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        // Each listed name is looked up again and the result dereferenced unchecked, so every name
        // a category lists must be one findFood knows.
        for (const QString &name : catalog.GetCategoryItems(category))
            foods.append({name, *catalog.findFood(name)});
    }
    return foods;
}

// Converts tenths of a gram to grams, so 12 becomes 1.2. An absent value reads as 0, which makes
// it look the same as a true zero; presence has to be tested separately.
double gramsOf(const std::optional<int> &tenths)
{
    return tenths.value_or(0) / 10.0;
}

// Foods whose energy the tables do not take as 4 kcal per gram of protein
// and carbohydrate and 9 per gram of fat, each with the reason.
const QHash<QString, const char *> &energyFactorExceptions()
{
    static const QHash<QString, const char *> exceptions = {
        {QStringLiteral("ザーサイ（小皿）"),
         "most of its carbohydrate is fibre, which the tables count at 2 kcal/g"},
    };
    return exceptions;
}

TEST(ShippedCatalog, EveryFoodHasAllFourValuesAgreeingWithItsCalories)
{
    const QList<ShippedFood> foods = shippedFoods();
    // Keeps the loop from passing on an empty or partly loaded list. The number has to change
    // whenever foods are added or removed.
    ASSERT_EQ(foods.size(), 428);
    for (const ShippedFood &shipped : foods) {
        SCOPED_TRACE(shipped.name.toStdString());
        const Nutrients &n = shipped.food.nutrients;
        // Tests presence, not amount, so a stored 0 passes. The first food lacking a value ends
        // the test.
        ASSERT_TRUE(n.protein && n.fat && n.carbohydrate && n.salt);
        const double energy = 4 * gramsOf(n.protein) + 9 * gramsOf(n.fat) + 4 * gramsOf(n.carbohydrate);
        const double kcal = shipped.food.calories;
        // For 10 g protein, 5 g fat and 20 g carbohydrate the energy is 40 + 45 + 80 = 165, which
        // agrees with 132 to 220 kcal. A food of 0 kcal needs an energy of 0.
        const bool within = energy >= 0.75 * kcal && energy <= 1.25 * kcal;
        // Exactly one of the two must hold, so a listed exception that comes back within the range
        // fails as well and has to leave the list.
        EXPECT_NE(within, energyFactorExceptions().contains(shipped.name))
            << "4P + 9F + 4C = " << energy << " for " << kcal << " kcal";
    }
}

// Salt per serving by kind of food; the first rule a food meets applies.
struct SaltRule
{
    // Also the key under which matches are counted, so two rules sharing a kind would hide that
    // one of them matches nothing.
    const char *kind;
    std::function<bool(const QString &name, int category)> applies;
    // Grams, with both limits included; 0 and 0 together demand no salt at all.
    double least;
    double most;
};

bool nameHasAny(const QString &name, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts) {
        if (name.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

// Order matters: narrow rules stand before the category-wide ones, and the last accepts
// everything. Miso soup placed after "soups" could be held to 0.5 to 6 g instead of 1 to 3.
const std::vector<SaltRule> &saltRules()
{
    static const std::vector<SaltRule> rules = {
        {"plain rice, grains and fresh produce",
         [](const QString &name, int) {
             return name.startsWith(u"ごはん（") || name.startsWith(u"玄米ごはん")
                    || name.startsWith(u"胚芽精米ごはん") || name.startsWith(u"麦ごはん")
                    || name.startsWith(u"おかゆ") || name.startsWith(u"オートミール")
                    || nameHasAny(name, {u"ミニトマト", u"冷やしトマト", u"アボカド",
                                         u"ゆでとうもろこし", u"ゆでブロッコリー"});
         },
         0, 0},
        {"noodles in their soup or sauce",
         [](const QString &name, int category) {
             // Fried noodles and noodles dipped in a little sauce are not.
             const bool dry = name.startsWith(u"焼き") || name.startsWith(u"ゆで")
                              || nameHasAny(name, {u"ざる", u"焼きそば"});
             // "焼きそば" contains "そば", so without the dry check it would need at least 3.5 g;
             // instead it falls through to "other staples".
             return category == 0 && !dry
                    && nameHasAny(name, {u"うどん", u"そば", u"ラーメン", u"にゅうめん",
                                         u"タンメン", u"ちゃんぽん", u"担々麺", u"つけ麺",
                                         u"冷やし中華"});
         },
         3.5, 8},
        {"miso soup", [](const QString &name, int) { return name.endsWith(u"味噌汁")
                                                            || name.contains(u"味噌汁（"); },
         1, 3},
        {"pickles and salted relishes",
         [](const QString &name, int category) {
             // The category check matters because these parts match anywhere in a name, and a
             // staple or main dish may contain one too.
             return category == 2 && nameHasAny(name, {u"漬", u"梅干し", u"ザーサイ", u"キムチ", u"たくあん",
                                      u"らっきょう", u"佃煮"});
         },
         0.3, 3},
        {"soups", [](const QString &, int category) { return category == 3; }, 0.5, 6},
        {"other staples", [](const QString &, int category) { return category == 0; }, 0, 4.5},
        {"other main dishes", [](const QString &, int category) { return category == 1; }, 0, 5},
        {"other side dishes", [](const QString &, int) { return true; }, 0, 2},
    };
    return rules;
}

TEST(ShippedCatalog, SaltIsPlausibleForEachKindOfFood)
{
    QHash<QString, int> foodsOfKind;
    for (const ShippedFood &shipped : shippedFoods()) {
        const QString &name = shipped.name;
        for (const SaltRule &rule : saltRules()) {
            if (!rule.applies(name, shipped.food.category))
                continue;
            // Counted before the limits are checked, so a food with implausible salt still shows
            // that its rule is in use.
            ++foodsOfKind[QString::fromUtf8(rule.kind)];
            const double salt = gramsOf(shipped.food.nutrients.salt);
            EXPECT_TRUE(salt >= rule.least && salt <= rule.most)
                << name.toStdString() << " (" << rule.kind << "): " << salt << " g";
            break;
        }
    }
    // Each rule holds for some foods: a renamed food cannot slip past all.
    for (const SaltRule &rule : saltRules())
        EXPECT_GT(foodsOfKind.value(QString::fromUtf8(rule.kind)), 0) << rule.kind;
}

// The first line of each file names the fields and is no food.
TEST(ShippedCatalog, EachFileStartsWithTheFieldNames)
{
    for (const QString &fileName : FoodCatalog::fileNames()) {
        QFile file(kShippedDir + u'/' + fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        // Drops the line feed. The file is not opened in text mode, so a carriage return would
        // remain and fail the comparison.
        const QString first = QString::fromUtf8(file.readLine()).chopped(1);
        EXPECT_EQ(first, QStringLiteral("# 名前:kcal:たんぱく質(g):脂質(g):炭水化物(g):食塩相当量(g)"));
        EXPECT_EQ(parseCatalogLine(first), std::nullopt);
    }
}

} // namespace
