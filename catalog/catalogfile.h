#pragma once

#include "foodcatalog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One food of a catalog file as the editor holds it. line is the food's
// bytes in the file (without the LF); it is empty for a food the editor
// added or changed, which is then written as "name:kcal", followed by
// ":protein:fat:carbohydrate:salt" when at least one of them is known
// (an unknown one empty).
struct CatalogFood
{
    QString name;
    QString calorieText;
    QByteArray line;
    Nutrients nutrients = {};
    bool operator==(const CatalogFood &) const = default;
};

// The four nutrients as the editor shows them: a text per value, in the
// order protein, fat, carbohydrate, salt; empty for an unknown one.
using NutrientTexts = std::array<QString, 4>;
NutrientTexts nutrientTexts(const Nutrients &nutrients);
// The values of texts that checkNutrientTexts passed.
Nutrients nutrientsFromTexts(const NutrientTexts &texts);
// Why texts cannot be taken, for the first that is neither empty nor grams
// with at most one decimal within its range; empty when all can.
QString checkNutrientTexts(const NutrientTexts &texts);

// A catalog file kept as its lines, so that writing it back changes only
// the lines of the foods that changed. Lines the reader skips (comments,
// malformed lines, and everything from a U+001A on) keep their bytes and
// their place between the foods.
class CatalogFile
{
public:
    static CatalogFile fromBytes(const QByteArray &bytes);

    // The foods in file order, as the reader takes them.
    const QList<CatalogFood> &foods() const { return m_foods; }

    // The file with these foods in the places of the old ones, in order:
    // a food with its line keeps it, any other is written "name:kcal";
    // foods beyond the old count are appended, food places beyond the new
    // count are dropped. UTF-8 without a byte-order mark; a written line
    // ends in LF, a kept line keeps its CR.
    QByteArray withFoods(const QList<CatalogFood> &foods) const;

private:
    struct Line
    {
        QByteArray bytes;
        bool food = false;
    };
    QList<Line> m_lines;
    QList<CatalogFood> m_foods;
    QByteArray m_tail;  // from a U+001A on
    bool m_finalLineFeed = false;
};

// What checking a food before it is taken into the editor gives. A refusal
// means the food is not taken; a question needs a yes; a warning is shown.
struct FoodCheck
{
    QString refusal;
    QString question;
    QString warning;
    bool operator==(const FoodCheck &) const = default;
};

// Checks name and calorieText for category, against the editor's lists
// (names by category); ownIndex is the row being edited in that category,
// -1 for a new food.
FoodCheck checkFood(const QString &name, const QString &calorieText, int category,
                    const std::array<QStringList, FoodCatalog::kCategoryCount> &names,
                    qsizetype ownIndex = -1);

// Where edited catalog files go.
struct CatalogTarget
{
    QString dir;
    bool copyAll = false;  // the four files are copied from the folder in use first
};

// The installed catalog is never written: its files go to userDir. Any
// other folder in use is written in place.
CatalogTarget catalogTarget(const QString &dirInUse, const QString &installedDir,
                            const QString &userDir);

// Why saving the catalog failed, naming the file concerned.
struct CatalogSaveError
{
    QString path;
};

// Writes the new contents of the changed categories (nullopt: unchanged)
// into target.dir with writeFileAtomically; with copyAll, the unchanged
// files of sourceDir are copied there byte for byte. All files are written
// in full before the first is replaced, so a full disk or a failing write
// replaces none. Should a sync or rename fail after some were replaced,
// those are put back as they were. A failure names the file concerned.
std::optional<CatalogSaveError>
saveCatalog(const QString &sourceDir, const CatalogTarget &target,
            const std::array<std::optional<QByteArray>, FoodCatalog::kCategoryCount> &changed);

// The message of a failed save.
QString catalogSaveFailedMessage(const CatalogSaveError &error);
