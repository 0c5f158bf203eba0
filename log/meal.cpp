/*
 * Looks up each meal's JSON name and caption in one table indexed by the Meal value, so its rows
 * must keep the enum's order.
 */
#include "meal.h"

namespace {

struct MealNames
{
    const char *json;
    const char16_t *label;
};

// The one place that names the meals.
constexpr std::array<MealNames, kMealCount> kNames = {{
    {"breakfast", u"朝食"},
    {"lunch", u"昼食"},
    {"dinner", u"夕食"},
}};

} // namespace

QLatin1String mealJsonName(Meal meal)
{
    return QLatin1String(kNames[std::size_t(meal)].json);
}

QString mealLabel(Meal meal)
{
    return QString::fromUtf16(kNames[std::size_t(meal)].label);
}
