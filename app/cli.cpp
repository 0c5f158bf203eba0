/*
 * Runs the program's modes that need no window. wantsCommandLineMode scans the raw arguments to
 * tell whether one is asked for; runCommandLine then parses them properly and hands over to one
 * function per mode. Those functions load what they need through loadCatalog and openLog, print
 * results to standard output and return an exit status. Failures go through fail, which prints to
 * standard error and passes the status back, so an error is reported once, where it is found.
 */
#include "cli.h"

#include "calendarcursor.h"
#include "daysummary.h"
#include "foodcatalog.h"
#include "pomaridoc.h"
#include "recordjson.h"
#include "registration.h"
#include "savelog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Scripts can tell a catalog that did not load (2) from other failures (1).
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitCatalogMissing = 2 };

// A mode added to runCommandLine must be listed here too, or wantsCommandLineMode will not
// recognize it. catalog is left out because it only modifies other modes and selects none.
const QStringList kModeOptions = {QStringLiteral("day"), QStringLiteral("list-catalog"),
                                  QStringLiteral("export-json"),
                                  QStringLiteral("import-json"), QStringLiteral("help"),
                                  QStringLiteral("version"), QStringLiteral("register"),
                                  QStringLiteral("unregister")};

// Writes UTF-8 whatever the locale, and adds no line break.
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printLine(const QString &text)
{
    print(stdout, text + u'\n');
}

// Returns the status it is given, so a caller can report and leave in one return statement.
int fail(const QString &message, int status = ExitFailure)
{
    print(stderr, message + u'\n');
    return status;
}

// Loads the catalog or says which file is missing.
std::optional<int> loadCatalog(FoodCatalog &catalog, const QString &explicitDir)
{
    // An empty result means the catalog is loaded. A value is the exit status to return, with the
    // message already printed.
    const std::optional<CatalogError> error = catalog.LoadFoodCatalog(findCatalogDir(explicitDir));
    if (!error)
        return std::nullopt;
    return fail(error->kind == CatalogError::CannotOpen
                    ? QStringLiteral("カタログ ファイル %1 を開けません。").arg(error->path)
                    : QStringLiteral("カタログ ファイル %1 を読めません。").arg(error->path),
                ExitCatalogMissing);
}

// Follows the same convention as loadCatalog: a value means the failure has been reported and the
// caller should just return it.
std::optional<int> openLog(CPomariDoc &doc, const QString &path)
{
    const RecordStatus status = doc.OnOpenDocument(path);
    if (status.ok())
        return std::nullopt;
    return fail(openFailureMessage(status));
}

int printDay(const QString &dayText, const QString &catalogDir, const QStringList &files)
{
    QDate date = QDate::currentDate();
    if (dayText != QLatin1String("today")) {
        date = QDate::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
        // The length test insists on the full ten characters, so 2024-1-5, with eight, is refused
        // however fromString treats it. The bounds keep the date within what CalendarCursor
        // covers.
        if (dayText.size() != 10 || !date.isValid() || date < CalendarCursor::firstDate()
            || date > CalendarCursor::lastDate())
            return fail(QStringLiteral("--day: YYYY-MM-DD (0001-01-01 to 9999-12-31) or today: %1")
                            .arg(dayText));
    }
    // Checked before the catalog is loaded, so a usage mistake is reported ahead of any file
    // problem.
    if (files.size() > 1)
        return fail(QStringLiteral("--day reads at most one log file"));
    FoodCatalog catalog;
    if (const auto status = loadCatalog(catalog, catalogDir))
        return *status;
    // Without a file argument the summary is composed from this newly constructed document.
    CPomariDoc doc;
    if (!files.isEmpty()) {
        if (const auto status = openLog(doc, files.first()))
            return *status;
    }
    const DaySummary summary = ComposeDaySummary(CalendarCursor(date), doc, catalog);
    printLine(summary.m_header);
    // The table holds pointers into summary, which must outlive the loop; its order is the order
    // of printing.
    const std::pair<QString, const QStringList *> meals[] = {
        {QStringLiteral("朝食"), &summary.m_breakfastEntries},
        {QStringLiteral("昼食"), &summary.m_lunchEntries},
        {QStringLiteral("夕食"), &summary.m_dinnerEntries}};
    for (const auto &[meal, entries] : meals) {
        printLine(meal);
        for (const QString &entry : *entries)
            printLine(QStringLiteral("  ") + entry);
    }
    printLine(summary.m_totalText);
    return ExitOk;
}

int listCatalog(const QString &catalogDir)
{
    FoodCatalog catalog;
    if (const auto status = loadCatalog(catalog, catalogDir))
        return *status;
    // Prints each category's name on its own line, then its foods indented by two spaces as
    // name:calories.
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        printLine(FoodCatalog::categoryNames()[size_t(category)]);
        for (const QString &name : catalog.GetCategoryItems(category))
            printLine(QStringLiteral("  ") + name + u':' + catalog.GetCalorieText(name));
    }
    return ExitOk;
}

