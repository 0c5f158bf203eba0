#pragma once

#include "foodcatalog.h"
#include "meal.h"
#include "mealtable.h"
#include "readings.h"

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
// normalised name and its reading, for search as you type.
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
        std::optional<int> salt;  // tenths of a gram, as Nutrients::salt
        // The name's reading, and the same without long vowels for romaji.
        Reading reading;
        QString readingWithoutLongVowels;
        // The lengths of the name, its reading and that without long vowels
        // before a serving note in brackets, such as （茶碗1杯）.
        qsizetype baseLength = 0;
        qsizetype readingBaseLength = 0;
        qsizetype withoutLongVowelsBaseLength = 0;
        // Which characters the name and reading hold, and the reading
        // without long vowels, so that most foods are passed over at once.
        quint64 characters = 0;
        quint64 withoutLongVowelsCharacters = 0;
    };
    // How often each food was eaten, by index.
    using EatenCounts = std::vector<int>;

    // Foods eaten within this many days count as eaten recently.
    static constexpr int kRecentDays = 90;

    explicit FoodSearch(const FoodCatalog &catalog,
                        const ReadingMaker &readings = ReadingMaker::shared());

    // Whether names were read with the dictionary; without it, search goes
    // by the names alone.
    bool hasReadings() const { return m_readings->isAvailable(); }

    qsizetype size() const { return qsizetype(m_items.size()); }
    const Item &item(qsizetype index) const { return m_items[size_t(index)]; }
    // The index of name, or of the food a portion of it records
    // (ごはん×1.5, see portionOf); -1 for a name no list holds.
    qsizetype indexOf(const QString &name) const;

    // How many times each food appears in the log, all meals and days.
    EatenCounts countEaten(const MealLog &log) const;
    // How many times each food appears in the log in the kRecentDays days
    // that end with day.
    EatenCounts countEatenRecently(const MealLog &log, QDate day) const;

    // The foods whose name or reading holds query (or, for romaji, its kana),
    // best first: the name without its serving note or its reading is the
    // query; the name or reading starts with it; a word in them starts with
    // it; the rest. Within each, the most eaten, then the shorter name
    // without its note, then catalog order. At most limit of them.
    QList<qsizetype> find(QStringView query, const EatenCounts &eaten, qsizetype limit) const;

    // What to offer before anything is typed: the foods eaten most at meal
    // in the 30 days before day (ties in catalog order), then the rest by
    // eaten (the most eaten first; foods never eaten are not offered).
    QList<qsizetype> suggest(const MealLog &log, Meal meal, QDate day, const EatenCounts &eaten,
                             qsizetype limit) const;

private:
    // Counts each item of a list that names a food (or a portion of one).
    void addEaten(EatenCounts &counts, const MealTable::Items &items) const;

    const ReadingMaker *m_readings;  // a pointer, so that a search can be made again in place
    std::vector<Item> m_items;
    QHash<QString, qsizetype> m_index;
};
