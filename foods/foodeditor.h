#pragma once

#include "catalogfile.h"
#include "foodcatalog.h"
#include "mealtable.h"
#include "overview.h"
#include "recordeddays.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// "鮭の塩焼き（1切れ）は 4 日分の記録で使われています。"
QString foodUseSentence(const QString &name, qsizetype days);

// A name of the log and how often it was eaten.
using EatenFood = UnknownFood;

// Every food of log with how often it was eaten over all its days: most
// eaten first, then by name. This reads the whole log, so the editor
// counts once and keeps the result while the log stays the same.
std::vector<EatenFood> eatenFoods(const MealLog &log);
// The foods whose name holds query, as the quick add finds them, in order.
std::vector<EatenFood> foodsMatching(std::vector<EatenFood> foods, QStringView query);

// The food editor's lists: the four catalog files of one folder as they are
// on disk, and the user's changes to them until they are saved. Every
// change goes through checkFood first; the widgets only show these lists.
class FoodEditor
{
public:
    static constexpr int kCategoryCount = FoodCatalog::kCategoryCount;

    // Reads the four files of dir; the first that is no regular file or
    // cannot be read stops it, its path in failedPath.
    static std::optional<FoodEditor> read(const QString &dir, QString *failedPath);

    const QString &dir() const { return m_dir; }
    const QList<CatalogFood> &foods(int category) const { return m_foods[size_t(category)]; }
    // The names of each category, for checkFood.
    std::array<QStringList, kCategoryCount> names() const;
    // The rows of category whose name holds query, as the quick add finds
    // them (kana and width folded), in file order.
    QList<qsizetype> matching(int category, QStringView query) const;

    // What checkFood says of taking name and calorieText into category, at
    // row (-1: as a new food).
    FoodCheck check(int category, const QString &name, const QString &calorieText,
                    qsizetype row = -1) const;
    // The changes themselves; the caller has checked them. A food edited
    // back to its name, figure and nutrients keeps its line; nutrients
    // not given stay as they were.
    qsizetype add(int category, const QString &name, const QString &calorieText,
                  const Nutrients &nutrients = {});
    void replace(int category, qsizetype row, const QString &name, const QString &calorieText,
                 const std::optional<Nutrients> &nutrients = std::nullopt);
    void remove(int category, qsizetype row);
    // Swaps row with its neighbour by step (-1 up, 1 down); false at an end.
    bool move(int category, qsizetype row, int step);

    // Whether some other row of any category holds name.
    bool hasOtherFood(int category, qsizetype row, const QString &name) const;

    bool isModified() const;
    // The new contents of each file that changed; nullopt for the others.
    std::array<std::optional<QByteArray>, kCategoryCount> changedContents() const;
    // The catalog the edited lists make, as the program will read it.
    FoodCatalog editedCatalog() const;
    // The foods of eaten (see eatenFoods) the edited lists do not know, in
    // the same order.
    std::vector<UnknownFood> unknownFoods(const std::vector<EatenFood> &eaten) const;

    // Writes the changed files where catalogTarget puts them; the folder
    // saved into, or why not. Nothing changes here on a failure.
    struct SaveResult
    {
        QString dir;
        std::optional<CatalogSaveError> error;
    };
    SaveResult save(const QString &installedDir, const QString &userDir) const;

private:
    QString m_dir;
    std::array<CatalogFile, kCategoryCount> m_files;
    std::array<QList<CatalogFood>, kCategoryCount> m_foods;
};
