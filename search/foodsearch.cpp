#include "foodsearch.h"

#include <algorithm>

namespace {

// Katakana ァ (U+30A1) to ヶ (U+30F6) sit 0x60 above their hiragana.
constexpr char16_t kKatakanaFirst = u'\u30A1';
constexpr char16_t kKatakanaLast = u'\u30F6';
constexpr char16_t kKanaDistance = 0x60;

QString dateKey(QDate date)
{
    return QString::number(date.year()).rightJustified(4, u'0')
           + QString::number(date.month()).rightJustified(2, u'0')
           + QString::number(date.day()).rightJustified(2, u'0');
}

} // namespace

QString normaliseForSearch(QStringView text)
{
    QString result = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar &c : result) {
        const char16_t unit = c.unicode();
        if (unit >= kKatakanaFirst && unit <= kKatakanaLast)
            c = QChar(char16_t(unit - kKanaDistance));
    }
    return result;
}

bool matchesFood(QStringView normalisedQuery, QStringView name)
{
    return normaliseForSearch(name).contains(normalisedQuery);
}

Meal defaultQuickAddMeal(QDate shown, const QDateTime &now)
{
    if (shown != now.date())
        return Meal::Breakfast;
    const QTime time = now.time();
    if (time < QTime(10, 30))
        return Meal::Breakfast;
    if (time < QTime(16, 0))
        return Meal::Lunch;
    return Meal::Dinner;
}

DayEntries withFoodAdded(const DayEntries &day, Meal meal, const QString &name)
{
    DayEntries result = day;
    ItemList list = result[meal].value_or(ItemList());
    list.append(name);
    result[meal] = list;
    return result;
}

FoodSearch::FoodSearch(const FoodCatalog &catalog)
{
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        for (const QString &name : catalog.GetCategoryItems(category)) {
            if (m_index.contains(name))
                continue;
            const std::optional<Food> food = catalog.findFood(name);
            m_index.insert(name, qsizetype(m_items.size()));
            m_items.push_back({name, normaliseForSearch(name), category,
                               food ? food->calorieText : QString(),
                               food ? food->calories : 0,
                               food ? food->nutrients.salt : std::nullopt});
        }
    }
}

FoodSearch::EatenCounts FoodSearch::countEaten(const MealLog &log) const
{
    EatenCounts counts(m_items.size(), 0);
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal)) {
            for (const QString &name : entry.items) {
                const qsizetype index = indexOf(name);
                if (index >= 0)
                    ++counts[size_t(index)];
            }
        }
    }
    return counts;
}

QList<qsizetype> FoodSearch::find(QStringView query, const EatenCounts &eaten,
                                  qsizetype limit) const
{
    const QString wanted = normaliseForSearch(query);
    struct Hit
    {
        bool starts;
        int eaten;
        qsizetype index;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const qsizetype at = m_items[i].normalised.indexOf(wanted);
        if (at >= 0)
            hits.push_back({at == 0, i < eaten.size() ? eaten[i] : 0, qsizetype(i)});
    }
    const auto better = [](const Hit &a, const Hit &b) {
        if (a.starts != b.starts)
            return a.starts;
        if (a.eaten != b.eaten)
            return a.eaten > b.eaten;
        return a.index < b.index;
    };
    const auto last = hits.begin() + std::min<qsizetype>(limit, qsizetype(hits.size()));
    std::partial_sort(hits.begin(), last, hits.end(), better);
    QList<qsizetype> result;
    for (auto it = hits.begin(); it != last; ++it)
        result.append(it->index);
    return result;
}

QList<qsizetype> FoodSearch::suggest(const MealLog &log, Meal meal, QDate day,
                                     const EatenCounts &eaten, qsizetype limit) const
{
    // Counts of the 30 days before day at this meal; the table is sorted by
    // key, so the window is one contiguous run of entries.
    QHash<qsizetype, int> recent;
    const MealTable &table = log.table(meal);
    const QString from = dateKey(std::max(day.addDays(-30), QDate(1, 1, 1)));
    const QString to = dateKey(day);
    for (auto it = table.lowerBound(from); it != table.end(); ++it) {
        const MealTable::EntryRef entry = *it;
        if (compareMealKeys(entry.key, to) >= 0)
            break;
        for (const QString &name : entry.items) {
            const qsizetype index = indexOf(name);
            if (index >= 0)
                ++recent[index];
        }
    }
    std::vector<qsizetype> recentOrder(recent.keyBegin(), recent.keyEnd());
    std::sort(recentOrder.begin(), recentOrder.end(), [&](qsizetype a, qsizetype b) {
        const int ca = recent.value(a), cb = recent.value(b);
        return ca != cb ? ca > cb : a < b;
    });
    QList<qsizetype> result;
    for (const qsizetype index : recentOrder) {
        if (result.size() >= limit)
            return result;
        result.append(index);
    }

    std::vector<qsizetype> overall;
    for (size_t i = 0; i < eaten.size() && i < m_items.size(); ++i) {
        if (eaten[i] > 0 && !recent.contains(qsizetype(i)))
            overall.push_back(qsizetype(i));
    }
    const auto last =
        overall.begin() + std::min<qsizetype>(limit - result.size(), qsizetype(overall.size()));
    std::partial_sort(overall.begin(), last, overall.end(), [&](qsizetype a, qsizetype b) {
        return eaten[size_t(a)] != eaten[size_t(b)] ? eaten[size_t(a)] > eaten[size_t(b)]
                                                    : a < b;
    });
    for (auto it = overall.begin(); it != last; ++it)
        result.append(*it);
    return result;
}
