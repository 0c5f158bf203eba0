/*
 * Copies the desktop entry, file type and icons from the program's resources to the user's data
 * folder and makes the entry the default for record files in mimeapps.list, or undoes both.
 * Registering and unregistering walk the same list of shipped files and report through a
 * RegistrationResult: what was done, warnings, and an error. An error stops the work where it is,
 * and the steps finished until then stay listed in done. The edits of mimeapps.list are functions
 * from text to text, which editMimeapps applies and writes only if the text differs. A database
 * tool that fails adds a warning, not an error.
 */
#include "registration.h"

#include "atomicfile.h"
#include "translations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

// The files live in the program's resources (res/desktop/desktop.qrc) under
// :/xdg, laid out as they go below the data folder. The library holding
// them is static, so the resources are pulled in by name.
static void initRegistrationResources()
{
    // The macro declares a function where it is used and does not work inside a namespace, so this
    // function stays outside the unnamed one below.
    Q_INIT_RESOURCE(desktop);
}

namespace {

const QString kResourceRoot = QStringLiteral(":/xdg");
// Spelled as shippedFiles returns it: registerForUser compares against it to find the one file
// whose Exec keys are rewritten.
const QString kDesktopFile = QStringLiteral("applications/pomari.desktop");
const QString kDesktopId = QStringLiteral("pomari.desktop");
const QString kMimeType = QStringLiteral("application/x-pomari");
const QString kDefaultsSection = QStringLiteral("[Default Applications]");

// On Linux this is $XDG_DATA_HOME, or ~/.local/share when that is not set.
QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// On Linux this lies in $XDG_CONFIG_HOME, or in ~/.config when that is not set.
QString mimeappsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/mimeapps.list");
}

// The files to install, relative to the data folder, in a fixed order.
QStringList shippedFiles()
{
    initRegistrationResources();
    QStringList files;
    QDirIterator it(kResourceRoot, QDir::Files, QDirIterator::Subdirectories);
    // The + 1 drops the slash after the root: ":/xdg/applications/pomari.desktop" becomes
    // "applications/pomari.desktop". The iterator promises no order, hence the sort.
    while (it.hasNext())
        files.append(it.next().mid(kResourceRoot.size() + 1));
    files.sort();
    return files;
}

// The program as one argument of an Exec key: quoted when it holds a
// character the key reserves, with % doubled, then escaped as a string value.
QString execProgram(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = path;
    if (std::any_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); })) {
        // Inside the quotes a double quote, backtick, dollar sign or backslash needs a backslash
        // before it; the other reserved characters only need the quotes.
        argument.clear();
        for (const QChar c : path) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += u'\\';
            argument += c;
        }
        argument = u'"' + argument + u'"';
    }
    argument.replace(u'%', QStringLiteral("%%"));
    // Comes after the quoting, to double the backslashes added there too, and before the newline
    // step, whose \n has to keep its single one. The path /opt/a$b is first "/opt/a\$b" and then
    // "/opt/a\\$b", with the quotes.
    argument.replace(u'\\', QStringLiteral("\\\\"));
    argument.replace(u'\n', QStringLiteral("\\n"));
    return argument;
}

QByteArray desktopEntryFor(const QByteArray &shipped, const QString &executablePath)
{
    // Each Exec key starts the program by name: the name becomes this
    // program's path, and the key's arguments stay.
    static const QByteArray byName = "Exec=pomari";
    QList<QByteArray> lines = shipped.split('\n');
    // With the program at /opt/pomari, "Exec=pomari %f" becomes "Exec=/opt/pomari %f". Lines that
    // do not start this way are joined again unchanged.
    for (QByteArray &line : lines) {
        if (line.startsWith(byName))
            line = "Exec=" + execProgram(executablePath).toUtf8() + line.mid(byName.size());
    }
    return lines.join('\n');
}

// Makes missing parent folders first; mkpath also succeeds when they exist. error is set only when
// the result is false.
bool writeFile(const QString &path, const QByteArray &contents, QString &error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = CommandLineText::tr("cannot create the folder %1")
                    .arg(QFileInfo(path).absolutePath());
        return false;
    }
    // The callback reports a short write as a failure, so a partly written file does not count as
    // success.
    const FileStatus status = writeFileAtomically(
        path, [&contents](QIODevice &device) { return device.write(contents) == contents.size(); });
    if (!status.ok()) {
        error = fileFailureMessage(status);
        return false;
    }
    return true;
}

// --- mimeapps.list ----------------------------------------------------------

bool isSectionHeader(const QString &line)
{
    return line.trimmed().startsWith(u'[');
}

