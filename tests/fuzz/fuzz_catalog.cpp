// Loads arbitrary bytes as catalog files. The input is split into the four
// category files at each 0x1E byte (files past the fourth are ignored). The
// lines read one at a time are those of the whole text decoded at once;
// a line is accepted exactly when its second colon-separated field, blanks
// trimmed, is ASCII digits only, and that field is the calorie text; every
// listed name has the calories of the first accepted line naming it.

#include "foodcatalog.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>

namespace {

// The lines of a whole file, decoded in one go: the independent reading
// that the line-at-a-time reader must agree with.
std::optional<QStringList> wholeTextLines(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    QByteArrayView body(bytes);
    if (body.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        body = body.sliced(2);
    } else if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3);
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless
                                         | QStringDecoder::Flag::ConvertInitialBom);
    // Qt drops a lone odd byte when nothing came before it; it is a
    // malformed unit all the same.
    const bool oddByte = encoding == QStringDecoder::Utf16LE && body.size() % 2 != 0;
    QString text = decoder.decode(oddByte ? body.chopped(1) : body);
    if (oddByte)
        text.append(QChar(QChar::ReplacementCharacter));
    if (const qsizetype eof = text.indexOf(QChar(0x1A)); eof >= 0)
        text.truncate(eof);
    QStringList lines = text.split(u'\n');
    // Every part but the last was ended by an LF.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    if (lines.last().isEmpty())
        lines.removeLast();   // text ending in LF: no line after it
    return lines;
}

// The calorie text the line gives, found by hand: the second run of
// characters between colons, with QChar::isSpace blanks cut from both ends;
// nullopt when there is none or it holds anything but 0-9.
std::optional<QString> expectedCalories(const QString &line)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto skipColons = [&] { while (i < n && line[i] == u':') ++i; };
    skipColons();
    if (i == n || !line.contains(u':'))
        return std::nullopt;
    while (i < n && line[i] != u':')
        ++i;                  // the name
    skipColons();
    qsizetype begin = i;
    while (i < n && line[i] != u':')
        ++i;
    qsizetype end = i;
    while (begin < end && line[begin].isSpace())
        ++begin;
    while (end > begin && line[end - 1].isSpace())
        --end;
    QString figure;
    for (qsizetype k = begin; k < end; ++k) {
        const char16_t c = line[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        figure.append(QChar(c));
    }
    return figure;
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
    const bool loaded = catalog.loadFromContents(contents);
    QHash<QString, QString> firstCalories;
    bool refused = false;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        const QByteArray &content = contents[size_t(category)];
        const std::optional<QStringList> expectedLines = wholeTextLines(content);
        QBuffer buffer;
        buffer.setData(content);
        buffer.open(QIODevice::ReadOnly);
        QStringList lines;
        const CatalogTextRead read = readCatalogLines(
            buffer, [&lines](QStringView line) { lines.append(line.toString()); });
        if (!expectedLines) {
            fuzzsupport::check(read == CatalogTextRead::Refused, "a big-endian mark is refused");
            refused = true;
            continue;
        }
        fuzzsupport::check(read == CatalogTextRead::Ok, "a file in memory reads");
        fuzzsupport::check(lines == *expectedLines, "lines read one at a time match the whole text");

        QStringList names;
        for (const QString &line : lines) {
            const std::optional<CatalogLine> item = parseCatalogLine(line);
            const std::optional<QString> figure = expectedCalories(line);
            fuzzsupport::check(item.has_value() == figure.has_value(),
                               "a line is accepted exactly when its figure is digits only");
            if (!item)
                continue;
            fuzzsupport::check(item->calorieText == *figure, "the calorie text is the line's figure");
            fuzzsupport::check(!item->name.isEmpty() && !item->name.contains(u':'),
                               "a name is not empty and holds no colon");
            fuzzsupport::check(line.contains(item->name), "the name is taken from the line as it stands");
            names.append(item->name);
            if (!firstCalories.contains(item->name))
                firstCalories.insert(item->name, item->calorieText);
        }
        if (loaded)
            fuzzsupport::check(catalog.GetCategoryItems(category) == names,
                               "the category lists the accepted names in file order");
    }
    fuzzsupport::check(loaded != refused, "loading fails exactly when a file is refused");
    if (!loaded) {
        fuzzsupport::check(catalog.m_calories.isEmpty(), "a refused file loads nothing");
        return 0;
    }
    QHash<QString, QString> loadedCalories;
    for (auto food = catalog.m_calories.cbegin(); food != catalog.m_calories.cend(); ++food) {
        loadedCalories.insert(food.key(), food->calorieText);
        fuzzsupport::check(food->calories == calorieValue(food->calorieText),
                           "a food's calories are its figure's value");
        fuzzsupport::check(food->category >= 0
                               && catalog.GetCategoryItems(food->category).contains(food.key()),
                           "a food's category lists it");
    }
    fuzzsupport::check(loadedCalories == firstCalories,
                       "each name has the calories of its first accepted line");
    return 0;
}
