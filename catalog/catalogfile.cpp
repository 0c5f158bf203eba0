#include "catalogfile.h"

#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// The file's text as UTF-8, without the mark the reader drops. A UTF-16LE
// file becomes UTF-8, as every file the editor writes is.
QByteArray utf8Text(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
    }
    if (bytes.startsWith(kUtf8Mark))
        return bytes.sliced(kUtf8Mark.size());
    return bytes;
}

QByteArray foodLine(const CatalogFood &food)
{
    if (!food.line.isEmpty())
        return food.line;
    QByteArray line = food.name.toUtf8() + ':' + food.calorieText.toUtf8();
    const NutrientTexts texts = nutrientTexts(food.nutrients);
    if (std::any_of(texts.begin(), texts.end(), [](const QString &text) { return !text.isEmpty(); })) {
        for (const QString &text : texts)
            line += ':' + text.toUtf8();
    }
    return line;
}

struct NutrientField
{
    const char16_t *label;
    int maxTenths;
};

constexpr std::array<NutrientField, 4> kNutrientFields = {{{u"たんぱく質", kMaxGramsTenths},
                                                           {u"脂質", kMaxGramsTenths},
                                                           {u"炭水化物", kMaxGramsTenths},
                                                           {u"食塩相当量", kMaxSaltTenths}}};

std::array<std::optional<int>, 4> valuesOf(const Nutrients &n)
{
    return {n.protein, n.fat, n.carbohydrate, n.salt};
}

} // namespace

NutrientTexts nutrientTexts(const Nutrients &nutrients)
{
    NutrientTexts texts;
    const std::array<std::optional<int>, 4> values = valuesOf(nutrients);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (values[i])
            texts[i] = gramsText(*values[i]);
    }
    return texts;
}

Nutrients nutrientsFromTexts(const NutrientTexts &texts)
{
    std::array<std::optional<int>, 4> values;
    for (size_t i = 0; i < texts.size(); ++i)
        values[i] = gramsFromText(texts[i].trimmed(), kNutrientFields[i].maxTenths);
    return {values[0], values[1], values[2], values[3]};
}

QString checkNutrientTexts(const NutrientTexts &texts)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString text = texts[i].trimmed();
        const NutrientField &field = kNutrientFields[i];
        if (!text.isEmpty() && !gramsFromText(text, field.maxTenths)) {
            return QStringLiteral("%1は 0 から %2 までの半角数字 (小数は 1 桁まで) で入力するか、"
                                  "空欄にしてください。")
                .arg(QString::fromUtf16(field.label), gramsText(field.maxTenths));
        }
    }
    return {};
}

CatalogFile CatalogFile::fromBytes(const QByteArray &bytes)
{
    CatalogFile file;
    QByteArray text = utf8Text(bytes);
    // A second mark after the dropped one would become the mark once the
    // first is gone; keep the first then, so that the line reads the same.
    if (bytes.startsWith(kUtf8Mark) && text.startsWith(kUtf8Mark))
        text = bytes;
    // U+001A ends the text for the reader; whatever follows is kept as is.
    const qsizetype end = text.indexOf('\x1A');
    if (end >= 0) {
        file.m_tail = text.sliced(end);
        text.truncate(end);
    }
    file.m_finalLineFeed = text.endsWith('\n');
    if (file.m_finalLineFeed)
        text.chop(1);
    if (text.isEmpty() && !file.m_finalLineFeed && file.m_tail.isEmpty())
        return file;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &bytesOfLine = lines[i];
        QString line = QString::fromUtf8(bytesOfLine);
        const bool endedByLineFeed = i + 1 < lines.size() || file.m_finalLineFeed;
        if (endedByLineFeed && line.endsWith(u'\r'))
            line.chop(1);
        const std::optional<CatalogLine> item = parseCatalogLine(line);
        file.m_lines.append(Line{bytesOfLine, item.has_value()});
        if (item)
            file.m_foods.append(CatalogFood{item->name, item->calorieText, bytesOfLine, item->nutrients});
    }
    return file;
}

QByteArray CatalogFile::withFoods(const QList<CatalogFood> &foods) const
{
    QList<QByteArray> out;
    qsizetype next = 0;
    bool lastWritten = false;
    for (const Line &line : m_lines) {
        if (!line.food) {
            out.append(line.bytes);
            lastWritten = false;
        } else if (next < foods.size()) {
            const CatalogFood &food = foods[next++];
            out.append(foodLine(food));
            lastWritten = food.line.isEmpty();
        }
    }
    for (; next < foods.size(); ++next) {
        out.append(foodLine(foods[next]));
        lastWritten = true;
    }
    QByteArray text = out.join('\n');
    if (!out.isEmpty() && (m_finalLineFeed || lastWritten || out.size() != m_lines.size()))
        text.append('\n');
    return text + m_tail;
}

