// Imports arbitrary bytes as a JSON log. A refused input says why; an
// accepted one is well-formed UTF-8, and import -> export -> import gives the
// same log, whose export is stable and which survives the record file (the
// way --import-json and --export-json pass it on).

#include "fuzzsupport.h"
#include "recordfile.h"
#include "recordjson.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>

namespace {

// Qt's own UTF-8 decoder, independent of the importer's check.
bool wellFormedUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

MealLog throughRecordFile(const MealLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    fuzzsupport::check(writeRecords(buffer, log).ok(), "writing to memory succeeds");
    buffer.seek(0);
    MealLog read;
    fuzzsupport::check(readRecords(buffer, read).ok(), "the record file reads back");
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(input, error);
    if (!log) {
        fuzzsupport::check(!error.isEmpty(), "a refused input says why");
        return 0;
    }
    fuzzsupport::check(wellFormedUtf8(input), "an accepted input is well-formed UTF-8");

    const QByteArray exported = mealLogToJson(*log);
    const std::optional<MealLog> again = mealLogFromJson(exported, error);
    fuzzsupport::check(again.has_value(), "an export imports");
    fuzzsupport::check(*again == *log, "import, export and import give the same log");
    fuzzsupport::check(mealLogToJson(*again) == exported, "exporting is stable");
    fuzzsupport::check(throughRecordFile(*log) == *log, "the log survives the record file");
    return 0;
}
