/*
 * Adds up foods' nutrients in whole tenths of a gram and turns the sums into energy shares, range
 * marks and Japanese texts. Totals grow food by food or by merging other totals, and the count of
 * foods lacking a value travels with each sum, so that the texts can call it a lower bound. Shares
 * are worked out from the totals when needed, not stored, and are rounded only for marking and
 * display.
 */
#include "daynutrients.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Indexed in step with kEnergyNutrients; reordering one without the other would weigh the wrong
// nutrient.
constexpr std::array<int, 3> kKcalPerGram{4, 9, 4};

} // namespace

QString nutrientName(Nutrient nutrient)
{
    switch (nutrient) {
    case Nutrient::Protein: return QStringLiteral("たんぱく質");
    case Nutrient::Fat: return QStringLiteral("脂質");
    case Nutrient::Carbohydrate: return QStringLiteral("炭水化物");
    case Nutrient::Salt: break;
    }
    return QStringLiteral("食塩相当量");
}

void NutrientTotals::add(const Nutrients &food)
{
    // The order must follow the enumerators of Nutrient, because tenthsOf and unknownOf use the
    // enumerator's value as the index.
    const std::array<const std::optional<int> *, 4> values{&food.protein, &food.fat,
                                                           &food.carbohydrate, &food.salt};
    for (size_t i = 0; i < values.size(); ++i) {
        if (*values[i])
            tenths[i] += **values[i];
        else
            ++unknownFoods[i];
    }
}

void NutrientTotals::addUnknownFood()
{
    for (int &count : unknownFoods)
        ++count;
}

void NutrientTotals::add(const NutrientTotals &other)
{
    for (size_t i = 0; i < tenths.size(); ++i) {
        tenths[i] += other.tenths[i];
        unknownFoods[i] += other.unknownFoods[i];
    }
}

std::optional<EnergyShares> energyShares(const NutrientTotals &totals)
{
    std::array<double, 3> energy{};
    double all = 0;
    for (size_t i = 0; i < kEnergyNutrients.size(); ++i) {
        // Tenths of a gram need no conversion, since the factor of ten cancels in the share. For
        // 28.7, 5.3 and 58.8 g this gives 1148, 477 and 2352, together 3977, so the shares are
        // about 28.9, 12.0 and 59.1 %.
        energy[i] = double(totals.tenthsOf(kEnergyNutrients[i])) * kKcalPerGram[i];
        all += energy[i];
    }
    // No foods, or only zero and unknown values: there is nothing to divide by.
    if (all <= 0)
        return std::nullopt;
    EnergyShares shares;
    for (size_t i = 0; i < shares.size(); ++i)
        shares[i] = 100.0 * energy[i] / all;
    return shares;
}

RangeMark markOf(double share, ShareRange range)
{
    // Rounds as the texts do, so the mark never contradicts the number beside it: against 13 to
    // 20, a share of 20.4 shows as 20 and is within, while 20.5 shows as 21 and is above.
    const double shown = std::round(share);
    if (shown < range.low)
        return RangeMark::Below;
    if (shown > range.high)
        return RangeMark::Above;
    return RangeMark::Within;
}

QString rangeMarkText(RangeMark mark)
{
    switch (mark) {
    case RangeMark::Below: return QStringLiteral("低め");
    case RangeMark::Within: return QStringLiteral("範囲内");
    case RangeMark::Above: break;
    }
    return QStringLiteral("高め");
}

NutrientGoals NutrientGoals::clamped() const
{
    NutrientGoals goals = *this;
    goals.saltTenths = std::clamp(saltTenths, kMinimumSaltTenths, kMaximumSaltTenths);
    for (ShareRange &range : goals.shares) {
        // The low end is settled first because it bounds the high end: 40 to 30 becomes 40 to 40.
        range.low = std::clamp(range.low, 0, 100);
        range.high = std::clamp(range.high, range.low, 100);
    }
    return goals;
}

QString shownGrams(qint64 tenths)
{
    return QString::number(double(tenths) / 10.0, 'f', 1);
}

namespace {

// "食塩相当量 8.3 g", with " 以上（2 品は不明）" when foods do not give it.
QString amountText(const QString &label, const NutrientTotals &totals, Nutrient nutrient)
{
    QString text = QStringLiteral("%1 %2 g").arg(label, shownGrams(totals.tenthsOf(nutrient)));
    if (const int unknown = totals.unknownOf(nutrient))
        text += QStringLiteral(" 以上（%1 品は不明）").arg(unknown);
    return text;
}

} // namespace

QString saltStatusText(const NutrientTotals &totals)
{
    return amountText(QStringLiteral("塩分"), totals, Nutrient::Salt);
}

QString nutrientLine(const NutrientTotals &totals)
{
    QStringList parts;
    for (const Nutrient nutrient : kNutrients)
        parts.append(amountText(nutrientName(nutrient), totals, nutrient));
    // Each share is rounded by itself, so the three need not add up to 100: equal thirds show as
    // 33 each.
    if (const std::optional<EnergyShares> shares = energyShares(totals))
        parts.append(QStringLiteral("エネルギー比 P %1 %・F %2 %・C %3 %")
                         .arg(std::lround((*shares)[0]))
                         .arg(std::lround((*shares)[1]))
                         .arg(std::lround((*shares)[2])));
    return parts.join(u'　');
}

QString nutrientDetailText(const NutrientTotals &totals, const NutrientGoals &goals)
{
    const std::optional<EnergyShares> shares = energyShares(totals);
    QStringList lines;
    for (size_t i = 0; i < kEnergyNutrients.size(); ++i) {
        const Nutrient nutrient = kEnergyNutrients[i];
        const ShareRange range = goals.shares[i];
        QString line = amountText(nutrientName(nutrient), totals, nutrient);
        // Without any energy the share and its mark are left out, but the target is still shown.
        if (shares)
            line += QStringLiteral("　エネルギーの %1 %").arg(std::lround((*shares)[i]));
        line += QStringLiteral("　目標 %1〜%2 %").arg(range.low).arg(range.high);
        if (shares)
            line += u'　' + rangeMarkText(markOf((*shares)[i], range));
        lines.append(line);
    }
    lines.append(amountText(nutrientName(Nutrient::Salt), totals, Nutrient::Salt)
                 + QStringLiteral("　目標 %1 g 未満").arg(shownGrams(goals.saltTenths)));
    return lines.join(u'\n');
}
