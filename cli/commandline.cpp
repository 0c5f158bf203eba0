/*
 * Turns the program's arguments into a CommandLine, or into an error text followed by the usage,
 * and builds the help from the same static tables. The argc/argv overload checks that each
 * argument after the program's own survives decoding, then passes a QStringList to the other
 * overload. That one feeds the tables to QCommandLineParser, settles on one mode, and checks in
 * turn the mode's value, the mode options, --catalog, the window system options and the number of
 * files. The first check that fails ends the parse, so a result with an empty error has passed
 * them all.
 */
#include "commandline.h"

#include "translations.h"

#include <QCommandLineParser>
#include <QFile>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An option as the parser takes it and the help shows it.
struct OptionSpec
{
    // The first name is also the key for isSet, values and modeOptions, so two different options
    // must not share it.
    QStringList names;    // without dashes; the first is the one the usage shows
    // Decides as well whether parseCommandLine reads a value for the option or only notes that it
    // is there.
    QString valueName;    // empty for a switch
    // Only marked for translation in the tables, which are built once; helpRow translates it when
    // the help is written.
    const char *description; // its line in the help, in English (CommandLineText)
};

// One row per mode: the option that chooses it and what else it takes.
// The parser, the help and the mode detection are all built from here.
struct ModeSpec
{
    Mode mode;
    OptionSpec option;       // no names for the window, which no option chooses
    // Where this is false, --catalog is refused with an error, not ignored.
    bool takesCatalog;       // whether --catalog DIR applies
    // Counts positional arguments only. The FILE of --export-json is the value of its option, so
    // that row has 0 here and 0 below.
    qsizetype minFiles;      // file arguments after the options
    qsizetype maxFiles;
    // Fills the "%1 needs %2" message too, so a row with minFiles above 0 needs a text here.
    QString files;           // those arguments in the usage line
    // An option that two modes share has to be the same in both rows: the parser is given only the
    // first one it meets.
    std::vector<OptionSpec> options = {}; // options of this mode alone
};

// Shared by --day and --export-csv.
const OptionSpec &nutrientsOption()
{
    static const OptionSpec option = {
        {u"nutrients"_s}, {},
        QT_TRANSLATE_NOOP("CommandLineText",
                          "With --day, print a line of the day's nutrients after its text; with "
                          "--export-csv, add the columns たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g) "
                          "after kcal (a value the catalog does not give is empty).")};
    return option;
}

// The window's row has to stay first, because parseCommandLine starts from front() and moves on
// when another row's option is set. The order of the rows is also the order of the usage lines and
// the help. The array size has to grow with the rows.
const std::array<ModeSpec, 12> &modeTable()
{
    static const std::array<ModeSpec, 12> table = {{
        {Mode::Window, {}, true, 0, 1, u"[FILE]"_s,
         {{{u"quick-add"_s}, {},
           QT_TRANSLATE_NOOP("CommandLineText",
                             "Open the window on today with the quick add dialog.")}}},
        {Mode::Day,
         {{u"day"_s}, u"DATE"_s,
          QT_TRANSLATE_NOOP("CommandLineText",
                            "Print the meals and calories of DATE (YYYY-MM-DD or today) in the log "
                            "FILE, or in an empty log.")},
         true, 0, 1, u"[FILE]"_s,
         {nutrientsOption()}},
        {Mode::ListCatalog,
         {{u"list-catalog"_s}, {}, QT_TRANSLATE_NOOP("CommandLineText", "Print the food catalog.")},
         true, 0, 0, {}},
        {Mode::ExportJson,
         {{u"export-json"_s}, u"FILE"_s,
          QT_TRANSLATE_NOOP("CommandLineText", "Print the log in FILE as JSON.")},
         false, 0, 0, {}},
        {Mode::ExportCsv,
         {{u"export-csv"_s}, u"FILE"_s,
          QT_TRANSLATE_NOOP("CommandLineText",
                            "Print the log in FILE as CSV (UTF-8 with a byte-order mark), all days "
                            "or those from --from to --to.")},
         true, 0, 0, {},
         {{{u"from"_s}, u"YYYY-MM-DD"_s,
           QT_TRANSLATE_NOOP("CommandLineText", "The first day --export-csv writes.")},
          {{u"to"_s}, u"YYYY-MM-DD"_s,
           QT_TRANSLATE_NOOP("CommandLineText", "The last day --export-csv writes.")},
          nutrientsOption()}},
        {Mode::ImportJson,
         {{u"import-json"_s}, u"FILE"_s,
          QT_TRANSLATE_NOOP("CommandLineText",
                            "Write the JSON log in FILE to the record file OUT.pmr.")},
         false, 1, 1, u"OUT.pmr"_s},
        {Mode::ListBackups,
         {{u"list-backups"_s}, u"FILE"_s,
          QT_TRANSLATE_NOOP("CommandLineText",
                            "Print the backups of the log FILE, newest first, one a line: the time "
                            "of the save, size in bytes, days recorded, first and last day, path "
                            "(tab separated).")},
         false, 0, 0, {}},
        {Mode::Register,
         {{u"register"_s}, {},
          QT_TRANSLATE_NOOP("CommandLineText",
                            "Install the desktop entry, the .pmr file type and the icons for this "
                            "user.")},
         false, 0, 0, {}},
        {Mode::Unregister,
         {{u"unregister"_s}, {},
          QT_TRANSLATE_NOOP("CommandLineText", "Remove what --register installed.")},
         false, 0, 0, {}},
        {Mode::Help,
         {{u"help"_s, u"h"_s, u"?"_s}, {}, QT_TRANSLATE_NOOP("CommandLineText", "Print this help.")},
         false, 0, 0, {}},
        {Mode::HelpAll,
         {{u"help-all"_s}, {},
          QT_TRANSLATE_NOOP("CommandLineText", "Print this help and the window system's options.")},
         false, 0, 0, {}},
        {Mode::Version,
         {{u"version"_s, u"v"_s}, {}, QT_TRANSLATE_NOOP("CommandLineText", "Print the version.")},
         false, 0, 0, {}},
    }};
    return table;
}

