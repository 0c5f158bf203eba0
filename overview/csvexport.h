#pragma once

#include "foodcatalog.h"
#include "mealtable.h"
#include "overview.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// The log as a spreadsheet reads it: UTF-8 with a byte-order mark, CR LF
// line ends, RFC 4180 quoting, the header 日付,食事,品名,カテゴリ,kcal and
// one row per food, by date, then 朝食, 昼食, 夕食, then order of entry.
struct CsvExport
{
    QByteArray bytes;
    // Foods under keys that name no date, which no row can date.
    qsizetype leftOutFoods = 0;
};

// The days of the log inside range, or all of them when none is given.
// カテゴリ and kcal are the catalog's (kcal as the day view counts it), both
// empty for a food it does not know. withNutrients adds the columns
// たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g) after kcal, a value the
// catalog does not give left empty.
CsvExport exportCsv(const MealLog &log, const FoodCatalog &catalog,
                    const std::optional<DateRange> &range = std::nullopt,
                    bool withNutrients = false);

// Takes the next block of a file's bytes; false when it could not, which
// ends the writing.
using ByteSink = std::function<bool(QByteArrayView block)>;

// What writeCsv did: whether every block was taken, and the foods left out.
struct CsvWritten
{
    bool ok = true;
    qsizetype leftOutFoods = 0;
};

// The same file as exportCsv, handed to sink in blocks of a fixed size, so
// that no more than a block is held however long the log is.
CsvWritten writeCsv(const ByteSink &sink, const MealLog &log, const FoodCatalog &catalog,
                    const std::optional<DateRange> &range = std::nullopt,
                    bool withNutrients = false);

// One field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote, CR, LF, a semicolon or a tab, or starts or ends
// with a blank. A field that starts with =, +, -, @, a tab or CR is also
// prefixed with an apostrophe, so that no spreadsheet runs it as a formula.
QByteArray csvField(const QString &text);
