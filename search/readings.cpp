/*
 * Turns text into hiragana readings with the places where words start, and typed romaji into kana.
 * read cuts the text at the words of a fixed food list and gives the pieces between them to
 * analyse, which asks MeCab and uses readUnknown for words without a reading; when this fails,
 * readAsWritten supplies the normalised text as one word. The parses of a ReadingMaker share one
 * tagger, and each parse invalidates the nodes of the one before. Two threads must therefore not
 * read with the same maker at once, although the methods are const.
 */
#include "readings.h"

#include "foodsearch.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <mecab.h>

#include <algorithm>

namespace {

// Longer text is no food name; MeCab's lattice would grow with it.
constexpr qsizetype kMaxAnalysedLength = 256;
// The IPA dictionary's features: the reading is the eighth.
constexpr qsizetype kReadingField = 7;

bool isKanji(QChar c)
{
    // Looks at one UTF-16 unit, so kanji stored as surrogate pairs give false. The repeat mark 々
    // counts because it takes its sound from the kanji before it.
    const char16_t unit = c.unicode();
    return (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0x3400 && unit <= 0x4DBF)
           || (unit >= 0xF900 && unit <= 0xFAFF) || unit == u'々';
}

bool analysable(QStringView text)
{
    // The limit counts UTF-16 units. A lone surrogate has no UTF-8 form, so text holding one could
    // not reach MeCab unchanged and byte offsets would not fit it.
    return !text.isEmpty() && text.size() <= kMaxAnalysedLength && text.isValidUtf16()
           && std::none_of(text.begin(), text.end(), [](QChar c) {
                  return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
              });
}

// The dictionary's reading of a node, or an empty string when it has none.
QString nodeReading(const mecab_node_t *node)
{
    if (node->stat != MECAB_NOR_NODE || !node->feature)
        return QString();
    const QByteArrayView feature(node->feature);
    qsizetype start = 0;
    for (qsizetype field = 0; field < kReadingField; ++field) {
        // A missing comma gives -1, which the + 1 turns into 0, while a comma that is found gives
        // at least 1. So 0 means that the feature has too few fields.
        start = feature.indexOf(',', start) + 1;
        if (start == 0)
            return QString();
    }
    // The reading may be the last field, with no comma after it.
    qsizetype end = feature.indexOf(',', start);
    if (end < 0)
        end = feature.size();
    const QByteArrayView reading = feature.sliced(start, end - start);
    return reading == "*" ? QString() : QString::fromUtf8(reading);
}

} // namespace

bool containsKanji(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isKanji);
}

void ReadingMaker::TaggerDeleter::operator()(mecab_t *tagger) const
{
    mecab_destroy(tagger);
}

ReadingMaker::ReadingMaker(const QString &dictionaryDir)
{
    const QByteArray arguments =
        dictionaryDir.isEmpty() ? QByteArray() : "-d " + dictionaryDir.toLocal8Bit();
    // mecab_new2 returns null when it cannot open a dictionary. The maker can still be used: read
    // then gives the text as written.
    m_tagger.reset(mecab_new2(arguments.constData()));
}

ReadingMaker::~ReadingMaker() = default;

const ReadingMaker &ReadingMaker::shared()
{
    // Made on the first call, so the variable is read once and a later change to it has no effect.
    static const ReadingMaker maker(qEnvironmentVariable("POMARI_MECAB_DICDIR"));
    return maker;
}

// Reads each kanji on its own, since the word as a whole has no reading, and keeps the other
// characters. A kanji without a reading stays as it is.
QString ReadingMaker::readUnknown(const QString &surface) const
{
    if (!containsKanji(surface))
        return surface;
    QString reading;
    for (const QChar c : surface) {
        if (!isKanji(c)) {
            reading += c;
            continue;
        }
        const QByteArray bytes = QString(c).toUtf8();
        const mecab_node_t *node = mecab_sparse_tonode2(m_tagger.get(), bytes.constData(),
                                                        size_t(bytes.size()));
        QString part;
        for (; node; node = node->next) {
            if (node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE)
                part += nodeReading(node);
        }
        reading += part.isEmpty() ? QString(c) : part;
    }
    return reading;
}

