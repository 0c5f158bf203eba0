/*
 * Reads the food catalog into a list once, in the constructor, and answers searches and
 * suggestions with indices into that list. Names, readings and queries pass through
 * normaliseForSearch, so a plain substring search can compare them. Eaten counts are vectors with
 * one slot per food, filled from the meal log by the count methods and handed back to find and
 * suggest for ranking, so they fit only the list they were made for. find uses the ReadingMaker
 * again, so it must outlive the search.
 */
#include "foodsearch.h"

#include <algorithm>

namespace {

// Katakana ァ (U+30A1) to ヶ (U+30F6) sit 0x60 above their hiragana.
constexpr char16_t kKatakanaFirst = u'\u30A1';
constexpr char16_t kKatakanaLast = u'\u30F6';
constexpr char16_t kKanaDistance = 0x60;

// Rank of a match, best first.
enum class Rank { Whole, Start, WordStart, Inside, None };

// How form (a normalised query) is found in text, whose first baseLength
// characters are the name before its serving note.
Rank rankIn(QStringView text, qsizetype baseLength, const QList<qsizetype> &wordStarts,
            QStringView form)
{
    // With baseLength 3 for ごはん（茶碗1杯）, the form ごはん is Whole and ごは is Start. An empty form is
    // found at 0 and gives Start on any name with a base.
    const qsizetype at = text.indexOf(form);
    if (at < 0)
        return Rank::None;
    if (at == 0)
        return form.size() == baseLength ? Rank::Whole : Rank::Start;
    // The first match may lie inside a word while a later one begins a word, so the word starts
    // are tried rather than at. A match at 0 has already returned.
    for (const qsizetype start : wordStarts) {
        if (start > 0 && text.sliced(start).startsWith(form))
            return Rank::WordStart;
    }
    return Rank::Inside;
}

// A bit for each character of text, as a quick test that text may hold
// another: characters(text) must cover characters(part).
quint64 characterBits(QStringView text)
{
    quint64 bits = 0;
    // Code units 64 apart share a bit, such as ! (33) and a (97). A missing bit therefore proves
    // that the text lacks a character, while covered bits only mean that it may hold the part.
    for (const QChar c : text)
        bits |= quint64(1) << (c.unicode() % 64);
    return bits;
}

// Where a serving note in brackets at the end of name starts, such as
// （茶碗1杯） in ごはん（茶碗1杯）; name's length when it has none.
qsizetype servingNoteStart(QStringView name)
{
    if (!name.endsWith(u'）') && !name.endsWith(u')'))
        return name.size();
    // Of several brackets the last opening one counts, in either width. One at position 0 is not
    // taken as a note, which keeps the base from being empty.
    const qsizetype open = std::max(name.lastIndexOf(u'（'), name.lastIndexOf(u'('));
    return open > 0 ? open : name.size();
}

QString dateKey(QDate date)
{
    // Padding makes text order the same as date order: 5 March 2024 gives 20240305.
    return QString::number(date.year()).rightJustified(4, u'0')
           + QString::number(date.month()).rightJustified(2, u'0')
           + QString::number(date.day()).rightJustified(2, u'0');
}

} // namespace

QString normaliseForSearch(QStringView text)
{
    // NFKC comes first because it turns half-width katakana into the range the loop tests: ｶ
    // becomes カ (U+30AB), then か (U+304B). The mark ー (U+30FC) lies outside that range and stays.
    // The length can change, so offsets into text do not hold in the result.
    QString result = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar &c : result) {
        const char16_t unit = c.unicode();
        if (unit >= kKatakanaFirst && unit <= kKatakanaLast)
            c = QChar(char16_t(unit - kKanaDistance));
    }
    return result;
}

bool matchesFood(QStringView normalisedQuery, QStringView name)
{
    // Only name is normalised here; a query still in katakana would find nothing.
    return normaliseForSearch(name).contains(normalisedQuery);
}

Meal defaultQuickAddMeal(QDate shown, const QDateTime &now)
{
    if (shown != now.date())
        return Meal::Breakfast;
    const QTime time = now.time();
    // The limits belong to the later meal: 10:30 exactly is Lunch and 16:00 exactly is Dinner.
    if (time < QTime(10, 30))
        return Meal::Breakfast;
    if (time < QTime(16, 0))
        return Meal::Lunch;
    return Meal::Dinner;
}

DayEntries withFoodAdded(const DayEntries &day, Meal meal, const QString &name)
{
    DayEntries result = day;
    // A name already in the list is appended again, and addEaten then counts it twice.
    ItemList list = result[meal].value_or(ItemList());
    list.append(name);
    result[meal] = list;
    return result;
}

