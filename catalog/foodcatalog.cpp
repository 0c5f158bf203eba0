#include "foodcatalog.h"

#include "readablefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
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

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

// Decodes bytes that are well-formed UTF-8 into out, which has room for a
// unit per byte, and returns the end of what it wrote; nullptr at the first
// ill-formed sequence, which is left to QStringDecoder and its rules for
// replacement characters. Well-formed text decodes one way only, so this
// gives what QStringDecoder would, with far less work for each character
// beyond ASCII, where most of a catalog's reading time goes.
char16_t *decodeWellFormedUtf8(QByteArrayView bytes, char16_t *out)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = at + bytes.size();
    const auto continued = [&](qsizetype count) {
        if (end - at <= count)
            return false;
        for (qsizetype i = 1; i <= count; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    while (at < end) {
        const char32_t lead = *at;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++at;
        } else if (lead >= 0xC2 && lead <= 0xDF && continued(1)) {
            *out++ = char16_t((lead & 0x1F) << 6 | (at[1] & 0x3F));
            at += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continued(2)) {
            const char32_t c = (lead & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F);
            // Overlong forms and surrogates are ill-formed.
            if (c < 0x800 || QChar::isSurrogate(c))
                return nullptr;
            *out++ = char16_t(c);
            at += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && continued(3)) {
            const char32_t c = (lead & 0x07) << 18 | (at[1] & 0x3F) << 12 | (at[2] & 0x3F) << 6
                               | (at[3] & 0x3F);
            if (c < 0x10000 || c > QChar::LastValidCodePoint)
                return nullptr;
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            at += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

// Splits the bytes of one encoding into lines and decodes each line on its
// own, so that memory follows the longest line, not the file. An LF never
// occurs inside another character in UTF-8, nor off a code-unit boundary
// in UTF-16LE, so splitting before decoding gives the lines that decoding
// the whole text would.
class LineSplitter
{
public:
    // Every line is decoded as a text of its own: a U+FEFF at its start is a
    // character, not a mark, and nothing carries over from the line before.
    LineSplitter(QStringDecoder::Encoding encoding, const std::function<void(QStringView)> &onLine)
        : m_utf16(encoding == QStringDecoder::Utf16LE)
        , m_decoder(encoding,
                    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
        , m_onLine(onLine)
    {
    }

    // Takes the next bytes; false once U+001A has ended the text.
    bool feed(QByteArrayView bytes)
    {
        m_pending.append(bytes);
        // The bytes before m_searchedUpTo hold no line feed: a line longer
        // than a chunk is searched once, not again with every chunk.
        qsizetype start = 0;
        for (qsizetype end; (end = findLineFeed(std::max(start, m_searchedUpTo))) >= 0;) {
            const bool more = passLine(QByteArrayView(m_pending).sliced(start, end - start), true);
            start = end + (m_utf16 ? 2 : 1);
            if (!more)
                return false;
        }
        m_pending.remove(0, start);
        // UTF-16 is searched a whole code unit at a time, from the line's start.
        m_searchedUpTo = m_utf16 ? m_pending.size() & ~qsizetype(1) : m_pending.size();
        return true;
    }

    // The last line, which has no LF after it.
    void finish()
    {
        if (!m_pending.isEmpty())
            passLine(m_pending, false);
        m_pending.clear();
    }

    qint64 bytesSearched() const { return m_bytesSearched; }

private:
    qsizetype findLineFeed(qsizetype from)
    {
        qsizetype found = -1;
        if (!m_utf16) {
            found = m_pending.indexOf('\n', from);
        } else {
            for (qsizetype i = from; i + 1 < m_pending.size(); i += 2) {
                if (m_pending[i] == '\n' && m_pending[i + 1] == '\0') {
                    found = i;
                    break;
                }
            }
        }
        m_bytesSearched += (found >= 0 ? found + 1 : m_pending.size()) - from;
        return found;
    }

    // Passes one line on; false when U+001A in it ended the text.
    bool passLine(QByteArrayView bytes, bool endedByLineFeed)
    {
        if (bytes.isEmpty()) {
            m_onLine({});
            return true;
        }
        // Decoded into one buffer kept from line to line: a text per line
        // cost more than the rest of reading it.
        const QByteArrayView units = m_utf16 ? bytes.first(bytes.size() & ~qsizetype(1)) : bytes;
        const qsizetype room = m_decoder.requiredSpace(units.size()) + 1;
        if (m_text.size() < room)
            m_text.resize(room);
        QChar *const begin = m_text.data();
        QChar *end = nullptr;
        if (!m_utf16) {
            if (char16_t *decoded = decodeWellFormedUtf8(units, reinterpret_cast<char16_t *>(begin)))
                end = reinterpret_cast<QChar *>(decoded);
        }
        if (!end)
            end = m_decoder.appendToBuffer(begin, units);
        // A byte left after the last whole UTF-16 code unit is malformed,
        // whether or not characters came before it in the line.
        if (m_utf16 && bytes.size() % 2 != 0)
            *end++ = QChar(QChar::ReplacementCharacter);
        QStringView line(begin, end);
        const qsizetype eof = line.indexOf(QChar(0x1A));
        if (eof >= 0) {
            if (eof > 0)
                m_onLine(line.first(eof));
            return false;
        }
        if (endedByLineFeed && line.endsWith(u'\r'))
            line.chop(1);
        m_onLine(line);
        return true;
    }

    bool m_utf16;
    QStringDecoder m_decoder;
    const std::function<void(QStringView)> &m_onLine;
    QByteArray m_pending;
    qsizetype m_searchedUpTo = 0;
    QString m_text;
    qint64 m_bytesSearched = 0;
};

bool hasBigEndianMark(QByteArrayView start)
{
    return start.startsWith("\xFE\xFF");
}

} // namespace

CatalogTextRead readCatalogLines(QIODevice &device, const std::function<void(QStringView)> &onLine,
                                 qint64 *bytesSearched)
{
    const QByteArray start = device.peek(3);
    if (hasBigEndianMark(start))
        return CatalogTextRead::Refused;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qint64 markSize = 0;
    if (start.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        markSize = 2;
    } else if (start.startsWith("\xEF\xBB\xBF")) {
        markSize = 3;
    }
    // Only the one mark is dropped: a second U+FEFF begins the first line.
    if (markSize > 0 && device.skip(markSize) != markSize)
        return CatalogTextRead::ReadError;
    LineSplitter splitter(encoding, onLine);
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    const auto reportSearched = [&] {
        if (bytesSearched)
            *bytesSearched = splitter.bytesSearched();
    };
    for (;;) {
        const qint64 got = device.read(chunk.data(), kReadChunk);
        if (got < 0)
            return CatalogTextRead::ReadError;
        if (got == 0)
            break;
        if (!splitter.feed(QByteArrayView(chunk).first(got))) {
            reportSearched();
            return CatalogTextRead::Ok;
        }
    }
    splitter.finish();
    reportSearched();
    return CatalogTextRead::Ok;
}

std::optional<int> gramsFromText(QStringView text, int maxTenths)
{
    const auto digitOf = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    if (whole.isEmpty() || (point >= 0 && text.size() - point != 2))
        return std::nullopt;
    int tenths = 0;
    for (const QChar c : whole) {
        const int digit = digitOf(c);
        if (digit < 0)
            return std::nullopt;
        // Checked at each digit so that a long run cannot overflow.
        tenths = tenths * 10 + digit * 10;
        if (tenths > maxTenths)
            return std::nullopt;
    }
    if (point >= 0) {
        const int digit = digitOf(text.back());
        if (digit < 0 || (tenths += digit) > maxTenths)
            return std::nullopt;
    }
    return tenths;
}

QString gramsText(int tenths)
{
    const QString whole = QString::number(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + u'.' + QChar(u'0' + tenths % 10);
}

namespace {

// The fields after the calorie text, from just after the colon that ends it.
Nutrients parseNutrients(QStringView fields)
{
    Nutrients nutrients;
    const std::array<std::optional<int> *, 4> fieldValues = {
        &nutrients.protein, &nutrients.fat, &nutrients.carbohydrate, &nutrients.salt};
    for (std::optional<int> *value : fieldValues) {
        const qsizetype colon = fields.indexOf(u':');
        const QStringView field = colon < 0 ? fields : fields.first(colon);
        const int maxTenths = value == &nutrients.salt ? kMaxSaltTenths : kMaxGramsTenths;
        *value = gramsFromText(field.trimmed(), maxTenths);
        if (colon < 0)
            break;
        fields = fields.sliced(colon + 1);
    }
    return nutrients;
}

} // namespace

std::optional<CatalogLine> parseCatalogLine(QStringView line)
{
    // The name and the calorie text are the first two runs of characters
    // between colons; the calorie text is empty where there is no second.
    qsizetype at = 0;
    const auto nextField = [&line, &at] {
        while (at < line.size() && line[at] == u':')
            ++at;
        const qsizetype begin = at;
        while (at < line.size() && line[at] != u':')
            ++at;
        return line.sliced(begin, at - begin);
    };
    const QStringView name = nextField();
    // A line without a colon, or of colons only, names nothing.
    if (name.isEmpty() || name.size() == line.size())
        return std::nullopt;
    // QChar::isSpace is the trimming set: the ASCII and Latin-1 blanks and
    // every Unicode space separator, U+3000 among them.
    const QStringView calories = nextField().trimmed();
    for (const QChar c : calories) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // at is on the colon that ends the calorie text, or at the line's end.
    const Nutrients nutrients = at < line.size() ? parseNutrients(line.sliced(at + 1)) : Nutrients{};
    return CatalogLine{name.toString(), calories.toString(), nutrients};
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

CatalogTextRead FoodCatalog::addLinesFrom(int category, QIODevice &device, QList<ListedFood> &foods)
{
    ItemList &names = categoryList(category);
    return readCatalogLines(device, [&names, &foods](QStringView line) {
        if (std::optional<CatalogLine> item = parseCatalogLine(line)) {
            names.append(std::move(item->name));
            foods.append({std::move(item->calorieText), item->nutrients});
        }
    });
}

void FoodCatalog::mapListedNames(const ListedFoods &listed)
{
    // Sized once for every name listed: growing it line by line would
    // rehash it again and again.
    qsizetype count = m_calories.size();
    for (const QList<ListedFood> &foods : listed)
        count += foods.size();
    m_calories.reserve(count);
    for (int category = 0; category < kCategoryCount; ++category) {
        const ItemList &names = categoryList(category);
        const QList<ListedFood> &foods = listed[size_t(category)];
        // The foods are those of the names last added to the list.
        const qsizetype first = names.size() - foods.size();
        for (qsizetype i = 0; i < foods.size(); ++i) {
            // The first line naming a food gives what it is. One lookup:
            // operator[] adds the name only when it is new.
            const qsizetype known = m_calories.size();
            Food &food = m_calories[names[first + i]];
            const ListedFood &line = foods[i];
            if (m_calories.size() != known)
                food = Food{line.calorieText, calorieValue(line.calorieText), category, line.nutrients};
        }
    }
}

bool FoodCatalog::loadFromContents(const std::array<QByteArray, kCategoryCount> &contents)
{
    for (const QByteArray &content : contents) {
        if (hasBigEndianMark(content))
            return false;
    }
    ListedFoods listed;
    for (int category = 0; category < kCategoryCount; ++category) {
        QBuffer buffer;
        buffer.setData(contents[size_t(category)]);
        buffer.open(QIODevice::ReadOnly);
        addLinesFrom(category, buffer, listed[size_t(category)]);
    }
    mapListedNames(listed);
    return true;
}

std::optional<CatalogError> FoodCatalog::LoadFoodCatalog(const QString &dir)
{
    const QDir folder(dir);
    std::array<std::unique_ptr<QFile>, kCategoryCount> files;
    for (int category = 0; category < kCategoryCount; ++category) {
        const QString path = folder.filePath(fileNames()[size_t(category)]);
        // Only a regular file is a catalog: a FIFO would wait for a writer,
        // a device never ends. A big-endian mark counts as a file that
        // cannot be opened.
        ReadableFile opened = openReadable(path);
        if (!opened.ok() || opened.kind != ReadableFile::Regular
            || hasBigEndianMark(opened.file->peek(2)))
            return CatalogError{CatalogError::CannotOpen, path};
        files[size_t(category)] = std::move(opened.file);
    }
    FoodCatalog loaded;
    ListedFoods listed;
    for (int category = 0; category < kCategoryCount; ++category) {
        QFile &file = *files[size_t(category)];
        if (loaded.addLinesFrom(category, file, listed[size_t(category)]) != CatalogTextRead::Ok)
            return CatalogError{CatalogError::CannotRead, file.fileName()};
    }
    loaded.mapListedNames(listed);
    loaded.m_dir = dir;
    *this = std::move(loaded);
    return std::nullopt;
}

QString FoodCatalog::GetCalorieText(const QString &name)
{
    return m_calories[name].calorieText;
}

std::optional<Food> FoodCatalog::findFood(const QString &name) const
{
    const auto it = m_calories.constFind(name);
    if (it == m_calories.constEnd() || it->category < 0)
        return std::nullopt;
    return *it;
}

QString userCatalogDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Pomari");
}

QString installedCatalogDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../" POMARI_CATALOG_SUBDIR));
}

QString findCatalogDir(const QString &explicitDir)
{
    if (!explicitDir.isEmpty())
        return explicitDir;
    const QString marker = FoodCatalog::fileNames()[0];
    if (QFile::exists(marker))
        return QDir::currentPath();
    const QString userDir = userCatalogDir();
    if (QFile::exists(userDir + u'/' + marker))
        return userDir;
    return installedCatalogDir();
}
