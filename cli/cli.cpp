/*
 * Runs the modes that work without a window and turns each outcome into an exit status.
 * runCommandLine passes the parsed command line to runMode, which calls one function per mode;
 * those that need the catalog load it before any log, and each returns at its first failure.
 * Results go to standard output, warnings and errors to standard error, so the results can be
 * piped. All standard output passes through print, which records the first failed write in shared
 * state; runCommandLine flushes and checks that state last, so a lost write overrides the status
 * of the mode.
 */
#include "cli.h"

#include "backupsummary.h"
#include "calendarcursor.h"
#include "commandline.h"
#include "csvexport.h"
#include "daysummary.h"
#include "foodcatalog.h"
#include "loadlog.h"
#include "recordfile.h"
#include "recordjson.h"
#include "registration.h"
#include "savelog.h"
#include "translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// ExitCatalogMissing is returned when a catalog file cannot be opened or read; bad arguments, log
// failures and failed output all give ExitFailure.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitCatalogMissing = 2 };

// The first failed write to standard output; nothing more is written
// after it, and the run ends with a failure.
int g_outputErrno = 0;

// A short write counts as failed. Only failures on stdout are recorded: stderr has nowhere left to
// report its own. Because stdout may be buffered, success here does not yet mean that the bytes
// have arrived.
void print(FILE *stream, const QByteArray &bytes)
{
    if (stream == stdout && g_outputErrno != 0)
        return;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size())
        && stream == stdout)
        g_outputErrno = errno;
}

// Output is UTF-8 whatever the locale.
void print(FILE *stream, const QString &text)
{
    print(stream, text.toUtf8());
}

void printLine(const QString &text)
{
    print(stdout, text + u'\n');
}

// Returns the status it is given, so that a caller can report and leave in one statement: return
// fail(...).
int fail(const QString &message, int status = ExitFailure)
{
    print(stderr, message + u'\n');
    return status;
}

// Loads the catalog or says which file is missing.
std::optional<int> loadCatalog(FoodCatalog &catalog, const QString &explicitDir)
{
    // As in openLog, nullopt means success and a value is the exit status to return, the message
    // having been printed already. An empty explicitDir leaves the choice of folder to
    // findCatalogDir.
    const std::optional<CatalogError> error = catalog.LoadFoodCatalog(findCatalogDir(explicitDir));
    if (!error)
        return std::nullopt;
    return fail(error->kind == CatalogError::CannotOpen
                    ? CommandLineText::tr("Cannot open the catalog file %1.").arg(error->path)
                    : CommandLineText::tr("Cannot read the catalog file %1.").arg(error->path),
                ExitCatalogMissing);
}

// Reads the log at path, checked as a whole; given keep, only the entries it
// wants are kept.
std::optional<int> openLog(MealLog &log, const QString &path, const KeepEntry &keep = {})
{
    const RecordStatus status = loadLog(path, log, keep);
    if (status.ok())
        return std::nullopt;
    return fail(openFailureMessage(status));
}

// A YYYY-MM-DD date a key can name, or nullopt.
std::optional<QDate> parseDate(const QString &text)
{
    // The length is tested besides the parse, so that only the full form passes: "2024-05-01" has
    // 10 characters, while "2024-5-1" has 8 and is refused whatever the parser makes of it.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.size() != 10 || !date.isValid() || date < CalendarCursor::firstDate()
        || date > CalendarCursor::lastDate())
        return std::nullopt;
    return date;
}

// The date is settled before any file is read, so a mistyped day is reported even when the catalog
// is missing too.
int printDay(const QString &dayText, const QString &catalogDir, const QStringList &files,
             bool withNutrients)
{
    QDate date = QDate::currentDate();
    if (dayText != QLatin1String("today")) {
        const std::optional<QDate> given = parseDate(dayText);
        if (given)
            date = *given;
        else
            return fail(
                CommandLineText::tr("--day: YYYY-MM-DD (0001-01-01 to 9999-12-31) or today: %1")
                    .arg(dayText));
    }
    FoodCatalog catalog;
    if (const auto status = loadCatalog(catalog, catalogDir))
        return *status;
    MealLog log;
    // Without a file the summary is composed from an empty log. Only the first file is read.
    if (!files.isEmpty()) {
        // A key that names no date yields nullopt, which equals no QDate, so such entries are
        // dropped along with those of other days.
        const auto onTheDay = [date](QStringView key) { return CalendarCursor::dateOfKey(key) == date; };
        if (const auto status = openLog(log, files.first(), onTheDay))
            return *status;
    }
    const DaySummary summary = ComposeDaySummary(CalendarCursor(date), log, catalog);
    printLine(summary.m_header);
    for (const Meal meal : kMeals) {
        printLine(mealLabel(meal));
        for (const QString &entry : summary.entries(meal))
            printLine(QStringLiteral("  ") + entry);
    }
    printLine(summary.m_totalText);
    if (withNutrients)
        printLine(nutrientLine(summary.m_nutrients));
    return ExitOk;
}