FoodCheck checkFood(const QString &name, const QString &calorieText, int category,
                    const std::array<QStringList, FoodCatalog::kCategoryCount> &names,
                    qsizetype ownIndex)
{
    const auto refused = [](const QString &text) { return FoodCheck{text, {}, {}}; };
    if (name.isEmpty())
        return refused(QStringLiteral("食品名を入力してください。"));
    if (name.contains(u':'))
        return refused(QStringLiteral("食品名に「:」は使えません。"));
    // U+001A would end the file for the reader, as a line break ends a line.
    if (name.contains(u'\n') || name.contains(u'\r') || name.contains(QChar(0x1A)))
        return refused(QStringLiteral("食品名に改行や制御文字は使えません。"));
    if (name.front().isSpace() || name.back().isSpace())
        return refused(QStringLiteral("食品名の先頭と末尾に空白は使えません。"));
    const bool digits = !calorieText.isEmpty() && calorieText.size() <= 4
                        && std::all_of(calorieText.begin(), calorieText.end(),
                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        return refused(QStringLiteral("カロリーは 0 から 9999 までの半角数字で入力してください。"));
    const QStringList &own = names[size_t(category)];
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (i != ownIndex && own[i] == name) {
            return refused(QStringLiteral("「%1」はすでに%2にあります。")
                               .arg(name, FoodCatalog::categoryNames()[size_t(category)]));
        }
    }
    FoodCheck check;
    const int calories = calorieValue(calorieText);
    if (calories > 3000)
        check.question = QStringLiteral("%1 kcal で登録しますか?").arg(calories);
    for (int other = 0; other < FoodCatalog::kCategoryCount; ++other) {
        if (other != category && names[size_t(other)].contains(name)) {
            check.warning = QStringLiteral("「%1」は%2にもあります。")
                                .arg(name, FoodCatalog::categoryNames()[size_t(other)]);
            break;
        }
    }
    return check;
}

CatalogTarget catalogTarget(const QString &dirInUse, const QString &installedDir,
                            const QString &userDir)
{
    const auto same = [](const QString &a, const QString &b) {
        const QString ca = QFileInfo(a).canonicalFilePath();
        return !ca.isEmpty() ? ca == QFileInfo(b).canonicalFilePath()
                             : QDir::cleanPath(QDir(a).absolutePath())
                                   == QDir::cleanPath(QDir(b).absolutePath());
    };
    if (same(dirInUse, installedDir) || !QFileInfo(dirInUse).isWritable())
        return {userDir, !same(dirInUse, userDir)};
    return {dirInUse, false};
}

namespace {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A file to be written, with what it held before (nullopt: it did not exist).
struct Pending
{
    QString path;
    QByteArray bytes;
    std::optional<QByteArray> before;
};

// Writes pending[index] and, from inside its writer, the files after it,
// through the program's one checked atomic write. So every file's bytes are
// on disk in its new file before any file is replaced; the renames follow,
// the last file first. Returns the first failure.
FileStatus writeNested(const QList<Pending> &pending, qsizetype index, Destination destination)
{
    if (index == pending.size())
        return {};
    const QByteArray &bytes = pending[index].bytes;
    FileStatus inner;
    const FileStatus status = writeFileAtomically(
        pending[index].path,
        [&](QIODevice &device) {
            if (device.write(bytes) != bytes.size())
                return false;
            inner = writeNested(pending, index + 1, destination);
            return inner.ok();
        },
        OwnerChange::Refuse, destination);
    return inner.ok() ? status : inner;
}

// Puts back the files a failed save replaced: a sync or a rename can fail
// after the files renamed before it.
void putBack(const QList<Pending> &pending, Destination destination)
{
    for (const Pending &file : pending) {
        if (!file.before) {
            QFile::remove(file.path);
            continue;
        }
        if (readAll(file.path) != file.before) {
            writeFileAtomically(
                file.path,
                [&file](QIODevice &device) { return device.write(*file.before) == file.before->size(); },
                OwnerChange::Refuse, destination);
        }
    }
}

} // namespace

std::optional<CatalogSaveError>
saveCatalog(const QString &sourceDir, const CatalogTarget &target,
            const std::array<std::optional<QByteArray>, FoodCatalog::kCategoryCount> &changed)
{
    const QDir source(sourceDir);
    const QDir folder(target.dir);
    // Everything is read before anything is written. The staples file
    // comes first, so it is replaced last: its presence makes a folder the
    // catalog in use.
    QList<Pending> pending;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        const QString name = FoodCatalog::fileNames()[size_t(category)];
        std::optional<QByteArray> bytes = changed[size_t(category)];
        if (!bytes && target.copyAll) {
            bytes = readAll(source.filePath(name));
            if (!bytes)
                return CatalogSaveError{source.filePath(name)};
        }
        if (!bytes)
            continue;
        const QString path = folder.filePath(name);
        std::optional<QByteArray> before;
        if (QFileInfo::exists(path)) {
            before = readAll(path);
            if (!before)
                return CatalogSaveError{path};
        }
        pending.append({path, *bytes, before});
    }
    // Only the user's folder is made; a folder in use that disappeared is
    // not made again with part of a catalog in it.
    if (target.copyAll ? !QDir().mkpath(target.dir) : !QFileInfo(target.dir).isDir())
        return CatalogSaveError{target.dir};
    // The copy of the installed catalog is the program's own: nothing put
    // in the user's folder by someone else is written through.
    const Destination destination = target.copyAll ? Destination::ProgramOwn : Destination::UserChosen;
    const FileStatus status = writeNested(pending, 0, destination);
    if (status.ok())
        return std::nullopt;
    putBack(pending, destination);
    return CatalogSaveError{status.path};
}

QString catalogSaveFailedMessage(const CatalogSaveError &error)
{
    return QStringLiteral("食品の一覧を %1 に保存できませんでした。ファイルは変更していません。")
        .arg(QDir::toNativeSeparators(error.path));
}
