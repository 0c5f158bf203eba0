#pragma once

// Fills a document in the tests, through its change operations like every
// other writer of the log.

#include "pomaridoc.h"

// Adds every day of log to doc, one day at a time; days doc holds that log
// does not stay as they are.
inline void fillDocument(CPomariDoc &doc, const MealLog &log)
{
    for (const Meal meal : kMeals) {
        for (const MealTable::Entry &entry : log.table(meal))
            doc.replaceDay(entry.key, log.day(entry.key));
    }
}

// Gives one meal of one day the list items, leaving the other meals as
// they are, as replacing that one table's list would.
inline void setMeal(CPomariDoc &doc, const QString &key, Meal meal, const ItemList &items)
{
    DayEntries day = doc.log().day(key);
    day[meal] = items;
    doc.replaceDay(key, day);
}