// Stands outside the table because several modes take it: takesCatalog says which, and its value
// goes to catalogDir, not to modeOptions.
const OptionSpec &catalogOption()
{
    static const OptionSpec option = {
        {u"catalog"_s}, u"DIR"_s,
        QT_TRANSLATE_NOOP("CommandLineText",
                          "Read the food catalog from DIR (the window, --day, --list-catalog and "
                          "--export-csv).")};
    return option;
}

// What QApplication takes from the command line for itself: accepted for
// the window only, where it removes them before the program sees the rest.
const std::vector<OptionSpec> &windowSystemOptions()
{
    // The parser has to know these to refuse them by name in the other modes. It must also know
    // which take a value: in "-platform offscreen" the second word would otherwise count as a file
    // argument.
    static const std::vector<OptionSpec> options = {
        {{u"platform"_s}, u"NAME[:OPTIONS]"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "The window system plugin (xcb, wayland, offscreen).")},
        {{u"platformpluginpath"_s}, u"PATH"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "Where to look for window system plugins.")},
        {{u"platformtheme"_s}, u"NAME"_s, QT_TRANSLATE_NOOP("CommandLineText", "The platform theme.")},
        {{u"plugin"_s}, u"NAME"_s, QT_TRANSLATE_NOOP("CommandLineText", "An additional input plugin.")},
        {{u"qwindowgeometry"_s}, u"GEOMETRY"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "The main window's geometry (WxH+X+Y).")},
        {{u"qwindowicon"_s}, u"ICON"_s, QT_TRANSLATE_NOOP("CommandLineText", "The main window's icon.")},
        {{u"qwindowtitle"_s}, u"TITLE"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "The main window's title.")},
        {{u"session"_s}, u"SESSION"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "Restore the session SESSION.")},
        {{u"display"_s}, u"DISPLAY"_s, QT_TRANSLATE_NOOP("CommandLineText", "The X11 display (xcb).")},
        {{u"geometry"_s}, u"GEOMETRY"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "The main window's geometry (xcb).")},
        {{u"style"_s}, u"STYLE"_s, QT_TRANSLATE_NOOP("CommandLineText", "The widget style.")},
        {{u"stylesheet"_s}, u"FILE"_s,
         QT_TRANSLATE_NOOP("CommandLineText", "A style sheet for the widgets.")},
        {{u"reverse"_s}, {}, QT_TRANSLATE_NOOP("CommandLineText", "Lay out from right to left.")},
        {{u"widgetcount"_s}, {},
         QT_TRANSLATE_NOOP("CommandLineText", "Print the number of widgets left at exit.")},
    };
    return options;
}

