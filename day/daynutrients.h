#pragma once

#include "foodcatalog.h"

#include <QString>

#include <array>
#include <optional>

// The values a catalog line may give after its calories, in field order.
enum class Nutrient { Protein, Fat, Carbohydrate, Salt };
inline constexpr std::array<Nutrient, 4> kNutrients{Nutrient::Protein, Nutrient::Fat,
                                                    Nutrient::Carbohydrate, Nutrient::Salt};
// The three that give energy, in the order their shares are listed.
inline constexpr std::array<Nutrient, 3> kEnergyNutrients{Nutrient::Protein, Nutrient::Fat,
                                                          Nutrient::Carbohydrate};

// たんぱく質, 脂質, 炭水化物, 食塩相当量.
QString nutrientName(Nutrient nutrient);

// What several foods add up to, in tenths of a gram, and for each value how
// many of the foods did not give it: foods whose line leaves it unknown and
// foods the catalog does not know. A sum with unknowns is a lower bound.
struct NutrientTotals
{
    std::array<qint64, 4> tenths{};
    std::array<int, 4> unknownFoods{};

    qint64 tenthsOf(Nutrient nutrient) const { return tenths[size_t(nutrient)]; }
    int unknownOf(Nutrient nutrient) const { return unknownFoods[size_t(nutrient)]; }
    void add(const Nutrients &food);
    void addUnknownFood();
    void add(const NutrientTotals &other);
    bool operator==(const NutrientTotals &) const = default;
};

// Per cent of the energy protein, fat and carbohydrate give together, at 4,
// 9 and 4 kcal a gram, in kEnergyNutrients order; nullopt when they give none.
using EnergyShares = std::array<double, 3>;
std::optional<EnergyShares> energyShares(const NutrientTotals &totals);

// A range of energy shares in whole per cent, both ends included.
struct ShareRange
{
    int low = 0;
    int high = 100;
    bool operator==(const ShareRange &) const = default;
};

enum class RangeMark { Below, Within, Above };
// Where share lies against range, judged on the whole per cent shown.
RangeMark markOf(double share, ShareRange range);
// 低め, 範囲内, 高め.
QString rangeMarkText(RangeMark mark);

// The daily salt target and the energy-share ranges days are measured by.
struct NutrientGoals
{
    static constexpr int kDefaultSaltTenths = 75;
    static constexpr int kMinimumSaltTenths = 30;
    static constexpr int kMaximumSaltTenths = 150;
    static constexpr std::array<ShareRange, 3> kDefaultShares{{{13, 20}, {20, 30}, {50, 65}}};

    int saltTenths = kDefaultSaltTenths; // less than this a day
    std::array<ShareRange, 3> shares = kDefaultShares; // in kEnergyNutrients order

    // Within the allowed limits: salt 3.0 to 15.0 g, shares 0 to 100 % with
    // the low end not above the high end.
    NutrientGoals clamped() const;
    bool operator==(const NutrientGoals &) const = default;
};

// Tenths of a gram as grams with one decimal: 72 is "7.2".
QString shownGrams(qint64 tenths);
// The status pane's text: "塩分 7.2 g", or "塩分 6.1 g 以上（2 品は不明）" when
// some foods do not give their salt.
QString saltStatusText(const NutrientTotals &totals);
// The four values on one line, then the energy shares when there are any:
// "たんぱく質 28.7 g　脂質 5.3 g　炭水化物 58.8 g　食塩相当量 4.1 g　エネルギー比 P 29 %・F 12 %・C 59 %".
QString nutrientLine(const NutrientTotals &totals);
// One line per value: the grams, and for protein, fat and carbohydrate the
// share of energy marked against its range.
QString nutrientDetailText(const NutrientTotals &totals, const NutrientGoals &goals);
