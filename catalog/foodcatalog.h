#pragma once

#include "mealtable.h"

#include <QByteArray>
#include <QIODevice>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// How reading the lines of a catalog file ended.
enum class CatalogTextRead { Ok, Refused, ReadError };

// Grams per serving as eaten, in tenths of a gram (38 is 3.8 g), so that
// sums are exact; nullopt where the catalog line does not say.
struct Nutrients
{
    std::optional<int> protein;
    std::optional<int> fat;
    std::optional<int> carbohydrate;
    std::optional<int> salt;  // 食塩相当量
    bool operator==(const Nutrients &) const = default;
};

// What one catalog line gives when it is accepted.
struct CatalogLine
{
    QString name;
    QString calorieText;
    Nutrients nutrients;
    bool operator==(const CatalogLine &) const = default;
};

// The largest amounts a catalog line or the food editor takes, in tenths of
// a gram: 999.9 g of protein, fat or carbohydrate, 99.9 g of salt.
constexpr int kMaxGramsTenths = 9999;
constexpr int kMaxSaltTenths = 999;

// Grams as a catalog field writes them: ASCII digits with at most one
// decimal ("12", "3.8", "0"), in tenths of a gram; nullopt for anything
// else, a value above maxTenths included.
std::optional<int> gramsFromText(QStringView text, int maxTenths);
// Tenths of a gram as a catalog field: 38 is "3.8", 120 is "12".
QString gramsText(int tenths);

// What the catalog knows of one food.
struct Food
{
    QString calorieText;   // as its line gave it: "007", or empty
    int calories = 0;      // calorieValue(calorieText)
    int category = -1;     // the first category whose list holds it; -1 for none
    Nutrients nutrients;   // from the fields after the calorie text
    bool operator==(const Food &) const = default;
};

// The value of a calorie text of digits: 0 when empty, capped at 2147483647.
int calorieValue(QStringView calorieText);

// Why loading the catalog stopped, naming the file concerned.
struct CatalogError
{
    enum Kind { CannotOpen, CannotRead } kind;
    QString path;
};

// The foods the user can pick, by category, and the calorie text of every
// name. Read once from four text files of "name:kcal" lines.
class FoodCatalog
{
public:
    static constexpr int kCategoryCount = 4;
    // Category names and file names, by category index.
    static const std::array<QString, kCategoryCount> &categoryNames();
    static const std::array<QString, kCategoryCount> &fileNames();

    // Reads the four files from dir. All four are opened before any line
    // is read; the first that cannot be opened stops the loading.
    std::optional<CatalogError> LoadFoodCatalog(const QString &dir);
    // The folder the catalog was loaded from; empty for loaded contents.
    const QString &directory() const { return m_dir; }
    // Loads already-read file contents, one per category. False, with
    // nothing loaded, when a content has a mark the reader refuses.
    bool loadFromContents(const std::array<QByteArray, kCategoryCount> &contents);

    // The item names of category 0 to 3, in file order.
    const ItemList &GetCategoryItems(int category) const;
    // The calorie text of name; a name the catalog does not know gets an
    // empty calorie text, which is remembered.
    QString GetCalorieText(const QString &name);
    // What the catalog's lines give for name, adding nothing: nullopt for a
    // name that no list holds.
    std::optional<Food> findFood(const QString &name) const;
    qsizetype calorieEntryCount() const { return m_calories.size(); }

    ItemList m_staples;
    ItemList m_mainDishes;
    ItemList m_sideDishes;
    ItemList m_soups;
    // Name to what its first accepted line gave; GetCalorieText adds names
    // that no list holds, with an empty calorie text and no category.
    QHash<QString, Food> m_calories;

private:
    QString m_dir;

    // A load first lists each category's names, keeping what each line
    // gives aside, then maps all the names at once.
    struct ListedFood
    {
        QString calorieText;
        Nutrients nutrients;
    };
    using ListedFoods = std::array<QList<ListedFood>, kCategoryCount>;
    CatalogTextRead addLinesFrom(int category, QIODevice &device, QList<ListedFood> &foods);
    void mapListedNames(const ListedFoods &listed);
    ItemList &categoryList(int category);
};

// Passes each line of a catalog file to onLine, in order, holding no more
// than one line at a time. A UTF-8 or UTF-16LE byte-order mark is honoured
// and only the first one dropped; anything else is UTF-8 with malformed
// bytes as U+FFFD. LF ends a line, CR LF counts as LF, a lone CR is an
// ordinary character, and U+001A ends the text. Refused for a UTF-16
// big-endian mark, which the reader does not take. Where given,
// *bytesSearched counts the bytes looked at for line feeds.
CatalogTextRead readCatalogLines(QIODevice &device, const std::function<void(QStringView)> &onLine,
                                 qint64 *bytesSearched = nullptr);
// The item a line names, or nullopt when the line is skipped. The name and
// the calorie text are the line's first two runs of characters other than
// ':'. What follows the colon after the calorie text is split at every ':',
// so an empty field keeps its place: protein, fat, carbohydrate and salt
// equivalent in grams. A field that is empty, "-", or not grams as
// gramsFromText reads them (blanks around it trimmed) is unknown; it never
// makes the line skipped. Fields after the fourth are ignored.
std::optional<CatalogLine> parseCatalogLine(QStringView line);

// The folder the four files are read from: explicitDir when given; else the
// current folder when it holds the staples file; else the user's data folder
// (…/Pomari) when it does; else the catalog installed with the program.
QString findCatalogDir(const QString &explicitDir = {});
// The user's catalog folder (…/Pomari in the data location).
QString userCatalogDir();
// The catalog installed with the program.
QString installedCatalogDir();
