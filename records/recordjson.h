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