namespace {

// Food words the IPA dictionary lacks or reads another way than a menu does
// (唐揚げ as とうあげ, 丼 as どんぶり, 麻婆 as あさばば).
const QList<std::pair<QString, QString>> &foodWords()
{
    static const QList<std::pair<QString, QString>> words = [] {
        // read looks for these words in NFKC text and appends their readings as they stand. A word
        // must therefore be in NFKC form, with katakana kept as in ピリ辛, and its reading in
        // hiragana. Normalising must not change a word's length either, because read adds that
        // length to its name offset.
        const std::pair<const char16_t *, const char16_t *> list[] = {
            {u"唐揚げ", u"からあげ"},       {u"鶏", u"とり"},
            {u"丼", u"どん"},               {u"牛丼", u"ぎゅうどん"},
            {u"麻婆", u"まーぼー"},         {u"担々麺", u"たんたんめん"},
            {u"青椒肉絲", u"ちんじゃおろーすー"}, {u"酸辣湯", u"さんらーたん"},
            {u"油淋鶏", u"ゆーりんちー"},   {u"回鍋肉", u"ほいこーろー"},
            {u"棒棒鶏", u"ばんばんじー"},   {u"八宝菜", u"はっぽうさい"},
            {u"温野菜", u"おんやさい"},     {u"白身魚", u"しろみざかな"},
            {u"金目鯛", u"きんめだい"},     {u"西京焼き", u"さいきょうやき"},
            {u"浅漬け", u"あさづけ"},       {u"半身", u"はんみ"},
            {u"高野豆腐", u"こうやどうふ"}, {u"野沢菜", u"のざわな"},
            {u"太巻き", u"ふとまき"},       {u"ピリ辛", u"ぴりから"},
            {u"麩", u"ふ"},                 {u"油漬", u"あぶらづけ"}};
        QList<std::pair<QString, QString>> built;
        for (const auto &[word, reading] : list)
            built.append({QString::fromUtf16(word), QString::fromUtf16(reading)});
        // Longest first, so that 棒棒鶏 wins over 鶏.
        std::stable_sort(built.begin(), built.end(), [](const auto &a, const auto &b) {
            return a.first.size() > b.first.size();
        });
        return built;
    }();
    return words;
}

// Appends part's reading to reading, part being nameLength characters of
// the normalised name starting at nameOffset.
void appendReading(Reading &reading, const Reading &part, qsizetype nameOffset)
{
    // The starts are shifted by the length of the text so far, so the text must be appended last:
    // after とり, a start of 0 becomes 2.
    for (const qsizetype start : part.wordStarts)
        reading.wordStarts.append(reading.text.size() + start);
    for (const qsizetype start : part.nameWordStarts)
        reading.nameWordStarts.append(nameOffset + start);
    reading.text += part.text;
}

} // namespace

// For 鶏の唐揚げ, the list gives とり, MeCab reads の, and the list gives からあげ. The result is とりのからあげ,
// with words starting at 0, 2 and 3 in the reading and at 0, 1 and 2 in the name.
Reading ReadingMaker::read(QStringView text) const
{
    // MeCab reads katakana and full-width forms best; the result is compared
    // in the normalised form.
    const QString composed = text.toString().normalized(QString::NormalizationForm_KC);
    if (!m_tagger || !analysable(composed))
        return readAsWritten(composed);
    // The food words are read from the list, the text between them by MeCab.
    Reading result;
    // pending is where the text not yet read begins, and nameOffset is the normalised length of
    // what has been read. flush must run before a list word is appended, or the reading would be
    // out of order.
    qsizetype nameOffset = 0;
    qsizetype pending = 0;
    const auto flush = [&](qsizetype end) {
        if (end == pending)
            return;
        const QString piece = composed.sliced(pending, end - pending);
        appendReading(result, analyse(piece), nameOffset);
        nameOffset += normaliseForSearch(piece).size();
    };
    static const QString firstCharacters = [] {
        QString first;
        for (const auto &word : foodWords())
            first += word.first.front();
        return first;
    }();
    for (qsizetype at = 0; at < composed.size();) {
        if (!firstCharacters.contains(composed[at])) {
            ++at;
            continue;
        }
        const auto word = std::find_if(foodWords().begin(), foodWords().end(), [&](const auto &w) {
            return QStringView(composed).sliced(at).startsWith(w.first);
        });
        if (word == foodWords().end()) {
            ++at;
            continue;
        }
        flush(at);
        appendReading(result, {word->second, {0}, {0}}, nameOffset);
        nameOffset += word->first.size();
        at += word->first.size();
        pending = at;
    }
    flush(composed.size());
    // Normalising piece by piece can give another length than normalising the whole. The name
    // offsets would then point at the wrong characters, so the text is taken as written.
    if (result.text.isEmpty() || nameOffset != normaliseForSearch(composed).size())
        return readAsWritten(composed);
    return result;
}

