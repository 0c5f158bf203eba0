#include "recordjson.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The context of the reasons a JSON log is refused, which the command line
// prints in the locale's language.
struct RecordJson
{
    Q_DECLARE_TR_FUNCTIONS(RecordJson)
};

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
    return QString::fromUtf8(out);
}

// Where the first byte that is not part of well-formed UTF-8 is, or -1.
// Overlong forms, encoded surrogates and values above U+10FFFF are not.
qsizetype malformedUtf8At(const QByteArray &bytes)
{
    const auto byte = [&bytes](qsizetype i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    const auto continuation = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned lead = byte(i);
        qsizetype length = 0;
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

// The UTF-16 code units that the well-formed UTF-8 of bytes decodes to.
qsizetype utf16Length(QByteArrayView bytes)
{
    qsizetype units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte starts a character; one of four bytes needs two units.
        units += (byte < 0x80 || byte >= 0xC0) + (byte >= 0xF0);
    }
    return units;
}

// The bytes of the well-formed UTF-8 character that starts with lead.
qsizetype utf8SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// A small strict JSON reader: QJsonDocument turns escaped lone surrogates
// into U+FFFD, which would lose exactly the texts the export protects. It
// reads the well-formed UTF-8 where it lies and puts entries straight into
// the tables, so that memory stays near the size of the input; positions
// in messages count UTF-16 code units, as an editor's do.
class JsonReader
{
public:
    explicit JsonReader(QByteArrayView json) : m_json(json) {}

    std::optional<MealLog> readLog(QString &error)
    {
        MealLog log;
        PerMeal<bool> seen;
        if (!expect('{'))
            return failed(error);
        if (!peekIs('}')) {
            do {
                QString name;
                if (!readString(name) || !expect(':'))
                    return failed(error);
                const auto meal = std::find_if(kMeals.begin(), kMeals.end(), [&name](Meal m) {
                    return name == mealJsonName(m);
                });
                if (meal == kMeals.end() || seen[*meal]) {
                    m_error = meal == kMeals.end()
                                  ? RecordJson::tr("unknown member %1").arg(quoted(name))
                                  : RecordJson::tr("member %1 given twice").arg(quoted(name));
                    return failed(error);
                }
                seen[*meal] = true;
                if (!readTable(log.table(*meal)))
                    return failed(error);
            } while (accept(','));
        }
        if (!expect('}'))
            return failed(error);
        skipSpace();
        if (m_pos != m_json.size()) {
            m_error = RecordJson::tr("text after the end of the log");
            return failed(error);
        }
        for (const Meal meal : kMeals) {
            if (!seen[meal]) {
                m_error = RecordJson::tr("member \"%1\" is missing").arg(mealJsonName(meal));
                return failed(error);
            }
        }
        return log;
    }

private:
    std::nullopt_t failed(QString &error)
    {
        error = RecordJson::tr("JSON error at character %1: %2")
                    .arg(utf16Length(m_json.first(m_pos)))
                    .arg(m_error);
        return std::nullopt;
    }

    void skipSpace()
    {
        while (m_pos < m_json.size()
               && (m_json[m_pos] == ' ' || m_json[m_pos] == '\t' || m_json[m_pos] == '\n'
                   || m_json[m_pos] == '\r'))
            ++m_pos;
    }
    bool peekIs(char c)
    {
        skipSpace();
        return m_pos < m_json.size() && m_json[m_pos] == c;
    }
    bool accept(char c)
    {
        if (!peekIs(c))
            return false;
        ++m_pos;
        return true;
    }
    bool expect(char c)
    {
        if (accept(c))
            return true;
        m_error = RecordJson::tr("expected '%1'").arg(QLatin1Char(c));
        return false;
    }

    // Keys may come in any order; the table's loader sorts them once. Of
    // all repeats, the one read first is reported, after the rest of the
    // table has been checked, as a reader that gathered the table would.
    bool readTable(MealTable &table)
    {
        if (!expect('{'))
            return false;
        MealTable::Loader loader(0, 0);
        std::optional<qsizetype> repeatEnd;
        QString repeatedKey;
        if (!accept('}')) {
            do {
                if (!readString(m_key) || !expect(':'))
                    return false;
                const bool kept = loader.beginEntry(QStringView(m_key));
                if (!kept && !repeatEnd)
                    repeatedKey = m_key;
                if (!readItems(kept ? &loader : nullptr))
                    return false;
                if (!kept && !repeatEnd)
                    repeatEnd = m_pos;
            } while (accept(','));
            if (!expect('}'))
                return false;
        }
        if (repeatEnd) {
            m_pos = *repeatEnd;
            m_error = RecordJson::tr("date key %1 given twice").arg(quoted(repeatedKey));
            return false;
        }
        table = loader.finish();
        return true;
    }

    // Reads an entry's items into loader, or past them where it is null.
    bool readItems(MealTable::Loader *loader)
    {
        if (!expect('['))
            return false;
        if (accept(']'))
            return true;
        do {
            if (!readString(m_item))
                return false;
            if (loader)
                loader->addItem(QStringView(m_item));
        } while (accept(','));
        return expect(']');
    }

    // Moves past count characters, as UTF-16 counts them, where that many
    // are left.
    void skipUnits(qsizetype count)
    {
        qsizetype at = m_pos;
        for (qsizetype units = 0; units < count; ++at) {
            if (at >= m_json.size())
                return;
            const auto byte = static_cast<unsigned char>(m_json[at]);
            units += (byte < 0x80 || byte >= 0xC0) + (byte >= 0xF0);
        }
        while (at < m_json.size() && (static_cast<unsigned char>(m_json[at]) & 0xC0) == 0x80)
            ++at;
        m_pos = at;
    }

    bool readHex4(char16_t &unit)
    {
        unit = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            const char c = m_pos + i < m_json.size() ? m_json[m_pos + i] : '\0';
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                skipUnits(4);
                return false;
            }
            unit = char16_t(unit << 4 | digit);
        }
        m_pos += 4;
        return true;
    }

    // Appends the well-formed UTF-8 character at m_pos to out.
    void takeCharacter(QString &out)
    {
        const auto lead = static_cast<unsigned char>(m_json[m_pos]);
        const qsizetype length = utf8SequenceLength(lead);
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (qsizetype k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(m_json[m_pos + k]) & 0x3F);
        m_pos += length;
        if (QChar::requiresSurrogates(code)) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
    }

    // Reads a string into out, whose room is kept from text to text.
    bool readString(QString &out)
    {
        if (!expect('"'))
            return false;
        out.resize(0);
        while (m_pos < m_json.size()) {
            const auto c = static_cast<unsigned char>(m_json[m_pos]);
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c < 0x20) {
                ++m_pos;
                m_error = RecordJson::tr("control character in a string");
                return false;
            }
            if (c != '\\') {
                takeCharacter(out);
                continue;
            }
            if (++m_pos >= m_json.size())
                break;
            const char e = m_json[m_pos];
            // The character after a backslash is counted whatever it is.
            if (e != 'u')
                skipUnits(1);
            switch (e) {
            case '"': case '\\': case '/': out.append(QLatin1Char(e)); break;
            case 'b': out.append(u'\b'); break;
            case 'f': out.append(u'\f'); break;
            case 'n': out.append(u'\n'); break;
            case 'r': out.append(u'\r'); break;
            case 't': out.append(u'\t'); break;
            case 'u': {
                ++m_pos;
                char16_t unit;
                if (!readHex4(unit)) {
                    m_error = RecordJson::tr("bad \\u escape");
                    return false;
                }
                out.append(QChar(unit));
                break;
            }
            default:
                m_error = RecordJson::tr("bad escape");
                return false;
            }
        }
        m_error = RecordJson::tr("unterminated string");
        return false;
    }

    QByteArrayView m_json;
    qsizetype m_pos = 0;
    QString m_error;
    QString m_key;
    QString m_item;
};

} // namespace

QByteArray mealLogToJson(const MealLog &log)
{
    QByteArray out("{");
    for (const Meal meal : kMeals) {
        out.append(meal != kMeals.front() ? ",\n  \"" : "\n  \"")
            .append(mealJsonName(meal).data())
            .append("\": {");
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

std::optional<MealLog> mealLogFromJson(const QByteArray &json, QString &error)
{
    // Decoding would turn malformed bytes into U+FFFD and lose them unseen.
    if (const qsizetype at = malformedUtf8At(json); at >= 0) {
        error = RecordJson::tr("JSON error at byte %1: malformed UTF-8").arg(at);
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

std::optional<DayEntries> dayFromJson(const QByteArray &json)
{
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(json, error);
    if (!log)
        return std::nullopt;
    std::optional<QString> key;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log->table(meal)) {
            if (key && compareMealKeys(*key, entry.key) != 0)
                return std::nullopt;
            key = entry.key.toString();
        }
    }
    return key ? log->day(*key) : DayEntries();
}
