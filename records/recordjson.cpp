/*
 * Turns a whole meal log into JSON text and back, so that each string returns with the same UTF-16
 * units it had. Writing goes straight from the tables to a byte array, with one routine doing the
 * quoting. Reading first checks the bytes for malformed UTF-8, then decodes them and runs a
 * recursive descent reader, whose position and first error text are shared by its steps and joined
 * into one message on failure. A single day travels as a log that holds just that day's key.
 */
#include "recordjson.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

void appendEscape(QByteArray &out, char16_t unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
    out.append(buffer);
}

void appendJsonString(QByteArray &out, QStringView text)
{
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A proper surrogate pair is converted as one character, since neither half has a UTF-8
        // form of its own. The length test comes first, so a high surrogate at the very end falls
        // through and is escaped as a lone one.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append(text.sliced(i, 2).toUtf8());
            ++i;
        } else if (QChar::isSurrogate(unit) || unit < 0x20) {
            appendEscape(out, unit);
        } else if (unit == u'"' || unit == u'\\') {
            out.append('\\').append(char(unit));
        } else if (unit < 0x80) {
            out.append(char(unit));
        } else {
            out.append(text.sliced(i, 1).toUtf8());
        }
    }
    out.append('"');
}

// A text as JSON writes it, for messages: control characters and lone
// surrogates are shown as escapes, never printed raw.
QString quoted(QStringView text)
{
    QByteArray out;
    appendJsonString(out, text);
    // Decoding loses nothing here: lone surrogates are already plain ASCII escapes, so the bytes
    // are well-formed UTF-8.
    return QString::fromUtf8(out);
}

// Where the first byte that is not part of well-formed UTF-8 is, or -1.
// Overlong forms, encoded surrogates and values above U+10FFFF are not.
qsizetype malformedUtf8At(const QByteArray &bytes)
{
    // Past the end this yields 0, which is no continuation byte, so a sequence cut off by the end
    // of the input fails the range tests without a length check of its own.
    const auto byte = [&bytes](qsizetype i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    const auto continuation = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned lead = byte(i);
        qsizetype length = 0;
        // Narrowed for four lead bytes: E0 80 and F0 80 would begin overlong forms, ED A0 a
        // surrogate, and F4 90 a value above U+10FFFF.
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Reached by stray continuation bytes (80 to BF), by C0 and C1, which could only begin
            // overlong forms, and by F5 to FF.
            return i;
        }
        if (byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (qsizetype k = 2; k < length; ++k) {
            if (!continuation(byte(i + k)))
                return i;
        }
        i += length;
    }
    return -1;
}

// A small strict JSON reader: QJsonDocument turns escaped lone surrogates
// into U+FFFD, which would lose exactly the texts the export protects.
class JsonReader
{
public:
    // Expects well-formed UTF-8, which mealLogFromJson checks beforehand. A reader parses its text
    // once, as the position is never set back to the start.
    explicit JsonReader(const QByteArray &json) : m_text(QString::fromUtf8(json)) {}

    // Accepts the meals in any order but wants each exactly once. The log is built locally and
    // returned only when the whole text has passed, so a failure never hands out a half-filled
    // one.
    std::optional<MealLog> readLog(QString &error)
    {
        MealLog log;
        PerMeal<bool> seen;
        if (!expect(u'{'))
            return failed(error);
        if (!peekIs(u'}')) {
            do {
                QString name;
                if (!readString(name) || !expect(u':'))
                    return failed(error);
                const auto meal = std::find_if(kMeals.begin(), kMeals.end(), [&name](Meal m) {
                    return name == mealJsonName(m);
                });
                // Tested before the table is read, so that a second table of the same name cannot
                // add to one that is already filled.
                if (meal == kMeals.end() || seen[*meal]) {
                    m_error = meal == kMeals.end()
                                  ? QStringLiteral("unknown member %1").arg(quoted(name))
                                  : QStringLiteral("member %1 given twice").arg(quoted(name));
                    return failed(error);
                }
                seen[*meal] = true;
                if (!readTable(log.table(*meal)))
                    return failed(error);
            } while (accept(u','));
        }
        if (!expect(u'}'))
            return failed(error);
        skipSpace();
        if (m_pos != m_text.size()) {
            m_error = QStringLiteral("text after the end of the log");
            return failed(error);
        }
        // An empty object gets this far as well and fails on the first meal in kMeals.
        for (const Meal meal : kMeals) {
            if (!seen[meal]) {
                m_error = QStringLiteral("member \"%1\" is missing").arg(mealJsonName(meal));
                return failed(error);
            }
        }
        return log;
    }

private:
    // Positions count UTF-16 units of the decoded text from 0, not bytes. The step that failed
    // must have set m_error and left m_pos where the message should point.
    std::nullopt_t failed(QString &error)
    {
        error = QStringLiteral("JSON error at character %1: %2").arg(m_pos).arg(m_error);
        return std::nullopt;
    }