// Works without a tagger, and kanji stay kanji. Empty text gets no word starts, so a name without
// a serving note gains none from it.
Reading ReadingMaker::readAsWritten(const QString &text)
{
    Reading plain;
    plain.text = normaliseForSearch(text);
    if (!plain.text.isEmpty()) {
        plain.wordStarts = {0};
        plain.nameWordStarts = {0};
    }
    return plain;
}

// Relies on read having checked that there is a tagger and that the text is analysable.
Reading ReadingMaker::analyse(const QString &composed) const
{
    const QByteArray bytes = composed.toUtf8();
    const mecab_node_t *node =
        mecab_sparse_tonode2(m_tagger.get(), bytes.constData(), size_t(bytes.size()));
    if (!node)
        return readAsWritten(composed);
    // The tagger's nodes point into bytes and are valid until its next parse,
    // so they are read into words first.
    struct Word
    {
        qsizetype byteOffset;
        QString surface;
        QString reading;
    };
    QList<Word> words;
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        // The surface points into bytes and has no terminator, so its length is needed, and its
        // distance from the start of bytes is the word's offset.
        words.append({qsizetype(node->surface - bytes.constData()),
                      QString::fromUtf8(node->surface, int(node->length)), nodeReading(node)});
    }
    // Offsets into the name hold only where normalising kept its length.
    const bool sameLength = composed.size() == normaliseForSearch(composed).size();
    Reading result;
    for (Word &word : words) {
        if (word.reading.isEmpty())
            word.reading = readUnknown(word.surface);
        // The dictionary gives katakana such as トウフ, which has to become hiragana to match a
        // normalised query.
        const QString part = normaliseForSearch(word.reading);
        if (part.isEmpty())
            continue;
        result.wordStarts.append(result.text.size());
        result.text += part;
        // Decoding the bytes before the word turns a byte offset into a character offset: in とうふ汁,
        // 汁 starts at byte 9, which is character 3.
        if (sameLength)
            result.nameWordStarts.append(
                QString::fromUtf8(bytes.constData(), word.byteOffset).size());
    }
    if (result.text.isEmpty())
        return readAsWritten(composed);
    // Where the lengths differ, only the start of the name is certain, so 0 is the one word start
    // kept.
    if (!sameLength || result.nameWordStarts.isEmpty())
        result.nameWordStarts = {0};
    return result;
}

