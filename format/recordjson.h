#pragma once

#include "mealtable.h"

#include <QByteArray>
#include <QString>

#include <optional>

// {"breakfast": {key: [items]}, "lunch": ..., "dinner": ...} in UTF-8, keys
// in table order. Texts that are not valid Unicode (lone surrogates) and
// control characters are written as \u escapes, so nothing is lost.
QByteArray mealLogToJson(const MealLog &log);

// Parses what mealLogToJson writes; date keys may come in any order. On
// invalid JSON (malformed UTF-8 included), a wrong shape or a key given
// twice in one table, returns nullopt and sets error to a message for the
// user.
std::optional<MealLog> mealLogFromJson(const QByteArray &json, QString &error);

// One day's entries in the form above, as a log holding only that day under
// key: what the day view puts on the clipboard.
QByteArray dayToJson(const QString &key, const DayEntries &day);
// The one day such JSON holds, whatever its key; nullopt when the JSON is
// not a log or holds entries under more than one key. A log with no entries
// gives a day without entries.
std::optional<DayEntries> dayFromJson(const QByteArray &json);
