/*
 * Holds the food catalog's files twice, as parsed from disk and as lists the user edits, and
 * writes back the files where the two differ. read() fills both sides alike; add, replace, remove
 * and move then touch the lists alone. Searches and checks work on the edited lists, unsaved
 * changes included. Free functions count how often the log names each food, and unknownFoods()
 * sets those counts against the edited catalog.
 */
#include "foodeditor.h"

#include "calendarcursor.h"
#include "foodsearch.h"
#include "readablefile.h"
#include "recordeddays.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <iterator>

std::optional<FoodEditor> FoodEditor::read(const QString &dir, QString *failedPath)
{
    FoodEditor editor;
    editor.m_dir = dir;
    for (int category = 0; category < kCategoryCount; ++category) {
        const QString path = QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]);
        // A FIFO put in a file's place would never end.
        ReadableFile opened = openReadable(path);
        QByteArray bytes;
        if (opened.kind == ReadableFile::Regular)
            bytes = opened.file->readAll();
        // The kind is tested first because file is null where nothing was kept open, and || then
        // skips error(). readAll() returns what it got before a failure, so without the error test
        // a cut-off file would pass for a shorter catalog.
        if (opened.kind != ReadableFile::Regular || opened.file->error() != QFileDevice::NoError) {
            if (failedPath)
                *failedPath = path;
            return std::nullopt;
        }
        editor.m_files[size_t(category)] = CatalogFile::fromBytes(bytes);
        editor.m_foods[size_t(category)] = editor.m_files[size_t(category)].foods();
    }
    return editor;
}

std::array<QStringList, FoodEditor::kCategoryCount> FoodEditor::names() const
{
    std::array<QStringList, kCategoryCount> names;
    for (int category = 0; category < kCategoryCount; ++category) {
        for (const CatalogFood &food : m_foods[size_t(category)])
            names[size_t(category)].append(food.name);
    }
    return names;
}

// The rows returned index the unfiltered list, so they fit replace() and remove() directly.
QList<qsizetype> FoodEditor::matching(int category, QStringView query) const
{
    const QString normalised = normaliseForSearch(query);
    const QList<CatalogFood> &foods = m_foods[size_t(category)];
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < foods.size(); ++row) {
        if (matchesFood(normalised, foods[row].name))
            rows.append(row);
    }
    return rows;
}

// names() is gathered anew from the edited lists on each call, so a food added or renamed a moment
// ago already counts.
FoodCheck FoodEditor::check(int category, const QString &name, const QString &calorieText,
                            qsizetype row) const
{
    return checkFood(name, calorieText, category, names(), row);
}

qsizetype FoodEditor::add(int category, const QString &name, const QString &calorieText,
                          const Nutrients &nutrients)
{
    QList<CatalogFood> &foods = m_foods[size_t(category)];
    foods.append(CatalogFood{name, calorieText, {}, nutrients});
    return foods.size() - 1;
}

void FoodEditor::replace(int category, qsizetype row, const QString &name, const QString &calorieText,
                         const std::optional<Nutrients> &nutrients)
{
    CatalogFood &food = m_foods[size_t(category)][row];
    // nullopt keeps the present nutrients, while a given but empty Nutrients replaces them.
    const Nutrients newNutrients = nutrients.value_or(food.nutrients);
    // Returning here leaves the entry whole, its third field included; the assignment below would
    // empty that field.
    if (food.name == name && food.calorieText == calorieText && food.nutrients == newNutrients)
        return;
    food = CatalogFood{name, calorieText, {}, newNutrients};
}

void FoodEditor::remove(int category, qsizetype row)
{
    m_foods[size_t(category)].removeAt(row);
}

bool FoodEditor::move(int category, qsizetype row, int step)
{
    QList<CatalogFood> &foods = m_foods[size_t(category)];
    // With 3 foods, row 2 and step 1 give other 3, which is refused; so is a row of -1, no
    // selection.
    const qsizetype other = row + step;
    if (row < 0 || row >= foods.size() || other < 0 || other >= foods.size())
        return false;
    foods.swapItemsAt(row, other);
    return true;
}