FoodSearch::FoodSearch(const FoodCatalog &catalog, const ReadingMaker &readings)
    : m_readings(&readings)
{
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        for (const QString &name : catalog.GetCategoryItems(category)) {
            // A skipped duplicate leaves no gap: the index stored below is the position that
            // push_back gives the item.
            if (m_index.contains(name))
                continue;
            const std::optional<Food> food = catalog.findFood(name);
            m_index.insert(name, qsizetype(m_items.size()));
            Item item;
            item.name = name;
            item.normalised = normaliseForSearch(name);
            item.category = category;
            item.calorieText = food ? food->calorieText : QString();
            item.calories = food ? food->calories : 0;
            item.salt = food ? food->nutrients.salt : std::nullopt;
            // The base and its note are read apart, so that the note's first
            // word starts a word of its own.
            const qsizetype noteStart = servingNoteStart(name);
            const QStringView base = QStringView(name).first(noteStart);
            item.reading = readings.read(base);
            // noteStart counts characters of the raw name, while the stored lengths count
            // characters of the normalised texts that rankIn searches. They are taken before the
            // note is appended.
            item.baseLength = normaliseForSearch(base).size();
            item.readingBaseLength = item.reading.text.size();
            item.readingWithoutLongVowels = withoutLongVowels(item.reading.text);
            item.withoutLongVowelsBaseLength = item.readingWithoutLongVowels.size();
            const Reading note = readings.read(QStringView(name).sliced(noteStart));
            // The note's offsets begin at 0, so they move up by the length of the base: by 3 for
            // ごはん（茶碗1杯）.
            for (const qsizetype start : note.wordStarts)
                item.reading.wordStarts.append(item.readingBaseLength + start);
            for (const qsizetype start : note.nameWordStarts)
                item.reading.nameWordStarts.append(item.baseLength + start);
            item.reading.text += note.text;
            item.readingWithoutLongVowels += withoutLongVowels(note.text);
            // find tests a form against name and reading with this one mask, so it has to cover
            // both.
            item.characters = characterBits(item.normalised) | characterBits(item.reading.text);
            item.withoutLongVowelsCharacters = characterBits(item.readingWithoutLongVowels);
            m_items.push_back(std::move(item));
        }
    }
}

qsizetype FoodSearch::indexOf(const QString &name) const
{
    // An exact name wins, so a catalog food whose own name looks like a portion is not reduced to
    // its base.
    const qsizetype index = m_index.value(name, -1);
    if (index >= 0)
        return index;
    const std::optional<Portion> portion = portionOf(name);
    return portion ? m_index.value(portion->base.toString(), -1) : -1;
}

void FoodSearch::addEaten(EatenCounts &counts, const MealTable::Items &items) const
{
    for (const QString &name : items) {
        // counts needs a slot for each item, as the index is not checked against its size. Names
        // that no list holds are passed over.
        const qsizetype index = indexOf(name);
        if (index >= 0)
            ++counts[size_t(index)];
    }
}

FoodSearch::EatenCounts FoodSearch::countEaten(const MealLog &log) const
{
    EatenCounts counts(m_items.size(), 0);
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log.table(meal))
            addEaten(counts, entry.items);
    }
    return counts;
}

FoodSearch::EatenCounts FoodSearch::countEatenRecently(const MealLog &log, QDate day) const
{
    EatenCounts counts(m_items.size(), 0);
    // The window includes day itself: for 31 March 2024 it runs from 20240102 to 20240331, which
    // is 90 days. Stopping at year 1 keeps negative years out of the key.
    const QString from = dateKey(std::max(day.addDays(1 - kRecentDays), QDate(1, 1, 1)));
    const QString to = dateKey(day);
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        for (auto it = table.lowerBound(from); it != table.end(); ++it) {
            const MealTable::EntryRef entry = *it;
            if (compareMealKeys(entry.key, to) > 0)
                break;
            addEaten(counts, entry.items);
        }
    }
    return counts;
}

