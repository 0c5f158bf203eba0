#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>

// The three meals of a day, in the order they are stored, shown and
// written everywhere: the record file's tables, the JSON members, the day
// view's lists and the entry dialog's lists.
enum class Meal { Breakfast, Lunch, Dinner };

inline constexpr int kMealCount = 3;
inline constexpr std::array<Meal, kMealCount> kMeals = {Meal::Breakfast, Meal::Lunch,
                                                        Meal::Dinner};

// The meal's member name in the JSON form of a log: breakfast, lunch, dinner.
QLatin1String mealJsonName(Meal meal);
// The meal's caption for the user: 朝食, 昼食, 夕食.
QString mealLabel(Meal meal);

// One value for each meal, indexed by Meal.
template <typename T>
struct PerMeal
{
    std::array<T, kMealCount> values{};

    T &operator[](Meal meal) { return values[std::size_t(meal)]; }
    const T &operator[](Meal meal) const { return values[std::size_t(meal)]; }
    bool operator==(const PerMeal &) const = default;
};
