// Loads arbitrary bytes as catalog files. The input is split into the four
// category files at each 0x1E byte (files past the fourth are ignored). Any
// accepted line gives a non-empty name without ":" and a calorie text of
// ASCII digits only, every listed name has a calorie text, and the
// calories come from the first line that names the item.

#include "foodcatalog.h"
#include "fuzzsupport.h"

#include <QByteArray>

#include <cstdint>

namespace {

bool digitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

void checkLine(QStringView line)
{
    const std::optional<CatalogLine> item = parseCatalogLine(line);
    if (!item)
        return;
    fuzzsupport::check(!item->name.isEmpty(), "a name is never empty");
    fuzzsupport::check(!item->name.contains(u':'), "a name holds no colon");
    fuzzsupport::check(digitsOnly(item->calorieText), "a calorie text is digits only");
    fuzzsupport::check(line.contains(item->name), "the name is taken from the line as it stands");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::array<QByteArray, FoodCatalog::kCategoryCount> contents;
    const QList<QByteArray> parts = input.split('\x1E');
    for (size_t i = 0; i < contents.size() && i < size_t(parts.size()); ++i)
        contents[i] = parts[qsizetype(i)];

    FoodCatalog catalog;
    if (!catalog.loadFromContents(contents)) {
        fuzzsupport::check(catalog.m_calories.isEmpty(), "a refused file loads nothing");
        return 0;
    }
    QHash<QString, QString> firstCalories;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        const QString text = *decodeCatalogText(contents[size_t(category)]);
        for (const QString &line : splitCatalogLines(text)) {
            checkLine(line);
            if (const auto item = parseCatalogLine(line); item && !firstCalories.contains(item->name))
                firstCalories.insert(item->name, item->calorieText);
        }
        for (const QString &name : catalog.GetCategoryItems(category)) {
            fuzzsupport::check(catalog.m_calories.contains(name), "every listed name has calories");
            fuzzsupport::check(catalog.m_calories.value(name).calorieText == firstCalories.value(name),
                               "the first accepted line gives the calories");
        }
    }
    fuzzsupport::check(catalog.m_calories.size() == firstCalories.size(),
                       "the calorie map holds exactly the accepted names");
    return 0;
}