bool isDefaultsHeader(const QString &line)
{
    return line.trimmed() == kDefaultsSection;
}

// Whether the line sets the record file type; its value if so.
std::optional<QString> recordTypeValue(const QString &line)
{
    // "application/x-pomari = a.desktop;" gives "a.desktop;". A key with nothing after the equals
    // sign gives an empty string, which is not the same as no value.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.trimmed().startsWith(u'#') || line.left(equals).trimmed() != kMimeType)
        return std::nullopt;
    return line.mid(equals + 1).trimmed();
}

// The empty part after a final semicolon is kept, so joining restores it:
// "a.desktop;pomari.desktop;" leaves "a.desktop" and "", which join to "a.desktop;".
QStringList withoutOurEntry(const QString &value)
{
    QStringList entries = value.split(u';');
    entries.removeIf([](const QString &entry) { return entry.trimmed() == kDesktopId; });
    return entries;
}

bool holdsEntries(const QStringList &entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const QString &entry) { return !entry.trimmed().isEmpty(); });
}

// A final newline leaves one empty part, which is dropped here and put back by textOf: "a\nb\n" is
// two lines, not three.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString textOf(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// Makes the desktop entry the first choice for the record file type in the
// [Default Applications] section, keeping the choices already listed.
QString withDefaultEntry(const QString &text)
{
    QStringList lines = linesOf(text);
    // Stays -1 until the section is met. Blank lines do not move it, so a new entry goes right
    // below the section's last line and not against the next header.
    qsizetype sectionEnd = -1;  // after the last non-blank line of the section
    bool inDefaults = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionHeader(lines[i])) {
            inDefaults = isDefaultsHeader(lines[i]);
            if (inDefaults && sectionEnd < 0)
                sectionEnd = i + 1;
            continue;
        }
        if (!inDefaults)
            continue;
        if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
        if (const std::optional<QString> value = recordTypeValue(lines[i])) {
            // Our entry is taken out wherever it stands and put in front:
            // "a.desktop;pomari.desktop;" becomes "pomari.desktop;a.desktop;". Without other
            // entries, a final semicolon is kept if there was one.
            const QStringList others = withoutOurEntry(*value);
            const QString first = holdsEntries(others) ? kDesktopId + u';' + others.join(u';')
                                  : value->endsWith(u';') ? kDesktopId + u';'
                                                         : kDesktopId;
            // If the value is already right, the line keeps its own spacing.
            if (first != *value)
                lines[i] = kMimeType + u'=' + first;
            return textOf(lines);
        }
    }
    const QString entry = kMimeType + u'=' + kDesktopId;
    if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    } else {
        // A blank line sets the new section off from what is above; in an empty file the header
        // comes first.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(kDefaultsSection);
        lines.append(entry);
    }
    return textOf(lines);
}

// Takes the desktop entry out of the record file type's choices again; a
// line or a section left with nothing is removed.
QString withoutDefaultEntry(const QString &text)
{
    QStringList lines = linesOf(text);
    bool changed = false;
    qsizetype header = -1;   // the [Default Applications] line being read
    bool emptied = false;    // whether a line of that section was removed
    // Removes the section from its header up to end if this edit took a line from it and only
    // blank lines remain; a comment left in it keeps it. Returns the index at which the line from
    // end now stands.
    const auto dropEmptiedSection = [&](qsizetype end) {
        if (header < 0 || !emptied)
            return end;
        for (qsizetype i = header + 1; i < end; ++i) {
            if (!lines[i].trimmed().isEmpty())
                return end;
        }
        lines.remove(header, end - header);
        return header;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionHeader(lines[i])) {
            i = dropEmptiedSection(i);
            header = isDefaultsHeader(lines[i]) ? i : -1;
            emptied = false;
            continue;
        }
        if (header < 0)
            continue;
        const std::optional<QString> value = recordTypeValue(lines[i]);
        if (!value)
            continue;
        const QStringList others = withoutOurEntry(*value);
        // As many parts as before means our entry was not among them, so the line stays as it is.
        if (others.size() == value->split(u';').size())
            continue;
        changed = true;
        if (holdsEntries(others)) {
            lines[i] = kMimeType + u'=' + others.join(u';');
        } else {
            // The next line moves up into this index; stepping back makes the loop read it.
            lines.removeAt(i--);
            emptied = true;
        }
    }
    // The last section has no header after it to start this check.
    dropEmptiedSection(lines.size());
    // Returns the text as given, not rebuilt from lines, so a missing final newline does not look
    // like a change.
    if (!changed)
        return text;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return textOf(lines);
}

