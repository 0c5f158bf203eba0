#pragma once

#include "calendarcursor.h"
#include "daynutrients.h"
#include "foodcatalog.h"
#include "mealtable.h"

#include <QString>
#include <QStringList>

// The texts the day view shows for one date.
struct DaySummary
{
    QString m_header;              // 2020年02月29日(土) の食事内容
    QStringList m_breakfastEntries; // ごはん(252kcal), in list order
    QStringList m_lunchEntries;
    QStringList m_dinnerEntries;
    qint64 m_total = 0;            // exact: never wraps
    QString m_totalText;           // 合計カロリー：1850 kcal
    NutrientTotals m_nutrients;    // of every food listed, unknown ones counted

    QStringList &entries(Meal meal);
    const QStringList &entries(Meal meal) const;
};

// The shown day as the user reads it: 2020年02月29日(土).
QString dayCaption(const CalendarCursor &cursor);

// Composes the summary of the cursor's date. Looks the tables and the
// catalog up without adding entries to either; item names the catalog does
// not know show empty calories and count 0, and their nutrients as unknown.
DaySummary ComposeDaySummary(const CalendarCursor &cursor, const MealLog &log,
                             const FoodCatalog &catalog);

// The summary as plain text, one line each: the header, each meal's caption
// followed by its entries indented, then the total.
QString summaryText(const DaySummary &summary);