QList<qsizetype> FoodSearch::find(QStringView query, const EatenCounts &eaten,
                                  qsizetype limit) const
{
    // The query as typed, as read when it holds kanji (ご飯 is ごはん), and as
    // kana when it is romaji.
    const QString wanted = normaliseForSearch(query);
    QStringList forms{wanted};
    if (containsKanji(wanted) && m_readings->isAvailable())
        forms.append(m_readings->read(query).text);
    const QString kana = romajiToKana(wanted);
    if (!kana.isEmpty())
        forms.append(kana);
    // For tofu the kana is とふ, which the reading とうふ does not hold. Without its long vowel that
    // reading is とふ too, and the match is Whole.
    const QString kanaWithoutLongVowels = withoutLongVowels(kana);
    QList<quint64> formCharacters;
    for (const QString &form : forms)
        formCharacters.append(characterBits(form));
    const quint64 withoutLongVowelsCharacters = characterBits(kanaWithoutLongVowels);

    struct Hit
    {
        Rank rank;
        int eaten;
        qsizetype baseLength;
        qsizetype index;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        Rank rank = Rank::None;
        for (qsizetype f = 0; f < forms.size(); ++f) {
            if ((item.characters & formCharacters[f]) != formCharacters[f])
                continue;
            const QString &form = forms[f];
            // Rank lists its values best first, so the smallest is the best match over the forms,
            // in name and reading alike.
            rank = std::min({rank,
                             rankIn(item.normalised, item.baseLength, item.reading.nameWordStarts,
                                    form),
                             rankIn(item.reading.text, item.readingBaseLength,
                                    item.reading.wordStarts, form)});
        }
        // Romaji written without long vowels: tofu, ramen.
        if (!kanaWithoutLongVowels.isEmpty()
            && (item.withoutLongVowelsCharacters & withoutLongVowelsCharacters)
                   == withoutLongVowelsCharacters)
            rank = std::min(rank, rankIn(item.readingWithoutLongVowels,
                                         item.withoutLongVowelsBaseLength, {},
                                         kanaWithoutLongVowels));
        // eaten may be shorter than the list, even empty; foods beyond its end count as never
        // eaten.
        if (rank != Rank::None)
            hits.push_back({rank, i < eaten.size() ? eaten[i] : 0, item.baseLength, qsizetype(i)});
    }
    // The index decides last, so no two hits are equal and partial_sort, which is not stable,
    // still gives a repeatable order.
    const auto better = [](const Hit &a, const Hit &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.eaten != b.eaten)
            return a.eaten > b.eaten;
        if (a.baseLength != b.baseLength)
            return a.baseLength < b.baseLength;
        return a.index < b.index;
    };
    // Only the hits to be returned are put in order. limit must not be negative, or last would lie
    // before begin.
    const auto last = hits.begin() + std::min<qsizetype>(limit, qsizetype(hits.size()));
    std::partial_sort(hits.begin(), last, hits.end(), better);
    QList<qsizetype> result;
    for (auto it = hits.begin(); it != last; ++it)
        result.append(it->index);
    return result;
}

QList<qsizetype> FoodSearch::suggest(const MealLog &log, Meal meal, QDate day,
                                     const EatenCounts &eaten, qsizetype limit) const
{
    // Counts of the 30 days before day at this meal; the table is sorted by
    // key, so the window is one contiguous run of entries.
    QHash<qsizetype, int> recent;
    const MealTable &table = log.table(meal);
    const QString from = dateKey(std::max(day.addDays(-30), QDate(1, 1, 1)));
    const QString to = dateKey(day);
    for (auto it = table.lowerBound(from); it != table.end(); ++it) {
        const MealTable::EntryRef entry = *it;
        // Unlike in countEatenRecently, day itself is left out: for 31 March 2024 the window is 1
        // to 30 March.
        if (compareMealKeys(entry.key, to) >= 0)
            break;
        for (const QString &name : entry.items) {
            const qsizetype index = indexOf(name);
            if (index >= 0)
                ++recent[index];
        }
    }
    std::vector<qsizetype> recentOrder(recent.keyBegin(), recent.keyEnd());
    // The hash gives its keys in no fixed order; breaking ties by index makes the result
    // repeatable.
    std::sort(recentOrder.begin(), recentOrder.end(), [&](qsizetype a, qsizetype b) {
        const int ca = recent.value(a), cb = recent.value(b);
        return ca != cb ? ca > cb : a < b;
    });
    QList<qsizetype> result;
    for (const qsizetype index : recentOrder) {
        if (result.size() >= limit)
            return result;
        result.append(index);
    }

    std::vector<qsizetype> overall;
    for (size_t i = 0; i < eaten.size() && i < m_items.size(); ++i) {
        // Foods already taken from the recent window are left out, so that none is offered twice.
        if (eaten[i] > 0 && !recent.contains(qsizetype(i)))
            overall.push_back(qsizetype(i));
    }
    const auto last =
        overall.begin() + std::min<qsizetype>(limit - result.size(), qsizetype(overall.size()));
    std::partial_sort(overall.begin(), last, overall.end(), [&](qsizetype a, qsizetype b) {
        return eaten[size_t(a)] != eaten[size_t(b)] ? eaten[size_t(a)] > eaten[size_t(b)]
                                                    : a < b;
    });
    for (auto it = overall.begin(); it != last; ++it)
        result.append(*it);
    return result;
}