int exportJson(const QString &path)
{
    CPomariDoc doc;
    if (const auto status = openLog(doc, path))
        return *status;
    const QByteArray json = mealLogToJson(doc);
    // The bytes go out exactly as mealLogToJson made them, with no line break added.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return ExitOk;
}

int importJson(const QString &jsonPath, const QString &outPath)
{
    QFile input(jsonPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(openFailureMessage({classifyOpenFailure(jsonPath, false), jsonPath}));
    QString error;
    // The whole input is parsed before saveLog is called, so JSON that cannot be read leaves
    // outPath untouched. On failure, error holds the reason to print.
    std::optional<MealLog> log = mealLogFromJson(input.readAll(), error);
    if (!log)
        return fail(QStringLiteral("%1: %2").arg(jsonPath, error));
    const RecordStatus status = saveLog(outPath, *log);
    if (!status.ok())
        return fail(saveFailureMessage(status));
    return ExitOk;
}

// Prints what --register or --unregister did; warnings go to standard error.
int reportRegistration(const RegistrationResult &result)
{
    // The completed steps are printed even when the result is a failure, so the user sees how far
    // it got. Warnings alone do not change the exit status.
    for (const QString &line : result.done)
        printLine(line);
    for (const QString &warning : result.warnings)
        print(stderr, QStringLiteral("warning: ") + warning + u'\n');
    return result.ok() ? ExitOk : fail(result.error);
}

} // namespace

bool wantsCommandLineMode(const QStringList &arguments)
{
    // The first argument is the program's own name and is skipped.
    for (const QString &argument : arguments.mid(1)) {
        for (const QString &option : kModeOptions) {
            const QString flag = QStringLiteral("--") + option;
            // Matches --day and --day=today but not --days, because only an exact flag or one
            // followed by an equals sign counts.
            if (argument == flag || argument.startsWith(flag + u'='))
                return true;
        }
        // The short forms of help and version are not in kModeOptions, so they are compared
        // separately.
        if (argument == u"-h" || argument == u"-v" || argument == u"-?")
            return true;
    }
    return false;
}

int runCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pomari: 毎日の食事とカロリーの記録"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dayOption(
        QStringLiteral("day"), QStringLiteral("Print the meals and calories of DATE (YYYY-MM-DD or today)."),
        QStringLiteral("DATE"));
    const QCommandLineOption catalogOption(
        QStringLiteral("catalog"), QStringLiteral("Read the food catalog from DIR."),
        QStringLiteral("DIR"));
    const QCommandLineOption listOption(QStringLiteral("list-catalog"),
                                        QStringLiteral("Print the food catalog."));
    const QCommandLineOption exportOption(
        QStringLiteral("export-json"), QStringLiteral("Print the log in FILE as JSON."),
        QStringLiteral("FILE"));
    const QCommandLineOption importOption(
        QStringLiteral("import-json"),
        QStringLiteral("Write the JSON log in FILE to the record file given after it."),
        QStringLiteral("FILE"));
    const QCommandLineOption registerOption(
        QStringLiteral("register"),
        QStringLiteral("Install the desktop entry, the .pmr file type and the icons for this user."));
    const QCommandLineOption unregisterOption(
        QStringLiteral("unregister"), QStringLiteral("Remove what --register installed."));
    parser.addOptions({dayOption, catalogOption, listOption, exportOption, importOption,
                       registerOption, unregisterOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A record file (.pmr)."),
                                 QStringLiteral("[FILE]"));
    // parse, unlike process, neither exits on an error nor acts on --help and --version, so all
    // three are handled here.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // showHelp and showVersion end the process, so nothing after them runs when their option is
    // set.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList files = parser.positionalArguments();
    // Handled ahead of the other modes. A file name, or both options together, is refused before
    // anything is installed or removed.
    if (parser.isSet(registerOption) || parser.isSet(unregisterOption)) {
        if (!files.isEmpty() || (parser.isSet(registerOption) && parser.isSet(unregisterOption)))
            return fail(QStringLiteral("--register and --unregister take nothing else"));
        return reportRegistration(parser.isSet(registerOption)
                                      ? registerForUser(QCoreApplication::applicationFilePath())
                                      : unregisterForUser());
    }
    // The first mode that matches wins: with --day and --list-catalog together, only the day is
    // printed. Without --catalog, its value is an empty string.
    if (parser.isSet(dayOption))
        return printDay(parser.value(dayOption), parser.value(catalogOption), files);
    if (parser.isSet(listOption))
        return listCatalog(parser.value(catalogOption));
    if (parser.isSet(exportOption))
        return exportJson(parser.value(exportOption));
    if (parser.isSet(importOption)) {
        // In --import-json in.json out.pmr, in.json is the option's value and out.pmr is the one
        // positional argument left.
        if (files.size() != 1)
            return fail(QStringLiteral("--import-json FILE.json OUT.pmr"));
        return importJson(parser.value(importOption), files.first());
    }
    // Reached when no mode was set, for instance with --catalog alone; the help text then goes to
    // standard error with status 1.
    return fail(parser.helpText());
}