// A one-letter name gets a single dash whatever longDash says: h gives -h, day gives --day, and
// platform with a longDash of "-" gives -platform.
QString dashed(const QString &name, const QString &longDash = u"--"_s)
{
    return (name.size() == 1 ? u"-"_s : longDash) + name;
}

// Follows the order option, value, mode options, catalog, files. The --day row gives "pomari --day
// DATE [--nutrients] [--catalog DIR] [FILE]".
QString usageLine(const ModeSpec &row)
{
    QString line = u"pomari"_s;
    if (!row.option.names.isEmpty())
        line += u' ' + dashed(row.option.names.first());
    if (!row.option.valueName.isEmpty())
        line += u' ' + row.option.valueName;
    for (const OptionSpec &option : row.options)
        line += u" ["_s + dashed(option.names.first())
                + (option.valueName.isEmpty() ? QString() : u' ' + option.valueName) + u']';
    if (row.takesCatalog)
        line += u" [--catalog DIR]"_s;
    if (!row.files.isEmpty())
        line += u' ' + row.files;
    return line;
}

// The columns text takes in a terminal: CJK characters take two.
qsizetype terminalWidth(const QString &text)
{
    // Counts two columns for each UTF-16 unit from 0x2E80 up and one for the rest: two kanji, an
    // ASCII colon and a space make 2 + 2 + 1 + 1 = 6.
    return std::accumulate(text.begin(), text.end(), qsizetype(0), [](qsizetype width, QChar c) {
        return width + (c.unicode() >= 0x2E80 ? 2 : 1);
    });
}

// "Usage: ..." for one mode, or for all when row is null.
QString usage(const ModeSpec *row)
{
    const QString heading = CommandLineText::tr("Usage:") + u' ';
    if (row)
        return heading + usageLine(*row) + u'\n';
    QString text;
    // Only the first line carries the heading; the others are indented by its width in columns, 7
    // spaces for the English "Usage: ", so that the commands line up in a translation too.
    for (const ModeSpec &each : modeTable())
        text += (text.isEmpty() ? heading : QString(terminalWidth(heading), u' ')) + usageLine(each)
                + u'\n';
    return text;
}

// Arguments are echoed in messages: control characters in them are shown
// as escapes, not written to the terminal.
QString printable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            out += u"\\u%1"_s.arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// Leaves mode at its default, Mode::Window, so a caller has to look at error before it acts on
// mode. Without a row the usage of all modes follows the reason, which suits errors found before a
// mode is settled.
CommandLine refused(const QString &reason, const ModeSpec *row = nullptr)
{
    CommandLine result;
    result.error = reason + u'\n' + usage(row);
    return result;
}

// Compares first names only, so a shared option needs the same first name in each mode that takes
// it.
bool takesOption(const ModeSpec &mode, const QString &name)
{
    return std::any_of(mode.options.begin(), mode.options.end(),
                       [&name](const OptionSpec &option) { return option.names.first() == name; });
}

// An empty value name makes the option a switch for the parser. The description is left out
// because helpText writes the help without the parser.
QCommandLineOption parserOption(const OptionSpec &described)
{
    QCommandLineOption option(described.names);
    option.setValueName(described.valueName);
    return option;
}

// The option's one value; an option given twice is refused.
bool singleValue(const QCommandLineParser &parser, const OptionSpec &option, QString &value,
                 QString &error)
{
    // An option that was not given yields an empty list, and value(0) turns that into an empty
    // string, so the result is true with an empty value. "--day=" gives the same; on failure value
    // is left as it was.
    const QStringList values = parser.values(option.names.first());
    if (values.size() > 1) {
        error = CommandLineText::tr("%1 is given more than once").arg(dashed(option.names.first()));
        return false;
    }
    value = values.value(0);
    return true;
}

// Finds the longest left part first, then pads the others to it: with a longest one of 20
// characters, each description starts after 2 + 20 + 2 = 24.
QString optionLines(const std::vector<std::pair<QString, QString>> &rows)
{
    qsizetype width = 0;
    for (const auto &[names, description] : rows)
        width = std::max(width, names.size());
    QString text;
    for (const auto &[names, description] : rows)
        text += u"  "_s + names.leftJustified(width + 2) + description + u'\n';
    return text;
}

