#pragma once

// Shared pieces of the widget tests: a sandbox for settings and files, a
// catalog written to disk, the main window built from its parts at a fixed
// date, a driver for modal dialogs, and the record file's byte forms.

#include "dailytarget.h"
#include "documentcommands.h"
#include "edithistory.h"
#include "foodcatalog.h"
#include "mainframe.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "recentfilelist.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QListWidget;

namespace GuiTest {

// Every QSettings store of the process, native and INI, lives in a fresh
// temporary folder for as long as this object does. (XDG folders and the
// standard paths' test mode are set for the whole process before main.)
class SettingsSandbox
{
public:
    SettingsSandbox();
    ~SettingsSandbox();
    QString path() const { return m_dir.path(); }
    // The file the program's own store is kept in.
    QString programStoreFile() const;

private:
    QTemporaryDir m_dir;
};

// The lines of the four catalog files, by category: 主食, 主菜, 副菜, 汁物.
using CatalogLines = std::array<QStringList, 4>;

// The catalog most tests use. Staples hold ごはん twice; the second line's
// calories are ignored.
const CatalogLines &sampleCatalog();
// Writes the four catalog files (UTF-8, LF) into dir; false on failure.
bool writeCatalog(const QString &dir, const CatalogLines &lines = sampleCatalog());

// The main window assembled from its parts as the program does, showing a
// fixed date, with the catalog loaded from catalogDir.
class MainWindowRig
{
public:
    MainWindowRig(QDate date, const QString &catalogDir);
    ~MainWindowRig();

    CPomariDoc document;
    FoodCatalog catalog;
    EditHistory history{document};
    RecentFileList recentFiles;
    DailyTarget dailyTarget;
    DocumentCommands commands{document, recentFiles};
    std::unique_ptr<CMainFrame> frame;
    CPomariView *view = nullptr;
    bool catalogLoaded = false;

    QAction *action(const char *objectName) const;
    // Shows the window and waits until it is the active window.
    bool showActive();
    // The texts of one of the view's lists (breakfastList, lunchList, dinnerList).
    QStringList viewEntries(const char *listName) const;
    QString viewText(const char *labelName) const;
};

// A command as the user finds it: its action's object name, the menu that
// holds it, its item text and its status bar prompt.
struct CommandPlace
{
    const char *action;
    const char *menu;
    QString text;
    QString prompt;
};
// Checks each command against the window (QCOMPARE inside: check
// QTest::currentTestFailed() after it).
void verifyCommands(const MainWindowRig &rig, const QList<CommandPlace> &commands);

// Waits (processing events) until the active modal widget has the given
// object name; nullptr after timeoutMs.
QWidget *waitForModal(const QString &objectName, int timeoutMs = 5000);
// Closes every open modal widget, innermost first, so that the exec() calls
// under the current one return.
void closeAllModals();
// The object name of the active modal widget, or "(none)".
QString activeModalName();

// Every helper below also arms, once per process, a watchdog that fails the
// running test and closes all modal widgets when one stays on top for 20 s
// with nothing driving it, so that no test can hang on a dialog.

// Expects a modal widget with the given object name to open soon after
// construction (typically from a call made right after that blocks in
// exec()), and runs the handler on it inside its event loop. The handler
// must close the dialog; if it does not, or fails a check, or the dialog
// never opens, every modal widget is closed so that nothing hangs and
// finish() reports what went wrong.
class ModalExpectation : public QObject
{
public:
    using Handler = std::function<void(QWidget *)>;
    ModalExpectation(const QString &objectName, Handler handler, int timeoutMs = 5000);

    // Waits for the handler to have run; true when it ran on the expected
    // dialog and that dialog was closed by it.
    bool finish();
    QString failure() const { return m_failure; }

private:
    void run();

    QString m_objectName;
    Handler m_handler;
    int m_timeoutMs;
    bool m_done = false;
    QString m_failure;
};

// Verifies inside a test function (or any function returning void) that the
// expected modal dialog came and was handled; returns when it was not.
#define GUITEST_FINISH_MODAL(expectation)                                                      \
    do {                                                                                       \
        const bool handled_ = (expectation).finish();                                          \
        if (QTest::currentTestFailed())                                                        \
            return;                                                                            \
        if (!handled_)                                                                         \
            QFAIL(qPrintable((expectation).failure()));                                        \
    } while (false)

// Runs dialog.exec() with the handler (the last argument) driving the
// dialog, found by its object name, and stores what exec() returned.
#define GUITEST_EXEC_MODAL(result, dialog, ...)                                                \
    do {                                                                                       \
        GuiTest::ModalExpectation expectation_((dialog).objectName(), __VA_ARGS__);            \
        (result) = (dialog).exec();                                                            \
        GUITEST_FINISH_MODAL(expectation_);                                                    \
    } while (false)

// Watches for modal widgets opened during its life (over the one active
// when it was made, if any), closing each one it sees and remembering its
// object name: for actions that must open nothing, and so that an
// unexpected message box fails a test instead of hanging it.
class UnexpectedModalWatch : public QObject
{
public:
    UnexpectedModalWatch();
    const QStringList &seen() const { return m_seen; }

private:
    QPointer<QWidget> m_base;
    QStringList m_seen;
};

// Handles the modal widget named objectName once it comes up, from a timer
// rather than a nested event loop: for a box that a file watcher opens, or
// one that opens while another is closing. Sets *handled before the handler
// runs.
void handleLater(QObject *owner, const QString &objectName, std::function<void(QWidget *)> handler,
                 bool *handled);

// Inside the item picker: selects the category, clicks the first entry
// with the given text and presses OK.
void chooseInPicker(QWidget *picker, int category, const QString &item);
// Inside the meal entry dialog: presses "...", picks the item in the picker
// as above, and checks that the item field shows it.
void pickThroughEntryDialog(QWidget *entryDialog, int category, const QString &item);
// Clicks a row of a list as the user does (the list must be shown).
void clickRow(QListWidget *list, int row, Qt::KeyboardModifiers modifiers = {});

// The record file's forms: a little-endian 32-bit count, and a text as
// FF FE FF, a one-byte length in UTF-16 code units, then the code units in
// little-endian order (texts shorter than 255 units only).
QByteArray le32(quint32 value);
QByteArray recordText(const QString &text);

} // namespace GuiTest