bool FoodEditor::hasOtherFood(int category, qsizetype row, const QString &name) const
{
    for (int other = 0; other < kCategoryCount; ++other) {
        const QList<CatalogFood> &foods = m_foods[size_t(other)];
        for (qsizetype i = 0; i < foods.size(); ++i) {
            if (foods[i].name == name && (other != category || i != row))
                return true;
        }
    }
    return false;
}

// List equality takes order into account: moving a food past a different one makes its file
// modified, and moving it back clears that again.
bool FoodEditor::isModified() const
{
    for (int category = 0; category < kCategoryCount; ++category) {
        if (m_foods[size_t(category)] != m_files[size_t(category)].foods())
            return true;
    }
    return false;
}

std::array<std::optional<QByteArray>, FoodEditor::kCategoryCount> FoodEditor::changedContents() const
{
    std::array<std::optional<QByteArray>, kCategoryCount> changed;
    for (int category = 0; category < kCategoryCount; ++category) {
        if (m_foods[size_t(category)] != m_files[size_t(category)].foods())
            changed[size_t(category)] = m_files[size_t(category)].withFoods(m_foods[size_t(category)]);
    }
    return changed;
}

// Goes through file bytes and the loader, rather than filling a catalog from the lists, so lookups
// follow the same parsing as a saved file. Each call rebuilds every category.
FoodCatalog FoodEditor::editedCatalog() const
{
    std::array<QByteArray, kCategoryCount> contents;
    for (int category = 0; category < kCategoryCount; ++category)
        contents[size_t(category)] = m_files[size_t(category)].withFoods(m_foods[size_t(category)]);
    FoodCatalog catalog;
    catalog.loadFromContents(contents);
    return catalog;
}

// m_files keeps the contents first read even after a success, so isModified() goes on comparing
// with those.
FoodEditor::SaveResult FoodEditor::save(const QString &installedDir, const QString &userDir) const
{
    const CatalogTarget target = catalogTarget(m_dir, installedDir, userDir);
    return {target.dir, saveCatalog(m_dir, target, changedContents())};
}

std::vector<UnknownFood> FoodEditor::unknownFoods(const std::vector<EatenFood> &eaten) const
{
    const FoodCatalog catalog = editedCatalog();
    std::vector<UnknownFood> unknown;
    std::copy_if(eaten.begin(), eaten.end(), std::back_inserter(unknown),
                 [&catalog](const EatenFood &food) { return !catalog.findFood(food.name); });
    return unknown;
}

std::vector<EatenFood> eatenFoods(const MealLog &log)
{
    QHash<QString, int> counts;
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        // By the table's numbers for its names: a hash of each item's text
        // would cost more than the whole count.
        std::vector<int> byId(size_t(table.nameCount()), 0);
        for (const MealTable::EntryRef entry : table) {
            if (!CalendarCursor::dateOfKey(entry.key))
                continue;
            const uint32_t *ids = entry.items.ids();
            for (qsizetype i = 0; i < entry.items.size(); ++i)
                ++byId[ids[i]];
        }
        // Ids number the names of one table only, so the counts are merged by name: 2 uses in one
        // meal's table and 5 in another's make 7. Names with no counted use are left out.
        for (size_t id = 0; id < byId.size(); ++id) {
            if (byId[id] > 0)
                counts[table.nameAt(uint32_t(id))] += byId[id];
        }
    }
    std::vector<EatenFood> foods;
    foods.reserve(size_t(counts.size()));
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        foods.push_back({it.key(), it.value()});
    // QHash hands out its keys in no fixed order; as names are unique here, settling equal counts
    // by name makes the result the same each time.
    std::sort(foods.begin(), foods.end(), [](const EatenFood &a, const EatenFood &b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return foods;
}

std::vector<EatenFood> foodsMatching(std::vector<EatenFood> foods, QStringView query)
{
    const QString normalised = normaliseForSearch(query);
    std::erase_if(foods, [&normalised](const EatenFood &food) { return !matchesFood(normalised, food.name); });
    return foods;
}

QString foodUseSentence(const QString &name, qsizetype days)
{
    return QStringLiteral("%1は %2 日分の記録で使われています。").arg(name).arg(days);
}
