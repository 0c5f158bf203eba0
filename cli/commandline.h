#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the program is asked to do: open the window, or one of the
// command-line modes, which need no display and create no window.
enum class Mode {
    Window,
    Day,
    ListCatalog,
    ExportJson,
    ExportCsv,
    ImportJson,
    ListBackups,
    Register,
    Unregister,
    Help,
    HelpAll,
    Version,
};

// The arguments, parsed against the table of modes in commandline.cpp.
struct CommandLine
{
    Mode mode = Mode::Window;
    QString value;        // the value of the option that chose the mode (--day DATE)
    QString catalogDir;   // --catalog DIR; empty when not given
    QStringList files;    // the file arguments after the options
    QMap<QString, QString> modeOptions; // the mode's own options given (from: 2026-12-01)
    // Why the arguments were refused, followed by the usage; empty when
    // they were accepted.
    QString error;
};

// Parses the program's arguments (the first is the program itself). Any
// unknown option, an option the mode does not take, or more or fewer file
// arguments than it takes is an error. Used by the command line and by the
// window's start-up alike, so --catalog and the file are read in one place.
CommandLine parseCommandLine(const QStringList &arguments);

// The same for the arguments main() received. An argument that is not valid
// in the encoding Qt decodes it with is an error too: a file of that name
// would be opened or written under another name than the one given.
CommandLine parseCommandLine(int argc, const char *const *argv);

// The text of --help; with the window system's options for --help-all.
QString helpText(bool withWindowSystemOptions);

// The names the program's settings are kept under, and the one --version
// prints.
QString pomariApplicationName();
QString pomariOrganizationName();