    // These four are the only characters JSON counts as white space; a wider test such as
    // QChar::isSpace would let others through.
    void skipSpace()
    {
        while (m_pos < m_text.size()
               && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\n'
                   || m_text[m_pos] == u'\r'))
            ++m_pos;
    }
    bool peekIs(char16_t c)
    {
        skipSpace();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    bool accept(char16_t c)
    {
        if (!peekIs(c))
            return false;
        ++m_pos;
        return true;
    }
    // White space is skipped even when the character does not match, so the reported position is
    // that of the unexpected character itself.
    bool expect(char16_t c)
    {
        if (accept(c))
            return true;
        m_error = QStringLiteral("expected '%1'").arg(QChar(c));
        return false;
    }

    // Keys may come in any order: they are gathered, sorted once and then
    // checked for repeats, so that n keys take O(n log n) in any order.
    bool readTable(MealTable &table)
    {
        if (!expect(u'{'))
            return false;
        std::vector<MealTable::Entry> entries;
        std::vector<qsizetype> ends; // where each entry's text ends, for the message
        if (!accept(u'}')) {
            // After a comma another key must follow, so a trailing comma as in {"a": [],} is an
            // error.
            do {
                QString key;
                if (!readString(key) || !expect(u':'))
                    return false;
                ItemList items;
                if (!readItems(items))
                    return false;
                entries.push_back({std::move(key), std::move(items)});
                ends.push_back(m_pos);
            } while (accept(u','));
            if (!expect(u'}'))
                return false;
        }
        // Sorts indices instead of entries, so that each index still tells when its entry was read
        // and finds its place in ends.
        std::vector<size_t> order(entries.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Stable, so that equal keys stay in the order they were read.
        std::stable_sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
            return compareMealKeys(entries[a].key, entries[b].key) < 0;
        });
        // Of all repeats, the one read first is reported, as a reader that
        // stopped there would.
        size_t repeat = entries.size();
        for (size_t i = 1; i < order.size(); ++i) {
            // Equal keys are neighbours now, the later read one second. For keys read as B, A, B,
            // A the order is 1, 3, 0, 2: the pairs yield 3 and 2, and the smaller, the third entry
            // read, is reported.
            if (compareMealKeys(entries[order[i - 1]].key, entries[order[i]].key) == 0)
                repeat = std::min(repeat, order[i]);
        }
        if (repeat < entries.size()) {
            // By now the position is past the whole table; it goes back to the end of the repeated
            // entry so that the message points there.
            m_pos = ends[repeat];
            m_error = QStringLiteral("date key %1 given twice").arg(quoted(entries[repeat].key));
            return false;
        }
        // In ascending order each entry goes to the end of the table.
        for (const size_t index : order)
            table.AddMealList(entries[index].key, entries[index].items);
        return true;
    }

    bool readItems(ItemList &items)
    {
        if (!expect(u'['))
            return false;
        // The empty list is taken here because the loop below needs at least one string.
        if (accept(u']'))
            return true;
        do {
            QString item;
            if (!readString(item))
                return false;
            items.append(item);
        } while (accept(u','));
        return expect(u']');
    }

    // Takes exactly four hex digits and moves past them; with fewer than four characters left it
    // fails without moving.
    bool readHex4(char16_t &unit)
    {
        if (m_pos + 4 > m_text.size())
            return false;
        bool ok = false;
        unit = char16_t(m_text.sliced(m_pos, 4).toUShort(&ok, 16));
        // The number conversion alone is too lenient, as it also takes forms like 0x1f. A
        // character outside Latin-1 becomes 0 here and fails too.
        for (qsizetype i = 0; i < 4; ++i) {
            if (!isxdigit(static_cast<unsigned char>(m_text[m_pos + i].toLatin1())))
                ok = false;
        }
        m_pos += 4;
        return ok;
    }

    // Fills out with the unescaped text; after a failure it may hold the part read so far.
    bool readString(QString &out)
    {
        if (!expect(u'"'))
            return false;
        out.clear();
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos++].unicode();
            if (c == u'"')
                return true;
            if (c < 0x20) {
                m_error = QStringLiteral("control character in a string");
                return false;
            }
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            // A backslash as the very last character leaves nothing to escape and counts as an
            // unterminated string.
            if (m_pos >= m_text.size())
                break;
            const char16_t e = m_text[m_pos++].unicode();
            switch (e) {
            case u'"': case u'\\': case u'/': out.append(QChar(e)); break;
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'n': out.append(u'\n'); break;
            case u'r': out.append(u'\r'); break;
            case u't': out.append(u'\t'); break;
            case u'u': {
                char16_t unit;
                if (!readHex4(unit)) {
                    m_error = QStringLiteral("bad \\u escape");
                    return false;
                }
                out.append(QChar(unit));
                break;
            }
            default:
                m_error = QStringLiteral("bad escape");
                return false;
            }
        }
        m_error = QStringLiteral("unterminated string");
        return false;
    }

    QString m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

