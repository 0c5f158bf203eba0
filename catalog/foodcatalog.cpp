#include "foodcatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <limits>
#include <memory>

const std::array<QString, FoodCatalog::kCategoryCount> &FoodCatalog::categoryNames()
{
    static const std::array<QString, kCategoryCount> names = {
        QStringLiteral("主食"), QStringLiteral("主菜"), QStringLiteral("副菜"),
        QStringLiteral("汁物")};
    return names;
}

const std::array<QString, FoodCatalog::kCategoryCount> &FoodCatalog::fileNames()
{
    static const std::array<QString, kCategoryCount> names = {
        QStringLiteral("syupomari.txt"), QStringLiteral("syusai.txt"),
        QStringLiteral("hukusai.txt"), QStringLiteral("sirumono.txt")};
    return names;
}

std::optional<QString> decodeCatalogText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return QString(decoder.decode(QByteArrayView(bytes).sliced(2)));
    }
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return QString(decoder.decode(body));
}

QStringList splitCatalogLines(QStringView text)
{
    const qsizetype eof = text.indexOf(QChar(0x1A));
    if (eof >= 0)
        text = text.first(eof);
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        else if (end > start && text[end - 1] == u'\r')
            --end;
        lines.append(text.sliced(start, end - start).toString());
        start = next;
    }
    return lines;
}

std::optional<CatalogLine> parseCatalogLine(QStringView line)
{
    if (!line.contains(u':'))
        return std::nullopt;
    QStringView tokens[2];
    int found = 0;
    for (QStringView token : line.tokenize(u':', Qt::SkipEmptyParts)) {
        tokens[found++] = token;
        if (found == 2)
            break;
    }
    // A line of colons only names nothing.
    if (found == 0)
        return std::nullopt;
    // QChar::isSpace is the trimming set: the ASCII and Latin-1 blanks and
    // every Unicode space separator, U+3000 among them.
    const QStringView calories = tokens[1].trimmed();
    for (const QChar c : calories) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return CatalogLine{tokens[0].toString(), calories.toString()};
}

int calorieValue(QStringView calorieText)
{
    constexpr qint64 cap = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (const QChar digit : calorieText) {
        value = value * 10 + (digit.unicode() - u'0');
        if (value >= cap)
            return int(cap);
    }
    return int(value);
}

ItemList &FoodCatalog::categoryList(int category)
{
    switch (category) {
    case 0: return m_staples;
    case 1: return m_mainDishes;
    case 2: return m_sideDishes;
    default: return m_soups;
    }
}

const ItemList &FoodCatalog::GetCategoryItems(int category) const
{
    return const_cast<FoodCatalog *>(this)->categoryList(category);
}

void FoodCatalog::addLines(int category, const QStringList &lines)
{
    ItemList &list = categoryList(category);
    for (const QString &line : lines) {
        std::optional<CatalogLine> item = parseCatalogLine(line);
        if (!item)
            continue;
        list.append(item->name);
        // One lookup: operator[] adds the name only when it is new.
        const qsizetype known = m_calories.size();
        Food &food = m_calories[item->name];
        if (m_calories.size() != known)
            food = Food{item->calorieText, calorieValue(item->calorieText), category};
    }
}

bool FoodCatalog::loadFromContents(const std::array<QByteArray, kCategoryCount> &contents)
{
    std::array<QString, kCategoryCount> texts;
    for (int category = 0; category < kCategoryCount; ++category) {
        std::optional<QString> text = decodeCatalogText(contents[size_t(category)]);
        if (!text)
            return false;
        texts[size_t(category)] = std::move(*text);
    }
    for (int category = 0; category < kCategoryCount; ++category)
        addLines(category, splitCatalogLines(texts[size_t(category)]));
    return true;
}

std::optional<CatalogError> FoodCatalog::LoadFoodCatalog(const QString &dir)
{
    const QDir folder(dir);
    std::array<std::unique_ptr<QFile>, kCategoryCount> files;
    for (int category = 0; category < kCategoryCount; ++category) {
        auto &file = files[size_t(category)];
        file = std::make_unique<QFile>(folder.filePath(fileNames()[size_t(category)]));
        // A big-endian byte-order mark counts as a file that cannot be opened.
        if (!file->open(QIODevice::ReadOnly) || file->peek(2) == QByteArray("\xFE\xFF"))
            return CatalogError{CatalogError::CannotOpen, file->fileName()};
    }
    std::array<QByteArray, kCategoryCount> contents;
    for (int category = 0; category < kCategoryCount; ++category) {
        QFile &file = *files[size_t(category)];
        contents[size_t(category)] = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return CatalogError{CatalogError::CannotRead, file.fileName()};
    }
    loadFromContents(contents);
    return std::nullopt;
}

QString FoodCatalog::GetCalorieText(const QString &name)
{
    return m_calories[name].calorieText;
}

std::optional<Food> FoodCatalog::FindFood(const QString &name) const
{
    const auto it = m_calories.constFind(name);
    if (it == m_calories.constEnd() || it->category < 0)
        return std::nullopt;
    return *it;
}

QString findCatalogDir(const QString &explicitDir)
{
    if (!explicitDir.isEmpty())
        return explicitDir;
    const QString marker = FoodCatalog::fileNames()[0];
    if (QFile::exists(marker))
        return QDir::currentPath();
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pomari");
    if (QFile::exists(userDir + u'/' + marker))
        return userDir;
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../" POMARI_CATALOG_SUBDIR));
}