int listCatalog(const QString &catalogDir)
{
    FoodCatalog catalog;
    if (const auto status = loadCatalog(catalog, catalogDir))
        return *status;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        printLine(FoodCatalog::categoryNames()[size_t(category)]);
        // GetCalorieText adds names it does not know, but these names come from the catalog's own
        // lists. A name listed twice shows the calorie text of its first accepted line both times.
        for (const QString &name : catalog.GetCategoryItems(category))
            printLine(QStringLiteral("  ") + name + u':' + catalog.GetCalorieText(name));
    }
    return ExitOk;
}

int exportJson(const QString &path)
{
    MealLog log;
    if (const auto status = openLog(log, path))
        return *status;
    print(stdout, mealLogToJson(log));
    return ExitOk;
}

// The options are taken by value because the function removes "nutrients" from its copy; whatever
// remains is about the range.
int exportCsvMode(const QString &path, QMap<QString, QString> options, const QString &catalogDir)
{
    const bool withNutrients = options.remove(QStringLiteral("nutrients")) > 0;
    std::optional<DateRange> range;
    if (!options.isEmpty()) {
        // Both bounds start at the limits, so one option alone leaves the other side open: --from
        // 2024-05-01 gives 2024-05-01 to 9999-12-31. The range must hold a value before the loop
        // below takes pointers into it.
        range = DateRange{CalendarCursor::firstDate(), CalendarCursor::lastDate()};
        for (const auto &[name, bound] : {std::pair{QStringLiteral("from"), &range->first},
                                          std::pair{QStringLiteral("to"), &range->last}}) {
            if (!options.contains(name))
                continue;
            const std::optional<QDate> date = parseDate(options.value(name));
            if (!date)
                return fail(CommandLineText::tr("--%1: YYYY-MM-DD (0001-01-01 to 9999-12-31): %2")
                                .arg(name, options.value(name)));
            *bound = *date;
        }
        // Equal bounds are accepted and select a single day.
        if (range->first > range->last)
            return fail(CommandLineText::tr("--from %1 is later than --to %2")
                            .arg(options.value(QStringLiteral("from")),
                                 options.value(QStringLiteral("to"))));
    }
    FoodCatalog catalog;
    if (const auto status = loadCatalog(catalog, catalogDir))
        return *status;
    MealLog log;
    // A range keeps its days and the keys that name no date, which are
    // counted as left out; whether the file holds any entry at all is
    // seen as it is read.
    bool anyEntry = false;
    KeepEntry inRange;
    if (range) {
        // anyEntry is set before the date is tested, so a log whose entries all lie outside the
        // range does not count as empty.
        inRange = [&anyEntry, &range](QStringView key) {
            anyEntry = true;
            const std::optional<QDate> date = CalendarCursor::dateOfKey(key);
            return !date || (*date >= range->first && *date <= range->last);
        };
    }
    if (const auto status = openLog(log, path, inRange))
        return *status;
    // Without a range no filter was passed to set anyEntry, but everything was kept, so the tables
    // themselves give the answer.
    if (!range)
        anyEntry = !std::ranges::all_of(kMeals, [&log](Meal meal) { return log.table(meal).isEmpty(); });
    const CsvWritten csv = writeCsv(
        [](QByteArrayView block) {
            // fromRawData wraps the block without copying it; that holds because print is done
            // with the bytes before the callback returns.
            print(stdout, QByteArray::fromRawData(block.data(), block.size()));
            return g_outputErrno == 0;
        },
        log, catalog, range, withNutrients);
    // Some files that are no log at all, a catalog for one, read as a log
    // without records; an empty table alone would not say so.
    if (!anyEntry)
        print(stderr, CommandLineText::tr("warning: %1 holds no records").arg(path) + u'\n');
    if (csv.leftOutFoods > 0)
        print(stderr, CommandLineText::tr("warning: %n foods left out: their keys are not dates "
                                          "(YYYYMMDD, 00010101 to 99991231)",
                                          nullptr, int(csv.leftOutFoods))
                          + u'\n');
    // Warnings leave the status at success; the rows that could be written are already out.
    return ExitOk;
}