// Rewrites mimeapps.list with edit applied; a file left blank is removed.
// Returns whether it changed anything.
bool editMimeapps(QString (*edit)(const QString &), RegistrationResult &result)
{
    // False means either nothing to change or a failure; only result.error tells them apart. A
    // missing file is read as empty text.
    const QString path = mimeappsPath();
    QString text;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = CommandLineText::tr("cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    const QString edited = edit(text);
    if (edited == text)
        return false;
    // The file exists at this point: a missing one gives empty text, and a blank result without a
    // change has already returned.
    if (edited.trimmed().isEmpty()) {
        if (!QFile::remove(path)) {
            result.error = CommandLineText::tr("cannot remove %1").arg(path);
            return false;
        }
        return true;
    }
    QString error;
    if (!writeFile(path, edited.toUtf8(), error)) {
        result.error = error;
        return false;
    }
    return true;
}

// --- the database tools ----------------------------------------------------

void runDatabaseTool(const QString &tool, const QString &folder, RegistrationResult &result)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        result.warnings.append(
            CommandLineText::tr("%1 not found; %2 was not updated").arg(tool, folder));
        return;
    }
    // Without the folder there is nothing to index, so no warning is given.
    if (!QFileInfo(folder).isDir())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    // Waits up to 60 seconds; a tool still running after that is killed and reported like one that
    // failed.
    const bool finished = process.waitForFinished(60 * 1000);
    if (!finished)
        process.kill();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        result.warnings.append(CommandLineText::tr("%1 %2 failed%3")
                                   .arg(tool, folder,
                                        output.isEmpty() ? QString() : QStringLiteral(": ") + output));
        return;
    }
    result.done.append(CommandLineText::tr("updated %1").arg(folder));
}

void runDatabaseTools(const QString &home, RegistrationResult &result)
{
    runDatabaseTool(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"), result);
    runDatabaseTool(QStringLiteral("update-desktop-database"),
                    home + QStringLiteral("/applications"), result);
}

} // namespace

// Files from an earlier run are written again, so registering after the program has moved puts its
// new path in the desktop entry.
RegistrationResult registerForUser(const QString &executablePath)
{
    RegistrationResult result;
    const QString home = dataHome();
    for (const QString &relative : shippedFiles()) {
        QFile shipped(kResourceRoot + u'/' + relative);
        if (!shipped.open(QIODevice::ReadOnly)) {
            result.error = CommandLineText::tr("cannot read %1").arg(shipped.fileName());
            return result;
        }
        QByteArray contents = shipped.readAll();
        if (relative == kDesktopFile)
            contents = desktopEntryFor(contents, executablePath);
        const QString target = home + u'/' + relative;
        if (!writeFile(target, contents, result.error))
            return result;
        result.done.append(CommandLineText::tr("installed %1").arg(target));
    }
    // The tools index what lies in the folders, so they run after the files are written.
    runDatabaseTools(home, result);
    if (editMimeapps(withDefaultEntry, result))
        result.done.append(
            CommandLineText::tr("set %1=%2 in %3").arg(kMimeType, kDesktopId, mimeappsPath()));
    return result;
}

RegistrationResult unregisterForUser()
{
    RegistrationResult result;
    const QString home = dataHome();
    const QString iconRoot = home + QStringLiteral("/icons");
    for (const QString &relative : shippedFiles()) {
        const QString target = home + u'/' + relative;
        // isFile follows links, so isSymLink is needed to catch a link whose target is gone. Files
        // that are not there are passed over, which lets this run twice.
        if (!QFileInfo(target).isFile() && !QFileInfo(target).isSymLink())
            continue;
        if (!QFile::remove(target)) {
            result.error = CommandLineText::tr("cannot remove %1").arg(target);
            return result;
        }
        result.done.append(CommandLineText::tr("removed %1").arg(target));
        // The folders made for the icons go when they are left empty.
        QDir folder = QFileInfo(target).dir();
        // cdUp goes to the parent, from which the empty folder is removed by name. The climb ends
        // at the first folder that still holds something or lies outside icons; the icons folder
        // itself goes too if empty.
        while (folder.absolutePath().startsWith(iconRoot) && folder.isEmpty()) {
            const QString name = folder.dirName();
            if (!folder.cdUp() || !folder.rmdir(name))
                break;
        }
    }
    if (editMimeapps(withoutDefaultEntry, result))
        result.done.append(
            CommandLineText::tr("removed %1=%2 from %3").arg(kMimeType, kDesktopId, mimeappsPath()));
    // editMimeapps returns false for no change as well, so its failure is looked for here.
    if (!result.ok())
        return result;
    runDatabaseTools(home, result);
    return result;
}