// The names are joined and the value name follows the last one: help, h and ? become "--help, -h,
// -?", and from becomes "--from YYYY-MM-DD".
std::pair<QString, QString> helpRow(const OptionSpec &option, const QString &longDash = u"--"_s)
{
    QStringList names;
    for (const QString &name : option.names)
        names.append(dashed(name, longDash));
    QString shown = names.join(u", ");
    if (!option.valueName.isEmpty())
        shown += u' ' + option.valueName;
    return {shown, CommandLineText::tr(option.description)};
}

} // namespace

// Checks the shape of the command line only. Dates, folders and file names are passed on as the
// text given, without a look at what they hold or whether they exist.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // -platform and the other window system options are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser rejects a second option of the same name and prints a warning.
    // --nutrients is in both the --day and the --export-csv row, so the names added so far are
    // kept here.
    QStringList added;
    for (const ModeSpec &row : modeTable()) {
        if (!row.option.names.isEmpty())
            parser.addOption(parserOption(row.option));
        for (const OptionSpec &option : row.options) {
            // An option several modes share is added once.
            if (!added.contains(option.names.first())) {
                parser.addOption(parserOption(option));
                added.append(option.names.first());
            }
        }
    }
    // Added whatever the mode, as are the window system options, so that a mode that does not take
    // them can say so below instead of calling them unknown.
    parser.addOption(parserOption(catalogOption()));
    for (const OptionSpec &option : windowSystemOptions())
        parser.addOption(parserOption(option));
    // parse() neither prints nor exits on an error, unlike process(), so the refusal can be
    // returned. Its text may quote an argument, hence printable; no mode is known yet, so the
    // usage of all is shown.
    if (!parser.parse(arguments))
        return refused(printable(parser.errorText()));

    // Moves from the window's row to the one row whose option is set. The rows are walked in table
    // order, so "--version --day today" and "--day today --version" both report "--day and
    // --version cannot be used together".
    const ModeSpec *chosen = &modeTable().front();
    for (const ModeSpec &row : modeTable()) {
        if (row.option.names.isEmpty() || !parser.isSet(row.option.names.first()))
            continue;
        if (chosen->mode != Mode::Window)
            return refused(CommandLineText::tr("%1 and %2 cannot be used together").arg(
                dashed(chosen->option.names.first()), dashed(row.option.names.first())));
        chosen = &row;
    }
    // The window has no option to be named by, so messages describe it in words.
    const QString modeName =
        chosen->option.names.isEmpty() ? CommandLineText::tr("the window")
                                       : dashed(chosen->option.names.first());

    CommandLine result;
    result.mode = chosen->mode;
    QString error;
    if (!chosen->option.valueName.isEmpty()
        && !singleValue(parser, chosen->option, result.value, error))
        return refused(error, chosen);
    // Goes through the options of all modes, not just the chosen one's, to find those that were
    // given but belong to another mode.
    for (const ModeSpec &row : modeTable()) {
        for (const OptionSpec &option : row.options) {
            const QString name = option.names.first();
            if (!parser.isSet(name))
                continue;
            // Several modes may share an option's name; the chosen one reads it.
            if (&row != chosen && takesOption(*chosen, name))
                continue;
            // Reached only when the chosen mode lacks the option. With --export-csv, the
            // --nutrients of the earlier --day row was skipped above and is recorded from its own
            // row; --from with --day ends here.
            if (&row != chosen)
                return refused(
                    CommandLineText::tr("%1 does not apply to %2").arg(dashed(name), modeName), chosen);
            // A switch is kept with an empty value.
            QString optionValue;
            // Only options with a value go through singleValue, so a switch is not refused for
            // being repeated.
            if (!option.valueName.isEmpty() && !singleValue(parser, option, optionValue, error))
                return refused(error, chosen);
            // The key being present is what tells that a switch was given.
            result.modeOptions.insert(name, optionValue);
        }
    }
    // Whether the mode takes the option is tested before its value is read, so a mode without a
    // catalog reports that even when --catalog is given twice.
    if (parser.isSet(catalogOption().names.first())) {
        if (!chosen->takesCatalog)
            return refused(CommandLineText::tr("--catalog does not apply to %1").arg(modeName),
                           chosen);
        if (!singleValue(parser, catalogOption(), result.catalogDir, error))
            return refused(error, chosen);
    }
    // For the window these options pass without a trace in the result. The message shows them with
    // one dash, as the help does.
    for (const OptionSpec &option : windowSystemOptions()) {
        if (chosen->mode != Mode::Window && parser.isSet(option.names.first()))
            return refused(CommandLineText::tr("%1 applies to the window only, not to %2").arg(
                               dashed(option.names.first(), u"-"_s), modeName),
                           chosen);
    }
    result.files = parser.positionalArguments();
    // Index maxFiles is the first argument too many: with a maximum of 1, the second argument is
    // the one named.
    if (result.files.size() > chosen->maxFiles)
        return refused(CommandLineText::tr("unexpected argument \"%1\" for %2").arg(
                           printable(result.files[chosen->maxFiles]), modeName),
                       chosen);
    // Gives "--import-json needs OUT.pmr" when the file to write is left out.
    if (result.files.size() < chosen->minFiles)
        return refused(CommandLineText::tr("%1 needs %2").arg(modeName, chosen->files), chosen);
    return result;
}

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString argument = QFile::decodeName(bytes);
        // Files are opened under the bytes their name encodes back to; when
        // those are not the bytes given, another file would be read or
        // written.
        if (i > 0 && QFile::encodeName(argument) != bytes) {
            QString shown;
            // Printable ASCII stays and other bytes become \x with two digits: the bytes 61 FF are
            // shown as a\xFF. A backslash is escaped too, as \x5C, so that it cannot be mistaken
            // for the start of an escape.
            for (const char byte : bytes) {
                const auto unit = static_cast<unsigned char>(byte);
                shown += unit >= 0x20 && unit < 0x7F && unit != '\\'
                             ? QString(QChar(unit))
                             : u"\\x"_s + QString::number(unit, 16).toUpper().rightJustified(2, u'0');
            }
            // Qt reads and writes file names as UTF-8 on every Unix locale.
            return refused(CommandLineText::tr("argument \"%1\" is not valid UTF-8, the character "
                                               "encoding of file names: no file can be opened under it")
                               .arg(shown));
        }
        arguments.append(argument);
    }
    return parseCommandLine(arguments);
}

