#pragma once

#include "foodcatalog.h"
#include "meal.h"
#include "mealtable.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The form in which names and queries are compared, so that what a Japanese
// user does not type makes no difference: NFKC (full and half width,
// half-width katakana), katakana as hiragana, Latin letters case-folded.
QString normaliseForSearch(QStringView text);
// Whether name holds the already normalised query anywhere; an empty query
// matches every name.
bool matchesFood(QStringView normalisedQuery, QStringView name);

// The meal Quick add starts on: on today, the meal of the time of day
// (before 10:30 朝食, before 16:00 昼食, else 夕食); 朝食 on any other day.
Meal defaultQuickAddMeal(QDate shown, const QDateTime &now);

// The day with name appended to meal's list (the list is created when the
// day has none); the other meals stay as they were.
DayEntries withFoodAdded(const DayEntries &day, Meal meal, const QString &name);

// Every food of the four catalog lists once, in catalog order (category,
// then file order; a name in two lists counts under its first), with its
// normalised name, for search as you type.
class FoodSearch
{
public:
    struct Item
    {
        QString name;
        QString normalised;
        int category = -1;
        QString calorieText;
        int calories = 0;
        std::optional<int> salt; // tenths of a gram, as Nutrients::salt
    };
    // How often each food was eaten, by index.
    using EatenCounts = std::vector<int>;

    explicit FoodSearch(const FoodCatalog &catalog);

    qsizetype size() const { return qsizetype(m_items.size()); }
    const Item &item(qsizetype index) const { return m_items[size_t(index)]; }
    // The index of name, or -1 for a name no list holds.
    qsizetype indexOf(const QString &name) const { return m_index.value(name, -1); }

    // How many times each food appears in the log, all meals and days.
    EatenCounts countEaten(const MealLog &log) const;

    // The foods whose name holds query, best first: names that start with
    // it, then the most eaten, then catalog order. At most limit of them.
    QList<qsizetype> find(QStringView query, const EatenCounts &eaten, qsizetype limit) const;

    // What to offer before anything is typed: the foods eaten most at meal
    // in the 30 days before day (ties in catalog order), then the rest by
    // eaten (the most eaten first; foods never eaten are not offered).
    QList<qsizetype> suggest(const MealLog &log, Meal meal, QDate day, const EatenCounts &eaten,
                             qsizetype limit) const;

private:
    std::vector<Item> m_items;
    QHash<QString, qsizetype> m_index;
};