int importJson(const QString &jsonPath, const QString &outPath)
{
    std::optional<MealLog> log;
    QString error;
    {
        // The inner scope frees the raw JSON before the log is checked and saved, so the two are
        // not held in memory longer than needed.
        QByteArray json;
        if (const RecordStatus read = readInputFile(jsonPath, json); !read.ok())
            return fail(openFailureMessage(read));
        log = mealLogFromJson(json, error);
    }
    if (!log)
        return fail(QStringLiteral("%1: %2").arg(jsonPath, error));
    // Keys that are not dates are kept, so that an export imports back
    // as it was; but the user learns that no day will show them.
    qsizetype unshown = 0;
    for (const Meal meal : kMeals) {
        for (const MealTable::EntryRef entry : log->table(meal))
            unshown += CalendarCursor::isShownKey(entry.key) ? 0 : 1;
    }
    if (unshown > 0)
        print(stderr, CommandLineText::tr("warning: no day shows the meals of %n of the keys: they "
                                          "are not dates (YYYYMMDD, 00010101 to 99991231)",
                                          nullptr, int(unshown))
                          + u'\n');
    // A log replaced from the command line is kept as the window keeps it.
    const Backups::SavedWithBackup saved = Backups::saveLog(outPath, *log, Backups::defaultRoot());
    const RecordStatus &status = saved.save;
    // A failed backup is only a warning; the result of the save alone decides the status.
    if (!saved.backup.ok())
        print(stderr, CommandLineText::tr("warning: no backup kept: %1")
                              .arg(fileFailureMessage(saved.backup))
                          + u'\n');
    if (!status.ok())
        return fail(saveFailureMessage(status));
    // The save itself succeeded here, so the run still ends with ExitOk after the message.
    if (!status.durable)
        print(stderr, notDurableMessage(status.path) + u'\n');
    return ExitOk;
}

int listBackups(const QString &logPath)
{
    // The dash keeps a missing day from leaving its column empty: each line has six tab-separated
    // fields, and an unreadable backup is listed too, with "-" for its day count.
    const auto dayText = [](QDate day) {
        return day.isNull() ? QStringLiteral("-") : day.toString(Qt::ISODate);
    };
    for (const BackupSummary &backup : backupSummaries(logPath)) {
        const QStringList fields = {
            backup.entry.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QString::number(backup.entry.size),
            backup.readable ? QString::number(backup.daysRecorded) : QStringLiteral("-"),
            dayText(backup.firstDay),
            dayText(backup.lastDay),
            printableText(backup.entry.path),
        };
        printLine(fields.join(u'\t'));
    }
    return ExitOk;
}

// Prints what --register or --unregister did; warnings go to standard error.
int reportRegistration(const RegistrationResult &result)
{
    for (const QString &line : result.done)
        printLine(line);
    for (const QString &warning : result.warnings)
        print(stderr, CommandLineText::tr("warning: %1").arg(warning) + u'\n');
    // The steps that were done are printed even when a later one failed; the error comes last and
    // sets the status.
    return result.ok() ? ExitOk : fail(result.error);
}

int runMode(const CommandLine &commandLine)
{
    if (!commandLine.error.isEmpty()) {
        // Printed as it stands, with no line feed added, unlike the messages that go through fail.
        print(stderr, commandLine.error);
        return ExitFailure;
    }
    const QString &value = commandLine.value;
    switch (commandLine.mode) {
    case Mode::Day:
        return printDay(value, commandLine.catalogDir, commandLine.files,
                        commandLine.modeOptions.contains(QStringLiteral("nutrients")));
    case Mode::ListCatalog:
        return listCatalog(commandLine.catalogDir);
    case Mode::ExportJson:
        return exportJson(value);
    case Mode::ExportCsv:
        return exportCsvMode(value, commandLine.modeOptions, commandLine.catalogDir);
    case Mode::ImportJson:
        // files must hold the output path by now, since first() may not be called on an empty
        // list.
        return importJson(value, commandLine.files.first());
    case Mode::ListBackups:
        return listBackups(value);
    case Mode::Register:
        return reportRegistration(registerForUser(QCoreApplication::applicationFilePath()));
    case Mode::Unregister:
        return reportRegistration(unregisterForUser());
    case Mode::Help:
    case Mode::HelpAll:
        print(stdout, helpText(commandLine.mode == Mode::HelpAll));
        return ExitOk;
    case Mode::Version:
        printLine(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion());
        return ExitOk;
    case Mode::Window:
        break;
    }
    // A new mode needs its own case above: reaching this point is undefined behaviour in a release
    // build.
    Q_UNREACHABLE(); // main() opens the window itself
    return ExitFailure;
}

} // namespace

int runCommandLine(const CommandLine &commandLine)
{
    // A reader that stops early (| head -1) closes the pipe: the next write
    // then fails with EPIPE, which ends the run quietly with a failure,
    // instead of the signal killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = runMode(commandLine);
    // Short output may sit in the buffer until now. On a full disk every fwrite can succeed and
    // only this flush fail, which turns the mode's 0 into 1. An earlier error is kept, being the
    // first cause.
    if (std::fflush(stdout) != 0 && g_outputErrno == 0)
        g_outputErrno = errno;
    if (g_outputErrno == 0)
        return status;
    if (g_outputErrno != EPIPE)
        fail(CommandLineText::tr("cannot write to standard output: %1")
                 .arg(qt_error_string(g_outputErrno)));
    return ExitFailure;
}