namespace {

// Romaji as an input method takes it, longest spelling first when matched.
const QHash<QString, QString> &romajiTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        const auto add = [&built](const char *latin, const char16_t *kana) {
            built.insert(QString::fromLatin1(latin), QString::fromUtf16(kana));
        };
        // Rows of five vowels a i u e o.
        const auto row = [&](const char *consonant, std::initializer_list<const char16_t *> kana) {
            const char *const vowels[] = {"a", "i", "u", "e", "o"};
            int i = 0;
            for (const char16_t *k : kana) {
                // An empty string gives its vowel no spelling; i still moves on, so the kana after
                // it keep their own vowels.
                if (*k)
                    add((QByteArray(consonant) + vowels[i]).constData(), k);
                ++i;
            }
        };
        row("", {u"あ", u"い", u"う", u"え", u"お"});
        row("k", {u"か", u"き", u"く", u"け", u"こ"});
        row("c", {u"か", u"し", u"く", u"せ", u"こ"});
        row("q", {u"くぁ", u"くぃ", u"く", u"くぇ", u"くぉ"});
        row("s", {u"さ", u"し", u"す", u"せ", u"そ"});
        row("t", {u"た", u"ち", u"つ", u"て", u"と"});
        row("n", {u"な", u"に", u"ぬ", u"ね", u"の"});
        row("h", {u"は", u"ひ", u"ふ", u"へ", u"ほ"});
        row("f", {u"ふぁ", u"ふぃ", u"ふ", u"ふぇ", u"ふぉ"});
        row("m", {u"ま", u"み", u"む", u"め", u"も"});
        row("y", {u"や", u"い", u"ゆ", u"いぇ", u"よ"});
        row("r", {u"ら", u"り", u"る", u"れ", u"ろ"});
        // l and x spell the small kana, so la is ぁ and not ら.
        row("l", {u"ぁ", u"ぃ", u"ぅ", u"ぇ", u"ぉ"});
        row("x", {u"ぁ", u"ぃ", u"ぅ", u"ぇ", u"ぉ"});
        row("w", {u"わ", u"うぃ", u"う", u"うぇ", u"を"});
        row("g", {u"が", u"ぎ", u"ぐ", u"げ", u"ご"});
        row("z", {u"ざ", u"じ", u"ず", u"ぜ", u"ぞ"});
        row("j", {u"じゃ", u"じ", u"じゅ", u"じぇ", u"じょ"});
        row("d", {u"だ", u"ぢ", u"づ", u"で", u"ど"});
        row("b", {u"ば", u"び", u"ぶ", u"べ", u"ぼ"});
        row("p", {u"ぱ", u"ぴ", u"ぷ", u"ぺ", u"ぽ"});
        row("v", {u"ゔぁ", u"ゔぃ", u"ゔ", u"ゔぇ", u"ゔぉ"});
        row("sh", {u"しゃ", u"し", u"しゅ", u"しぇ", u"しょ"});
        row("ch", {u"ちゃ", u"ち", u"ちゅ", u"ちぇ", u"ちょ"});
        row("ts", {u"つぁ", u"つぃ", u"つ", u"つぇ", u"つぉ"});
        row("th", {u"てゃ", u"てぃ", u"てゅ", u"てぇ", u"てょ"});
        row("dh", {u"でゃ", u"でぃ", u"でゅ", u"でぇ", u"でょ"});
        row("ly", {u"ゃ", u"ぃ", u"ゅ", u"ぇ", u"ょ"});
        row("xy", {u"ゃ", u"ぃ", u"ゅ", u"ぇ", u"ょ"});
        row("jy", {u"じゃ", u"じぃ", u"じゅ", u"じぇ", u"じょ"});
        // The contracted sounds: ki + ya and so on.
        const std::pair<const char *, const char16_t *> contracted[] = {
            {"ky", u"き"}, {"sy", u"し"}, {"ty", u"ち"}, {"cy", u"ち"}, {"ny", u"に"},
            {"hy", u"ひ"}, {"my", u"み"}, {"ry", u"り"}, {"gy", u"ぎ"}, {"zy", u"じ"},
            {"dy", u"ぢ"}, {"by", u"び"}, {"py", u"ぴ"}, {"fy", u"ふ"}, {"vy", u"ゔ"}};
        for (const auto &[latin, first] : contracted) {
            const QString base = QString::fromUtf16(first);
            // The small kana follows the first one: kya is き and ゃ.
            built.insert(QString::fromLatin1(latin) + u'a', base + u'ゃ');
            built.insert(QString::fromLatin1(latin) + u'i', base + u'ぃ');
            built.insert(QString::fromLatin1(latin) + u'u', base + u'ゅ');
            built.insert(QString::fromLatin1(latin) + u'e', base + u'ぇ');
            built.insert(QString::fromLatin1(latin) + u'o', base + u'ょ');
        }
        add("ltu", u"っ");
        add("xtu", u"っ");
        add("ltsu", u"っ");
        add("xtsu", u"っ");
        add("lwa", u"ゎ");
        add("xwa", u"ゎ");
        // romajiToKana leaves nn and n' to the table, which takes both characters as one ん: hon'ya
        // is ほんや.
        add("nn", u"ん");
        add("n'", u"ん");
        add("-", u"ー");
        return built;
    }();
    return table;
}