QByteArray mealLogToJson(const MealLog &log)
{
    QByteArray out("{");
    for (const Meal meal : kMeals) {
        out.append(meal != kMeals.front() ? ",\n  \"" : "\n  \"")
            .append(mealJsonName(meal).data())
            .append("\": {");
        // Still true after the loop if the table had no entries, which then closes on the same
        // line as {}.
        bool firstEntry = true;
        for (const MealTable::EntryRef entry : log.table(meal)) {
            out.append(firstEntry ? "\n    " : ",\n    ");
            firstEntry = false;
            appendJsonString(out, entry.key);
            out.append(": [");
            for (qsizetype i = 0; i < entry.items.size(); ++i) {
                if (i)
                    out.append(", ");
                appendJsonString(out, entry.items[i]);
            }
            out.append(']');
        }
        out.append(firstEntry ? "}" : "\n  }");
    }
    out.append("\n}\n");
    return out;
}

// Sets error only on failure; on success it keeps whatever it held.
std::optional<MealLog> mealLogFromJson(const QByteArray &json, QString &error)
{
    // Decoding would turn malformed bytes into U+FFFD and lose them unseen.
    if (const qsizetype at = malformedUtf8At(json); at >= 0) {
        error = QStringLiteral("JSON error at byte %1: malformed UTF-8").arg(at);
        return std::nullopt;
    }
    return JsonReader(json).readLog(error);
}

QByteArray dayToJson(const QString &key, const DayEntries &day)
{
    MealLog log;
    log.setDay(key, day);
    return mealLogToJson(log);
}

// Succeeds only if all entries in the three tables share one key. A log without any entry gives an
// empty day, not a failure; the parser's message is dropped.
std::optional<DayEntries> dayFromJson(const QByteArray &json)
{
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(json, error);
    if (!log)
        return std::nullopt;
    std::optional<QString> key;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log->table(meal)) {
            // Comparing with the key before is enough: the first different one ends the loop, so
            // all keys up to here are equal.
            if (key && compareMealKeys(*key, entry.key) != 0)
                return std::nullopt;
            key = entry.key.toString();
        }
    }
    return key ? log->day(*key) : DayEntries();
}