QString helpText(bool withWindowSystemOptions)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const ModeSpec &row : modeTable()) {
        if (!row.option.names.isEmpty())
            rows.push_back(helpRow(row.option));
        for (const OptionSpec &option : row.options) {
            const std::pair<QString, QString> line = helpRow(option);
            // Compares names and description together, so --nutrients is listed once, under --day.
            // The same name with another description would get a line of its own.
            if (std::ranges::find(rows, line) == rows.end())
                rows.push_back(line);
        }
    }
    rows.push_back(helpRow(catalogOption()));
    // OUT.pmr is spelled here as in the files text of the --import-json row; the two have to
    // change together.
    QString text = usage(nullptr) + u'\n'
                   + CommandLineText::tr("Pomari: a record of each day's meals and calories")
                   + u"\n\n"_s + CommandLineText::tr("Options:") + u'\n' + optionLines(rows) + u'\n'
                   + CommandLineText::tr("Arguments:") + u'\n'
                   + optionLines(
                       {{u"FILE"_s, CommandLineText::tr("A record file (.pmr).")},
                        {u"OUT.pmr"_s, CommandLineText::tr("The record file --import-json writes.")}});
    // These get their own optionLines call, so their column width does not depend on the list
    // above.
    if (withWindowSystemOptions) {
        std::vector<std::pair<QString, QString>> qtRows;
        for (const OptionSpec &option : windowSystemOptions())
            qtRows.push_back(helpRow(option, u"-"_s));
        text += u'\n' + CommandLineText::tr("Window system options (the window only):") + u'\n'
                + optionLines(qtRows);
    }
    return text;
}

// This name and the organization name are plain literals, not passed to tr: settings kept under a
// name that changed with the language would not be found again.
QString pomariApplicationName()
{
    return u"Pomari"_s;
}

QString pomariOrganizationName()
{
    return u"アプリケーション ウィザードで生成されたローカル アプリケーション"_s;
}