bool isVowel(QChar c)
{
    return QStringView(u"aiueo").contains(c);
}

bool isLatinLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// Whether any spelling in the table starts with text, so that more letters
// could still make kana of it.
bool startsSomeSpelling(QStringView text)
{
    // Goes through the whole table, but at most once for a text, since romajiToKana ends on either
    // answer.
    const QHash<QString, QString> &table = romajiTable();
    return std::any_of(table.keyBegin(), table.keyEnd(),
                       [text](const QString &latin) { return latin.startsWith(text); });
}

} // namespace

// Gives an empty string for text that is not romaji, including any with a space, a digit or kana
// in it; find then adds no kana form. matcha becomes ま, っ for the t before c, and ちゃ.
QString romajiToKana(QStringView text)
{
    const QString latin = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    if (latin.isEmpty()
        || !std::all_of(latin.begin(), latin.end(),
                        [](QChar c) { return isLatinLetter(c) || c == u'-' || c == u'\''; }))
        return QString();
    const QHash<QString, QString> &table = romajiTable();
    // The length of ltsu and xtsu. A longer spelling added to the table would not be found unless
    // this grows too.
    constexpr qsizetype kLongestSpelling = 4;
    QString kana;
    qsizetype at = 0;
    while (at < latin.size()) {
        const QChar c = latin[at];
        const bool hasNext = at + 1 < latin.size();
        const QChar next = hasNext ? latin[at + 1] : QChar();
        // A doubled consonant is a small tsu: natto, matcha.
        if (hasNext && isLatinLetter(c) && !isVowel(c) && c != u'n'
            && (next == c || (c == u't' && next == u'c'))) {
            // Only the first consonant is used up; the second still has to start the next
            // syllable, as in natto, なっと.
            kana += u'っ';
            ++at;
            continue;
        }
        // n is ん before a consonant other than y, and at the end; m is ん
        // before b and p as Hepburn writes it (tempura, sembei).
        if ((c == u'n'
             && (!hasNext || (!isVowel(next) && next != u'y' && next != u'n' && next != u'\'')))
            || (c == u'm' && hasNext && QStringView(u"bp").contains(next))) {
            kana += u'ん';
            ++at;
            continue;
        }
        bool matched = false;
        for (qsizetype length = std::min(kLongestSpelling, latin.size() - at); length > 0;
             --length) {
            const auto found = table.constFind(latin.mid(at, length));
            if (found != table.constEnd()) {
                kana += *found;
                at += length;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // Letters still being typed at the end ("gy", "ts") are left out.
        if (startsSomeSpelling(QStringView(latin).sliced(at)))
            break;
        // milk ends here: no spelling starts with lk, so the text is not romaji and the み already
        // made is dropped too.
        return QString();
    }
    // gyuuny gives ぎゅう, as ny may still become a syllable; k alone gives an empty string.
    return kana;
}

// Expects hiragana. ぎゅうにゅう becomes ぎゅにゅ and らーめん becomes らめん, while おおもり stays, as only う and ー
// are dropped. Readings and romaji queries must both go through here to stay comparable.
QString withoutLongVowels(QStringView kana)
{
    // Kana whose vowel is o or u, after which う lengthens the sound.
    static const QString oOrU = QStringLiteral(
        "うくすつぬふむゆるぐずづぶぷゅゔおこそとのほもよろごぞどぼぽょぉ");
    QString result;
    result.reserve(kana.size());
    for (const QChar c : kana) {
        if (c == u'ー')
            continue;
        // The test looks at the last character kept, so in ゆうう both う go. An う at the very start
        // is kept.
        if (c == u'う' && !result.isEmpty() && oOrU.contains(result.back()))
            continue;
        result += c;
    }
    return result;
}
