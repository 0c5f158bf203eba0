// The main window, its day view and the program's start-up and shut-down.

#include "askedquestions.h"
#include "guitestsupport.h"

#include "../docfixture.h"

#include "aboutdlg.h"
#include "calendarcursor.h"
#include "crashrecovery.h"
#include "dialogunits.h"
#include "formtemplate.h"
#include "pomariapp.h"
#include "showntitle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace GuiTest;

namespace {

// A fixed day keeps the window tests independent of the date they run on. 2020-02-29 is a
// Saturday, and one step forward leaves both the week's last working days and the month: the next
// day is Sunday, March 1st.
const QDate kLeapDay(2020, 2, 29);

// Qt counts weekdays from 1 for Monday to 7 for Sunday, and the string starts with Monday at index
// 0, hence the minus one. Saturday, 2020-02-29, gives 6, index 5 and so 土. The date must be valid:
// an invalid one has weekday 0 and would index -1.
QString weekdayKanji(QDate date)
{
    static const QString names = QStringLiteral("月火水木金土日");
    return names.at(date.dayOfWeek() - 1);
}

// Builds the header text apart from the view's own code, so that the two can be compared. Month
// and day are padded to two digits: 2020-03-01 gives "2020年03月01日(日) の食事内容".
QString expectedHeader(QDate date)
{
    return QString::asprintf("%04d年%02d月%02d日(", date.year(), date.month(), date.day())
           + weekdayKanji(date) + QStringLiteral(") の食事内容");
}

// The form under which a day's meals are stored, such as "20200229". dayNavigation compares it
// with the view's own GetDateKey, so a change to the key's form must be made here as well.
QString dateKey(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// A snapshot of the sizes of the three meal tables. Tests take one before and one after moving or
// refreshing the view, to see that merely looking at a day stores nothing.
struct EntryCounts
{
    qsizetype breakfast, lunch, dinner;
    // QCOMPARE needs this operator; the defaulted form compares the three counts member by member.
    bool operator==(const EntryCounts &) const = default;
};

EntryCounts entryCounts(const MealLog &log)
{
    return {log.m_breakfast.GetCount(), log.m_lunch.GetCount(), log.m_dinner.GetCount()};
}

// QCOMPARE finds this overload through the argument's namespace and prints a failure as, say, "{0,
// 0, 1}". It has to stay in the namespace of EntryCounts for that. The returned array is allocated
// by QTest::toString and belongs to the caller.
char *toString(const EntryCounts &counts)
{
    return QTest::toString(QStringLiteral("{%1, %2, %3}")
                               .arg(counts.breakfast)
                               .arg(counts.lunch)
                               .arg(counts.dinner));
}

// The visible items of a menu, a separator as "-", a disabled item marked
// with a leading "!".
QStringList menuItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        // Hidden actions exist in the menu but the user does not see them. Without this skip, the
        // file menu of a program with no history would also list its four empty recent-file
        // entries.
        if (!action->isVisible())
            continue;
        // A separator is told apart first because its text says nothing. Other items keep their
        // raw text, mnemonic and shortcut included, as in "開く(&O)...\tCtrl+O".
        if (action->isSeparator())
            items.append(QStringLiteral("-"));
        else
            items.append((action->isEnabled() ? QString() : QStringLiteral("!")) + action->text());
    }
    return items;
}

// Builds a command line as the program would receive it: its name first, then the options, then
// any files. The catalog folder is named explicitly so that the start-up reads the test's food
// lists.
QStringList appArguments(const QString &catalogDir, const QStringList &files = {})
{
    return QStringList{QStringLiteral("pomari"), QStringLiteral("--catalog"), catalogDir} + files;
}

// Runs the start-up; true when it goes on to the event loop without having
// asked or told the user anything.
bool startsUp(CPomariApp &app)
{
    // The watch has to stand before InitInstance runs, since a box can come up while the start-up
    // is still under way.
    UnexpectedModalWatch noMessage;
    // An empty result means that the program goes on to its event loop; a value is the exit status
    // of a start-up that gave up.
    const std::optional<int> failure = app.InitInstance();
    // Lets the event loop run briefly, so that a message queued during the start-up shows up
    // before the watch is read.
    QTest::qWait(20);
    // The caller's QVERIFY would report no more than a false result, so the status and the names
    // of the boxes are printed here.
    if (failure)
        qWarning("start-up failed with status %d", *failure);
    if (!noMessage.seen().isEmpty())
        qWarning("start-up showed %s", qPrintable(noMessage.seen().join(u',')));
    return !failure && noMessage.seen().isEmpty();
}

} // namespace

// Tests the program in two ways. The start-up tests build a CPomariApp from a command line, run
// InitInstance, look at its frame, view and document and end with ExitInstance. The others use a
// MainWindowRig, which holds a document, view and frame on a chosen day without the start-up.
// QtTest runs init and cleanup around each test and each row of a _data table. Where a box is to
// appear, its handler or answer is set up before the action that opens it, because a modal box
// holds up the code that triggered it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Start-up and shut-down through CPomariApp.
    void startupWithoutFile();
    void startupWithRecordFile();
    void startupCatalogMissing_data();
    void startupCatalogMissing();
    void startupBoxesCentredOnScreen_data();
    void startupBoxesCentredOnScreen();
    void noDisplayMessage();
    void recentFilesSurviveRuns();
    void noRecentFilesShowsPlaceholder();
    void unreadableRecentFileIsForgotten();
    void startupReopensTheDiary_data();
    void startupReopensTheDiary();

    // The window's menus, keys, tool bar and status bar.
    void menus_data();
    void menus();
    void newHasShortcutButNoMenuItem();
    void ctrlQEnds_data();
    void ctrlQEnds();
    void shortcutsOpenTheirDialogs_data();
    void shortcutsOpenTheirDialogs();
    void keysWithoutCommandChangeNothing_data();
    void keysWithoutCommandChangeNothing();
    void toolBarSlots();
    void toolTips_data();
    void toolTips();
    void statusTips_data();
    void statusTips();
    void statusBarIndicators();
    void fixedSize();

    // The day view.
    void dayViewShowsPreparedDay();
    void labelFonts_data();
    void labelFonts();
    void mealCaptions_data();
    void mealCaptions();
    void dayNavigation_data();
    void dayNavigation();
    void refreshAddsNoEntries();
    void viewGeometry_data();
    void viewGeometry();
    void listsSideBySide();

    void aboutBox();

private:
    // One folder for the whole class, so files written by one test are still there for the next.
    // Tests that need a damaged or missing file take a folder of their own or a file name of their
    // own.
    QTemporaryDir m_files;
    // Filled once by initTestCase and then shared. A test that needs an incomplete catalog must
    // write its own copy instead of removing files here.
    QString m_catalogDir;
    // Stands for the length of one test or data row, so that the recent files and settings of one
    // do not reach the next.
    std::unique_ptr<SettingsSandbox> m_settings;
};

// QtTest calls this once, before the first test. If a check fails here, the tests are not run, as
// there would be no catalog for them to load.
void TestMainWindow::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_catalogDir = m_files.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
}

// Runs before each data row too, not just once per test function. The tests count on an empty
// store here: noRecentFilesShowsPlaceholder would fail if an earlier test's recent files were
// still listed.
void TestMainWindow::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
}

// Runs after a failed test as well. A failing check returns at once and can leave a box open, a
// prepared answer unused or a tool tip showing. The settings go last, so that whatever is closed
// here still finds the test's store.
void TestMainWindow::cleanup()
{
    dropScript();
    closeAllModals();
    QToolTip::hideText();
    m_settings.reset();
}

// ---------------------------------------------------------------------------
// Start-up

void TestMainWindow::startupWithoutFile()
{
    // The date is read before and after the start-up. If midnight falls in between, the view may
    // show either day, and both headers are accepted below.
    const QDate before = QDate::currentDate();
    CPomariApp app(appArguments(m_catalogDir));
    QVERIFY(startsUp(app));
    const QDate after = QDate::currentDate();

    CMainFrame *frame = app.mainFrame();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    // Until a log is opened or begun, the caption is the program's name alone, although the
    // document already has the title 無題. Ctrl+N at the end of this test changes it to the usual
    // form.
    QCOMPARE(shownTitle(frame), QStringLiteral("ハルモ"));
    QCOMPARE(app.document()->GetTitle(), QStringLiteral("無題"));
    QVERIFY(app.document()->GetPathName().isEmpty());
    QVERIFY(!app.document()->IsModified());

    const QString header = app.view()->findChild<QLabel *>(QStringLiteral("dateLabel"))->text();
    QVERIFY2(header == expectedHeader(before) || header == expectedHeader(after),
             qPrintable(header));
    QCOMPARE(app.view()->findChild<QLabel *>(QStringLiteral("totalLabel"))->text(),
             QStringLiteral("合計カロリー：0 kcal"));
    for (const char *list : {"breakfastList", "lunchList", "dinnerList"})
        QCOMPARE(app.view()->findChild<QListWidget *>(QLatin1String(list))->count(), 0);

    // A new log by its shortcut gives the usual "<title> - Pomari" caption.
    QApplication::setActiveWindow(frame);
    // A shortcut reaches its action only in an active window, so the key press has to wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(shownTitle(frame), QStringLiteral("無題 - Pomari"));
    QCOMPARE(app.ExitInstance(0), 0);
}

void TestMainWindow::startupWithRecordFile()
{
    // The start-up shows the current day, so the log must be written under today's key for its
    // entries to appear.
    const QDate today = QDate::currentDate();
    const QString path = m_files.filePath(QStringLiteral("今日の献立.pmr"));
    {
        // The writing document lives in a block of its own and is gone before the program opens
        // the file. What the view shows can then have come from the file alone.
        CPomariDoc written;
        const QString key = CalendarCursor(today).GetDateKey();
        setMeal(written, key, Meal::Breakfast, {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
        setMeal(written, key, Meal::Dinner, {QStringLiteral("ハンバーグ")});
        // Another day's entries must not show.
        setMeal(written, CalendarCursor(today.addDays(1)).GetDateKey(), Meal::Lunch,
                {QStringLiteral("パン")});
        QVERIFY(written.OnSaveDocument(path).ok());
    }

    CPomariApp app(appArguments(m_catalogDir, {path}));
    QVERIFY(startsUp(app));
    // Should midnight pass between writing the log and starting, the entries would belong to
    // yesterday. This check says so plainly, before the comparisons below fail in a puzzling way.
    QVERIFY2(app.view()->cursor().date() == today, "the day changed during the test");

    CMainFrame *frame = app.mainFrame();
    QVERIFY(frame->isVisible());
    QCOMPARE(shownTitle(frame), QStringLiteral("今日の献立.pmr - Pomari"));
    QCOMPARE(app.document()->GetPathName(), path);
    QVERIFY(!app.document()->IsModified());

    // Reads a list's rows from top to bottom, so the comparisons check the order of the entries as
    // well as their texts.
    const auto entries = [&app](const char *name) {
        QStringList texts;
        const auto *list = app.view()->findChild<QListWidget *>(QLatin1String(name));
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    };
    QCOMPARE(entries("breakfastList"),
             (QStringList{QStringLiteral("ごはん(252kcal)"), QStringLiteral("みそ汁(50kcal)")}));
    QCOMPARE(entries("lunchList"), QStringList());
    QCOMPARE(entries("dinnerList"), QStringList{QStringLiteral("ハンバーグ(450kcal)")});
    // 252 + 50 for breakfast and 450 for dinner make 752. Had tomorrow's パン been counted, its 158
    // kcal would have made it 910.
    QCOMPARE(app.view()->findChild<QLabel *>(QStringLiteral("totalLabel"))->text(),
             QStringLiteral("合計カロリー：752 kcal"));
    // The file opened at start-up is a recent file.
    QCOMPARE(app.recentFiles().paths(), QStringList{QFileInfo(path).absoluteFilePath()});
    QCOMPARE(app.ExitInstance(0), 0);
}

// Each row takes one or two files out of a full catalog and gives the file name that the message
// has to contain. With two files missing, the row expects the name of hukusai.txt.
void TestMainWindow::startupCatalogMissing_data()
{
    QTest::addColumn<QStringList>("missingFiles");
    QTest::addColumn<QString>("namedFile");

    QTest::newRow("main dishes missing")
        << QStringList{QStringLiteral("syusai.txt")} << QStringLiteral("syusai.txt");
    QTest::newRow("staples missing")
        << QStringList{QStringLiteral("syupomari.txt")} << QStringLiteral("syupomari.txt");
    QTest::newRow("soups missing, the last file opened")
        << QStringList{QStringLiteral("sirumono.txt")} << QStringLiteral("sirumono.txt");
    QTest::newRow("side dishes and soups missing: the first is named")
        << QStringList{QStringLiteral("hukusai.txt"), QStringLiteral("sirumono.txt")}
        << QStringLiteral("hukusai.txt");
}

void TestMainWindow::startupCatalogMissing()
{
    QFETCH(QStringList, missingFiles);
    QFETCH(QString, namedFile);

    // A private catalog, as the files removed below would otherwise be missing for the tests that
    // follow.
    QTemporaryDir dir;
    QVERIFY(writeCatalog(dir.path()));
    // The removal is checked: a name that writeCatalog did not write would leave the catalog
    // complete and the test without its cause.
    for (const QString &name : missingFiles)
        QVERIFY(QFile::remove(dir.filePath(name)));

    CPomariApp app(appArguments(dir.path()));
    // Set up before InitInstance, which does not return while the box is open. The handler checks
    // the box and then closes it with its one button.
    ModalExpectation failureBox(QStringLiteral("startupFailureBox"), [&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("空のドキュメントの作成に失敗しました。"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Pomari"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY2(box->informativeText().contains(namedFile), qPrintable(box->informativeText()));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().constFirst()), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    // The status is kept to be compared below: 2 stands for a catalog that could not be loaded,
    // while noDisplayMessage expects 1 for a missing display.
    const std::optional<int> status = app.InitInstance();
    GUITEST_FINISH_MODAL(failureBox);
    // Checked before the value is read, because reading an empty optional is undefined.
    QVERIFY(status.has_value());
    QCOMPARE(*status, 2);
    // Nothing was built to go on with.
    QVERIFY(!app.mainFrame());
    QVERIFY(!app.view());
}

// The situation selects what the test prepares, and the box is the object name of the message that
// this should bring up. The three boxes come from different points of the start-up.
void TestMainWindow::startupBoxesCentredOnScreen_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("box");

    QTest::newRow("catalog missing") << QStringLiteral("catalog") << QStringLiteral("startupFailureBox");
    QTest::newRow("file given cannot be read") << QStringLiteral("file") << QStringLiteral("warningBox");
    QTest::newRow("recovery offer") << QStringLiteral("orphan") << QStringLiteral("restoreBox");
}

// A box shown while start-up runs, before the user has a window to look
// at, is centred on the screen, not on where a window is not yet shown.
void TestMainWindow::startupBoxesCentredOnScreen()
{
    QFETCH(QString, situation);
    QFETCH(QString, box);

    QTemporaryDir dir;
    QString catalogDir = m_catalogDir;
    QStringList files;
    if (situation == u"catalog") {
        // The folder is empty, so the first catalog file looked for is already missing.
        catalogDir = dir.path();
    } else if (situation == u"file") {
        const QString cut = dir.filePath(QStringLiteral("cut.pmr"));
        // The file object ends with this branch and closes the file, so its two bytes are on disk
        // before the program tries to read them as a log.
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\xff\xfe") == 2);
        files.append(cut);
    } else {
        // The copy of a run that ended without cleaning up.
        const QString folder = CrashRecovery::defaultFolder();
        QVERIFY(QDir().mkpath(folder));
        // A recovery copy is named after the process that wrote it: process 4321 would leave
        // recovery-4321.pmr. This process's own number is used to form such a name.
        const QString copy = QDir(folder).filePath(
            QStringLiteral("recovery-%1.pmr").arg(QCoreApplication::applicationPid()));
        CPomariDoc unsaved;
        setMeal(unsaved, QStringLiteral("20200229"), Meal::Lunch, {QStringLiteral("パン")});
        QVERIFY(unsaved.OnSaveDocument(copy).ok());
        // The companion file has the same name with another ending: chopping the four characters
        // of ".pmr" turns recovery-4321.pmr into recovery-4321.path. Opening it for writing
        // creates it, and it stays empty.
        QFile path(copy.chopped(4) + QStringLiteral(".path"));
        QVERIFY(path.open(QIODevice::WriteOnly));
    }

    CPomariApp app(appArguments(catalogDir, files));
    // A start value far outside the tolerance, so that the check below fails if the handler never
    // ran.
    QPoint offset(-1000, -1000);
    ModalExpectation expectation(box, [&offset](QWidget *widget) {
        // The frame's geometry is measured, title bar included, against the part of the screen
        // that panels leave free.
        offset = widget->frameGeometry().center() - widget->screen()->availableGeometry().center();
        static_cast<QDialog *>(widget)->reject();
    });
    // The result is not checked because it depends on the row: the missing catalog ends the
    // start-up, as startupCatalogMissing shows. Here the box's place is what counts.
    app.InitInstance();
    GUITEST_FINISH_MODAL(expectation);
    // Halving odd widths and heights rounds the centres, so two pixels either way are allowed.
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
             qPrintable(QStringLiteral("off the screen's centre by %1, %2").arg(offset.x()).arg(offset.y())));
    app.ExitInstance(0);
}

// Needs a process of its own. This one already has a QApplication with a display, and the lack of
// one can be met only when a program starts.
void TestMainWindow::noDisplayMessage()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes both kinds of display and the platform choice that a test run may have set; with
    // QT_QPA_PLATFORM left in place, Qt could start without any display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QTemporaryDir empty;

    QProcess pomari;
    pomari.setProcessEnvironment(environment);
    // POMARI_EXECUTABLE must be defined by the build as a string literal, since QStringLiteral
    // cannot take a run-time string.
    pomari.setProgram(QStringLiteral(POMARI_EXECUTABLE));
    pomari.setArguments({QStringLiteral("--catalog"), empty.path()});
    pomari.start();
    QVERIFY2(pomari.waitForFinished(60000), qPrintable(pomari.errorString()));
    const QString errors = QString::fromUtf8(pomari.readAllStandardError());
    // A crash also ends a process, so the way it ended is compared before its exit code.
    QCOMPARE(pomari.exitStatus(), QProcess::NormalExit);
    // The catalog folder is empty as well, which would give status 2. Status 1 therefore shows
    // that the missing display is reported ahead of the missing catalog.
    QCOMPARE(pomari.exitCode(), 1);
    QVERIFY2(errors.contains(QStringLiteral("xvfb-run")), qPrintable(errors));
    QVERIFY(pomari.readAllStandardOutput().isEmpty());
}

void TestMainWindow::recentFilesSurviveRuns()
{
    // Five runs, each opening one log; the last name needs its "&" doubled
    // in the menu.
    QStringList paths;
    for (const QString &name : {QStringLiteral("一.pmr"), QStringLiteral("二.pmr"),
                                QStringLiteral("三.pmr"), QStringLiteral("四.pmr"),
                                QStringLiteral("朝&夕.pmr")}) {
        const QString path = m_files.filePath(name);
        QVERIFY(CPomariDoc().OnSaveDocument(path).ok());
        paths.append(path);
        // Each run lives for one pass of the loop and is destroyed before the next one starts, so
        // the list can pass from run to run only through the stored settings.
        CPomariApp run(appArguments(m_catalogDir, {path}));
        QVERIFY(startsUp(run));
        QCOMPARE(run.ExitInstance(0), 0);
    }

    // Stored most recent first, four at most.
    {
        QSettings stored(m_settings->programStoreFile(), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("Recent File List"));
        // The files were opened in the order of paths[0] to paths[4]. The newest, paths[4], is
        // therefore File1, paths[1] is File4, and paths[0], the fifth back, has dropped out.
        QCOMPARE(stored.value(QStringLiteral("File1")).toString(), paths[4]);
        QCOMPARE(stored.value(QStringLiteral("File2")).toString(), paths[3]);
        QCOMPARE(stored.value(QStringLiteral("File3")).toString(), paths[2]);
        QCOMPARE(stored.value(QStringLiteral("File4")).toString(), paths[1]);
        QVERIFY(!stored.contains(QStringLiteral("File5")));
    }

    CPomariApp app(appArguments(m_catalogDir));
    QVERIFY(startsUp(app));
    CMainFrame *frame = app.mainFrame();
    const auto recent = [frame](int number) {
        return frame->findChild<QAction *>(QStringLiteral("actionRecentFile%1").arg(number));
    };
    // The placeholder and the numbered entries exclude each other: with a history the former is
    // hidden, as noRecentFilesShowsPlaceholder checks the other way round.
    QVERIFY(!frame->findChild<QAction *>(QStringLiteral("actionRecentPlaceholder"))->isVisible());
    // In a menu text a single "&" marks the key for the next character and is not drawn. The name
    // 朝&夕.pmr must therefore be given as 朝&&夕.pmr to be shown as it is.
    QCOMPARE(recent(1)->text(), QStringLiteral("&1 ") + m_files.filePath(QStringLiteral("朝&&夕.pmr")));
    QCOMPARE(recent(2)->text(), QStringLiteral("&2 ") + paths[3]);
    QCOMPARE(recent(3)->text(), QStringLiteral("&3 ") + paths[2]);
    QCOMPARE(recent(4)->text(), QStringLiteral("&4 ") + paths[1]);
    for (int number = 1; number <= 4; ++number)
        QVERIFY(recent(number)->isVisible() && recent(number)->isEnabled());

    // Opening one from the menu moves it to the top.
    UnexpectedModalWatch noMessage;
    // The third entry is paths[2], 三.pmr. Moved to the top, it pushes the former first entry down
    // to second place. The same action object then carries another file, which is why the texts
    // are read anew.
    recent(3)->trigger();
    QCOMPARE(noMessage.seen(), QStringList());
    QCOMPARE(app.document()->GetPathName(), paths[2]);
    QCOMPARE(shownTitle(frame), QStringLiteral("三.pmr - Pomari"));
    QCOMPARE(recent(1)->text(), QStringLiteral("&1 ") + paths[2]);
    QCOMPARE(recent(2)->text(), QStringLiteral("&2 ") + m_files.filePath(QStringLiteral("朝&&夕.pmr")));
    QCOMPARE(app.ExitInstance(0), 0);
}

void TestMainWindow::noRecentFilesShowsPlaceholder()
{
    CPomariApp app(appArguments(m_catalogDir));
    QVERIFY(startsUp(app));
    const QMenu *fileMenu = app.mainFrame()->findChild<QMenu *>(QStringLiteral("fileMenu"));
    QVERIFY(fileMenu);
    const QStringList items = menuItems(fileMenu);
    // The leading "!" comes from menuItems and means that the placeholder is there but greyed.
    QVERIFY2(items.contains(QStringLiteral("!最近使ったファイル")), qPrintable(items.join(u'|')));
    for (int number = 1; number <= 4; ++number) {
        QVERIFY(!app.mainFrame()
                     ->findChild<QAction *>(QStringLiteral("actionRecentFile%1").arg(number))
                     ->isVisible());
    }
    QCOMPARE(app.ExitInstance(0), 0);
    QSettings stored(m_settings->programStoreFile(), QSettings::IniFormat);
    QVERIFY(!stored.contains(QStringLiteral("Recent File List/File1")));
}

void TestMainWindow::unreadableRecentFileIsForgotten()
{
    const QString kept = m_files.filePath(QStringLiteral("kept.pmr"));
    const QString gone = m_files.filePath(QStringLiteral("gone.pmr"));
    QVERIFY(CPomariDoc().OnSaveDocument(kept).ok());
    // The result is ignored on purpose: normally there is no such file, and the call just makes
    // sure of it.
    QFile::remove(gone);
    {
        // Seeds the list the way an earlier run would have left it. The store is in a block so
        // that its destructor writes the values out before the program reads them. The readable
        // log must be File1, as the start-up reopens that one; the missing file would otherwise be
        // met at the start already.
        QSettings store(CPomariApp::kOrganization, CPomariApp::kApplication);
        store.setValue(QStringLiteral("Recent File List/File1"), kept);
        store.setValue(QStringLiteral("Recent File List/File2"), gone);
    }

    CPomariApp app(appArguments(m_catalogDir));
    QVERIFY(startsUp(app));
    CMainFrame *frame = app.mainFrame();
    QAction *second = frame->findChild<QAction *>(QStringLiteral("actionRecentFile2"));
    QVERIFY(second->isVisible());

    // The answer is prepared before the trigger, since the warning is asked and answered within
    // that call.
    Prompts::setNextAnswers({QMessageBox::Ok});
    second->trigger();
    // Shows that exactly one box was asked for and that it was the warning.
    QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("warningBox")});

    QVERIFY(!second->isVisible());
    QCOMPARE(app.recentFiles().paths(), QStringList{kept});
    // The log reopened at the start stays open.
    QCOMPARE(app.document()->GetPathName(), kept);
    QCOMPARE(app.ExitInstance(0), 0);
    QSettings stored(m_settings->programStoreFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(), kept);
    QVERIFY(!stored.contains(QStringLiteral("Recent File List/File2")));
}

// Each row goes through an earlier run, a change to the diary on disk, a possible crash copy and
// then the start under test. The rows set the order of preference: a FILE argument or a restored
// copy comes before the diary, and with the reopening switched off the window starts untitled.
void TestMainWindow::startupReopensTheDiary_data()
{
    QTest::addColumn<QString>("previousRun"); // "none", "without file" or "with diary"
    QTest::addColumn<bool>("switchedOff");    // that run turned the reopening off in 設定
    QTest::addColumn<QString>("diaryState");  // "kept", "removed", "folder removed" or "not a log"
    QTest::addColumn<QString>("argument");    // of this start: "", "FILE" or "--quick-add"
    QTest::addColumn<int>("recoveryAnswer");  // to a crash copy of an untitled log; 0: no copy
    QTest::addColumn<QString>("shown");       // "diary", "file", "restored" or "untitled"
    QTest::addColumn<QString>("status");      // %1: the diary's path

    // The hint belongs to a first start with the reopening on. The row with the reopening switched
    // off expects an empty status bar, though it has no log to show either.
    const QString invitation = QStringLiteral("食事を入力して Ctrl+S で記録ファイルを保存します。");
    QTest::newRow("first start")
        << "none" << false << "kept" << "" << 0 << "untitled" << invitation;
    QTest::newRow("first start, switched off")
        << "without file" << true << "kept" << "" << 0 << "untitled" << "";
    QTest::newRow("last log present")
        << "with diary" << false << "kept" << "" << 0 << "diary" << "";
    QTest::newRow("last log missing")
        << "with diary" << false << "removed" << "" << 0 << "untitled"
        << "前回の記録 %1 が見つかりません。";
    QTest::newRow("last log's folder missing")
        << "with diary" << false << "folder removed" << "" << 0 << "untitled"
        << "前回の記録 %1 が見つかりません。";
    // The diary still exists in this row, so the message gives the reason it could not be read
    // instead of saying that it was not found.
    QTest::newRow("last log unreadable")
        << "with diary" << false << "not a log" << "" << 0 << "untitled"
        << "前回の記録 %1 を開けません。予期しないファイル形式です。";
    QTest::newRow("switched off")
        << "with diary" << true << "kept" << "" << 0 << "untitled" << "";
    QTest::newRow("FILE given")
        << "with diary" << false << "kept" << "FILE" << 0 << "file" << "";
    // The quick entry works on the diary, so this row expects the same log as a plain start. The
    // test handles its dialog separately.
    QTest::newRow("--quick-add")
        << "with diary" << false << "kept" << "--quick-add" << 0 << "diary" << "";
    // The answers are stored as int to share a column with 0 for no copy; neither Yes nor No has
    // the value 0.
    QTest::newRow("recovery copy restored")
        << "with diary" << false << "kept" << "" << int(QMessageBox::Yes) << "restored" << "";
    QTest::newRow("recovery copy declined")
        << "with diary" << false << "kept" << "" << int(QMessageBox::No) << "diary" << "";
}

void TestMainWindow::startupReopensTheDiary()
{
    QFETCH(QString, previousRun);
    QFETCH(bool, switchedOff);
    QFETCH(QString, diaryState);
    QFETCH(QString, argument);
    QFETCH(int, recoveryAnswer);
    QFETCH(QString, shown);
    QFETCH(QString, status);

    const QString today = dateKey(QDate::currentDate());
    // A new folder for each row, inside the shared one. It can be removed whole for the "folder
    // removed" row without touching the other log, which lies outside it.
    QTemporaryDir diaryFolder(m_files.filePath(QStringLiteral("diary-XXXXXX")));
    QVERIFY(diaryFolder.isValid());
    const QString diary = diaryFolder.filePath(QStringLiteral("日記.pmr"));
    const QString given = m_files.filePath(QStringLiteral("別の記録.pmr"));
    {
        // The two logs differ in content: the diary has ごはん for today's breakfast and the other
        // log is empty. The checks can thus tell by the entries, not just by the path, which one
        // was opened.
        CPomariDoc written;
        setMeal(written, today, Meal::Breakfast, {QStringLiteral("ごはん")});
        QVERIFY(written.OnSaveDocument(diary).ok());
        QVERIFY(CPomariDoc().OnSaveDocument(given).ok());
    }
    if (previousRun != u"none") {
        // Opening the diary by its argument puts it at the top of the recent files, where the next
        // start looks for it.
        CPomariApp run(appArguments(m_catalogDir, previousRun == u"with diary" ? QStringList{diary}
                                                                               : QStringList()));
        QVERIFY(startsUp(run));
        if (switchedOff) {
            // The box must be found ticked, which shows that reopening is on until the user turns
            // it off. One click then unticks it, and OK takes the change over.
            ModalExpectation settings(QStringLiteral("settingsDialog"), [](QWidget *dialog) {
                auto *reopen = dialog->findChild<QCheckBox *>(QStringLiteral("reopenLastLogCheck"));
                QVERIFY(reopen);
                QCOMPARE(reopen->text(), QStringLiteral("起動時に前回の記録ファイルを開く"));
                QVERIFY(reopen->isChecked());
                reopen->click();
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            run.mainFrame()->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
            GUITEST_FINISH_MODAL(settings);
        }
        // The earlier run is ended before the diary is changed on disk, so that it cannot hold or
        // see the altered file.
        QCOMPARE(run.ExitInstance(0), 0);
    }
    QFile diaryFile(diary);
    if (diaryState == u"removed")
        QVERIFY(diaryFile.remove());
    else if (diaryState == u"folder removed")
        QVERIFY(diaryFolder.remove());
    else if (diaryState == u"not a log")
        QVERIFY(diaryFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && diaryFile.write("not a meal log\n") > 0 && diaryFile.flush());

    // A copy left behind by another test would bring up a question that the row does not expect,
    // so the folder is emptied first.
    const QString recoveryFolder = CrashRecovery::defaultFolder();
    QDir(recoveryFolder).removeRecursively();
    // Also runs when a check below fails and returns early. Being declared before the program
    // object, the guard acts after that object has been destroyed.
    const auto noCopiesLeft = qScopeGuard([&] { QDir(recoveryFolder).removeRecursively(); });
    if (recoveryAnswer) {
        // What a run that died with an untitled log leaves: its lock goes
        // with it.
        CPomariDoc crashed;
        setMeal(crashed, today, Meal::Lunch, {QStringLiteral("焼き魚")});
        // The recovery object is a temporary, gone at the end of this statement, while the copy it
        // wrote stays in the folder.
        CrashRecovery(crashed, recoveryFolder).writeCopy();
        // Makes sure that the copy counts as left behind. If it did not, the start would ask
        // nothing and the row would fail further on without a clear cause.
        QCOMPARE(CrashRecovery::findOrphans(recoveryFolder).size(), 1);
        Prompts::setNextAnswers({QMessageBox::StandardButton(recoveryAnswer)});
    }

    QStringList arguments = appArguments(m_catalogDir);
    if (!argument.isEmpty())
        arguments.append(argument == u"FILE" ? given : argument);
    CPomariApp app(arguments);
    if (argument == u"--quick-add") {
        QVERIFY(!app.InitInstance());
        // Set up after InitInstance has returned, because the dialog opens from the event loop and
        // not within the start-up. The diary must be open by the time it appears.
        ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
            QCOMPARE(app.document()->GetPathName(), diary);
            dialog->close();
        });
        GUITEST_FINISH_MODAL(quickAdd);
    } else {
        // The rows with a recovery copy expect an empty watch too: their question is answered by
        // the prepared answer and is checked just below by its name.
        UnexpectedModalWatch noMessage;
        QVERIFY(!app.InitInstance());
        QTest::qWait(20);
        QCOMPARE(noMessage.seen(), QStringList());
    }
    QCOMPARE(takeAskedNames(), recoveryAnswer ? QStringList{QStringLiteral("restoreBox")} : QStringList());

    CPomariDoc *document = app.document();
    // Looks a meal up under today's key and turns a missing entry into an empty list, so that both
    // cases can be compared in the same way.
    const auto items = [document, &today](Meal meal) {
        const std::optional<MealTable::Items> list = document->log().table(meal).FindMealList(today);
        return list ? list->toList() : ItemList();
    };
    QString title;
    if (shown == u"diary") {
        QCOMPARE(document->GetPathName(), diary);
        QCOMPARE(items(Meal::Breakfast), ItemList{QStringLiteral("ごはん")});
        title = QStringLiteral("日記.pmr - Pomari");
    } else if (shown == u"file") {
        QCOMPARE(document->GetPathName(), given);
        QCOMPARE(document->log(), MealLog());
        title = QStringLiteral("別の記録.pmr - Pomari");
    } else if (shown == u"restored") {
        // A restored log has no path and counts as modified, hence the "*" in its title. Its lunch
        // comes from the copy, and the empty breakfast shows that nothing of the diary was mixed
        // in.
        QCOMPARE(document->GetPathName(), QString());
        QCOMPARE(items(Meal::Lunch), ItemList{QStringLiteral("焼き魚")});
        QCOMPARE(items(Meal::Breakfast), ItemList());
        title = QStringLiteral("無題* - Pomari");
    } else {
        QCOMPARE(document->GetPathName(), QString());
        QCOMPARE(document->log(), MealLog());
        title = QStringLiteral("ハルモ");
    }
    QCOMPARE(document->IsModified(), shown == u"restored");
    QCOMPARE(shownTitle(app.mainFrame()), title);
    // Only the texts with a "%1" take the path, as arg() on a text without a marker prints a
    // warning. The path appears with the separators of the platform.
    QCOMPARE(app.mainFrame()->statusBar()->currentMessage(),
             status.contains(u"%1") ? status.arg(QDir::toNativeSeparators(diary)) : status);
    // A diary that is not there now stays the one to reopen, as when its
    // drive comes back.
    if (previousRun == u"with diary")
        QCOMPARE(app.recentFiles().paths().value(0), argument == u"FILE" ? given : diary);

    // A restored log is still marked as modified here; clearing the mark lets the run end with
    // nothing left unsaved.
    document->SetModifiedFlag(false);
    QCOMPARE(app.ExitInstance(0), 0);
}

// ---------------------------------------------------------------------------
// Menus, keys, tool bar, status bar

void TestMainWindow::menus_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("file") << 0 << QStringLiteral("ファイル(&F)")
                          << QStringList{QStringLiteral("開く(&O)...\tCtrl+O"),
                                         QStringLiteral("上書き保存(&S)\tCtrl+S"),
                                         QStringLiteral("名前を付けて保存(&A)..."),
                                         QStringLiteral("-"),
                                         QStringLiteral("!最近使ったファイル"),
                                         QStringLiteral("-"),
                                         QStringLiteral("アプリケーションの終了(&X)"),
                                         // Added after the original items.
                                         QStringLiteral("-"),
                                         QStringLiteral("CSV ファイルにエクスポート(&E)..."),
                                         QStringLiteral("印刷(&P)...\tCtrl+P"),
                                         QStringLiteral("PDF に書き出す..."),
                                         QStringLiteral("-"),
                                         QStringLiteral("バックアップから復元(&B)...")};
    // Added to the original menus, between ファイル and 操作; greyed with
    // nothing to undo or redo.
    QTest::newRow("edit") << 1 << QStringLiteral("編集(&E)")
                          << QStringList{QStringLiteral("!元に戻す(&U)\tCtrl+Z"),
                                         QStringLiteral("!やり直し(&R)\tCtrl+Y"),
                                         QStringLiteral("-"),
                                         QStringLiteral("コピー(&C)\tCtrl+C"),
                                         QStringLiteral("貼り付け(&P)\tCtrl+V")};
    QTest::newRow("operation") << 2 << QStringLiteral("操作(&M)")
                               << QStringList{QStringLiteral("入力(&I)"),
                                              QStringLiteral("次の日(&N)"),
                                              QStringLiteral("前の日(&B)"),
                                              QStringLiteral("-"),
                                              QStringLiteral("前日と同じ(&Y)"),
                                              QStringLiteral("日付を指定(&G)...\tCtrl+G"),
                                              QStringLiteral("今日(&T)\tCtrl+T"),
                                              QStringLiteral("クイック入力(&Q)...\tCtrl+K"),
                                              QStringLiteral("集計(&S)...\tCtrl+M"),
                                              QStringLiteral("食品の登録と編集(&F)...")};
    QTest::newRow("tools") << 3 << QStringLiteral("ツール(&T)")
                           << QStringList{QStringLiteral("設定(&O)...")};
    QTest::newRow("help") << 4 << QStringLiteral("ヘルプ(&H)")
                          << QStringList{QStringLiteral("バージョン情報 Pomari(&A)...")};
}

void TestMainWindow::menus()
{
    QFETCH(int, position);
    QFETCH(QString, title);
    QFETCH(QStringList, items);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    const QList<QAction *> bar = rig.frame->menuBar()->actions();
    // Catches a menu added or lost, and makes sure that the positions 0 to 4 of the rows exist
    // before they are used as an index.
    QCOMPARE(bar.size(), 5);
    QMenu *menu = bar.at(position)->menu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), title);
    QCOMPARE(menuItems(menu), items);
}

void TestMainWindow::newHasShortcutButNoMenuItem()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QAction *newAction = rig.action("actionNew");
    QVERIFY(newAction);
    // Looks through the items of each menu for the action itself and not for its text, so an entry
    // under another name would be found too.
    for (const QAction *menuAction : rig.frame->menuBar()->actions()) {
        for (const QAction *item : menuAction->menu()->actions())
            QVERIFY2(item != newAction, qPrintable(menuAction->text()));
    }
    for (const QAction *slot : rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"))->actions())
        QVERIFY(slot != newAction);
    QCOMPARE(newAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));

    // The shortcut works although no menu or button shows the action.
    const QString path = m_files.filePath(QStringLiteral("named.pmr"));
    // The log is given a name first, so that the effect of the shortcut can be seen: the path
    // becomes empty and the caption changes from named.pmr to 無題.
    QVERIFY(rig.document.OnSaveDocument(path).ok());
    QCOMPARE(shownTitle(rig.frame.get()), QStringLiteral("named.pmr - Pomari"));
    QVERIFY(rig.showActive());
    QTest::keyClick(rig.frame.get(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(rig.document.GetPathName().isEmpty());
    QCOMPARE(shownTitle(rig.frame.get()), QStringLiteral("無題 - Pomari"));
}

void TestMainWindow::ctrlQEnds_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ends");

    QTest::newRow("unmodified log: ends") << false << false << true;
    QTest::newRow("modified log: asks, キャンセル keeps it") << true << true << false;
}

void TestMainWindow::ctrlQEnds()
{
    QFETCH(bool, modified);
    QFETCH(bool, asked);
    QFETCH(bool, ends);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    // Ctrl+Q, as on the desktop, without a menu text of its own.
    QAction *exitAction = rig.action("actionExit");
    QCOMPARE(exitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(exitAction->text(), QStringLiteral("アプリケーションの終了(&X)"));
    // The mark alone decides whether closing asks, so no meal has to be entered for the modified
    // row.
    rig.document.SetModifiedFlag(modified);
    QVERIFY(rig.showActive());

    UnexpectedModalWatch watch;
    QTest::keyClick(rig.frame.get(), Qt::Key_Q, Qt::ControlModifier);
    QTest::qWait(50);
    // No answer is prepared for the question. The modified row expects what キャンセル leaves behind:
    // the window still open and the log still marked as modified.
    QCOMPARE(watch.seen(), asked ? QStringList{QStringLiteral("saveChangesBox")} : QStringList());
    QCOMPARE(rig.frame->isVisible(), !ends);
    QCOMPARE(rig.document.IsModified(), modified);
}

// The second row needs a log without a path: saving then has no file to write to and asks for a
// name, as 名前を付けて保存 does.
void TestMainWindow::shortcutsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Ctrl+O opens") << QStringLiteral("actionOpen")
                                  << QKeySequence(Qt::CTRL | Qt::Key_O)
                                  << QStringLiteral("openDialog");
    QTest::newRow("Ctrl+S saves an untitled log as")
        << QStringLiteral("actionSave") << QKeySequence(Qt::CTRL | Qt::Key_S)
        << QStringLiteral("saveAsDialog");
}

void TestMainWindow::shortcutsOpenTheirDialogs()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, dialog);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    QCOMPARE(rig.action(qPrintable(action))->shortcut(), shortcut);
    QVERIFY(rig.showActive());

    ModalExpectation expectation(dialog, [](QWidget *widget) {
        QVERIFY(qobject_cast<QDialog *>(widget));
        static_cast<QDialog *>(widget)->reject();
    });
    // The row's shortcut is taken apart into key and modifiers, so the combination just compared
    // with the action is the one pressed: Ctrl+O becomes Key_O with the control modifier.
    QTest::keyClick(rig.frame.get(), Qt::Key(shortcut[0].key()), shortcut[0].keyboardModifiers());
    GUITEST_FINISH_MODAL(expectation);
    // Both dialogs are dismissed, after which the log must be as untitled as before.
    QVERIFY(rig.document.GetPathName().isEmpty());
}

void TestMainWindow::keysWithoutCommandChangeNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Copying changes no record; pasting with no day copied changes nothing.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+V, nothing copied") << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Z, nothing to undo") << int(Qt::Key_Z) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Y, nothing to redo") << int(Qt::Key_Y) << int(Qt::ControlModifier);
    QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
}

// Presses a key once on the window and once on a list, then compares everything that could have
// changed with its state before: log, path, caption, day and entries.
void TestMainWindow::keysWithoutCommandChangeNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    // The clipboard belongs to the whole desktop session, so a day copied earlier would give
    // Ctrl+V something to paste.
    QGuiApplication::clipboard()->clear();
    MainWindowRig rig(kLeapDay, m_catalogDir);
    const QString path = m_files.filePath(QStringLiteral("keys.pmr"));
    setMeal(rig.document, dateKey(kLeapDay), Meal::Breakfast, {QStringLiteral("ごはん")});
    // Saving gives the log a path and leaves it unmodified, so the check for the mark below can
    // show a change.
    QVERIFY(rig.document.OnSaveDocument(path).ok());
    rig.document.UpdateAllViews();
    // A copy, not a reference: the later comparison would otherwise hold the log against itself.
    const MealLog logBefore = rig.document.log();
    const QString captionBefore = rig.frame->windowTitle();
    const QStringList entriesBefore = rig.viewEntries("breakfastList");
    QVERIFY(rig.showActive());

    // Focus on the window and on one of the day's lists.
    UnexpectedModalWatch watch;
    auto *list = rig.view->findChild<QListWidget *>(QStringLiteral("breakfastList"));
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget *target : {static_cast<QWidget *>(rig.frame.get()), static_cast<QWidget *>(list)}) {
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::qWait(50);
    }

    QCOMPARE(watch.seen(), QStringList());
    QVERIFY(!rig.document.IsModified());
    QVERIFY(rig.document.log() == logBefore);
    QCOMPARE(rig.document.GetPathName(), path);
    QCOMPARE(rig.frame->windowTitle(), captionBefore);
    QCOMPARE(rig.view->cursor().date(), kLeapDay);
    QCOMPARE(rig.viewText("dateLabel"), expectedHeader(kLeapDay));
    QCOMPARE(rig.viewEntries("breakfastList"), entriesBefore);
}

void TestMainWindow::toolBarSlots()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    auto *toolBar = rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(toolBar);
    const QList<QAction *> entries = toolBar->actions();
    QStringList names;
    for (const QAction *slot : entries)
        names.append(slot->isSeparator() ? QStringLiteral("-") : slot->objectName());
    // The order and the separator are compared along with the names. The buttons are then examined
    // one by one, skipping the separator, which has no button.
    QCOMPARE(names, (QStringList{QStringLiteral("actionOpen"), QStringLiteral("actionSave"),
                                 QStringLiteral("-"), QStringLiteral("actionInput"),
                                 QStringLiteral("actionPrevDay"), QStringLiteral("actionNextDay"),
                                 QStringLiteral("actionQuickAdd"), QStringLiteral("actionOverview")}));
    for (QAction *slot : entries) {
        if (slot->isSeparator())
            continue;
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(slot));
        QVERIFY2(button, qPrintable(slot->objectName()));
        QCOMPARE(button->size(), QSize(34, 35));
        QVERIFY2(!slot->icon().isNull(), qPrintable(slot->objectName()));
        // An icon can be set and still have no image to draw, for example when its file is
        // missing. Asking for a pixmap at the tool bar's size shows that there is one.
        QVERIFY2(!button->icon().pixmap(toolBar->iconSize()).isNull(),
                 qPrintable(slot->objectName()));
    }
}

void TestMainWindow::toolTips_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("open") << QStringLiteral("actionOpen") << QStringLiteral("開く");
    QTest::newRow("save") << QStringLiteral("actionSave") << QStringLiteral("保存");
    // An action without a tool tip of its own falls back on its text in Qt, so a button without
    // one needs something done in the program. These rows guard that.
    QTest::newRow("input: none") << QStringLiteral("actionInput") << QString();
    QTest::newRow("previous day: none") << QStringLiteral("actionPrevDay") << QString();
    QTest::newRow("next day: none") << QStringLiteral("actionNextDay") << QString();
    QTest::newRow("quick add") << QStringLiteral("actionQuickAdd") << QStringLiteral("クイック入力");
    QTest::newRow("overview") << QStringLiteral("actionOverview") << QStringLiteral("集計");
}

void TestMainWindow::toolTips()
{
    QFETCH(QString, action);
    QFETCH(QString, toolTip);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    auto *toolBar = rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QWidget *button = toolBar->widgetForAction(rig.action(qPrintable(action)));
    QVERIFY(button);

    QToolTip::hideText();
    // Hiding a tool tip may take a moment, and one still on screen would be taken for the
    // button's.
    QTRY_VERIFY(!QToolTip::isVisible());
    const QPoint inside = button->rect().center();
    // The event that Qt sends after the pointer has rested is sent directly, which saves the delay
    // and does not depend on where the real pointer is.
    QHelpEvent help(QEvent::ToolTip, inside, button->mapToGlobal(inside));
    QApplication::sendEvent(button, &help);
    if (toolTip.isEmpty()) {
        // That something does not appear can be seen only by waiting; 100 ms give a tool tip the
        // time to come up.
        QTest::qWait(100);
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), toolTip);
    }
    QToolTip::hideText();
}

void TestMainWindow::statusTips_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("statusTip");

    QTest::newRow("open") << QStringLiteral("actionOpen") << QStringLiteral("既存のドキュメントを開く");
    QTest::newRow("save") << QStringLiteral("actionSave")
                          << QStringLiteral("作業中のドキュメントを上書きして保存");
    QTest::newRow("save as") << QStringLiteral("actionSaveAs")
                             << QStringLiteral("作業中のドキュメントを新しい名前で保存");
    QTest::newRow("new") << QStringLiteral("actionNew") << QStringLiteral("新しいドキュメントを作成");
    QTest::newRow("about") << QStringLiteral("actionAbout")
                           << QStringLiteral("プログラム情報、バージョン、著作権を表示します。");
    QTest::newRow("exit") << QStringLiteral("actionExit")
                          << QStringLiteral("アプリケーションを終了し、ドキュメントの保存を指示");
    QTest::newRow("input: none") << QStringLiteral("actionInput") << QString();
    QTest::newRow("next day: none") << QStringLiteral("actionNextDay") << QString();
    QTest::newRow("previous day: none") << QStringLiteral("actionPrevDay") << QString();
    QTest::newRow("quick add") << QStringLiteral("actionQuickAdd")
                               << QStringLiteral("食品名で検索して追加");
    QTest::newRow("food editor") << QStringLiteral("actionFoodEditor")
                                 << QStringLiteral("食品の一覧に食品を登録、編集、削除します");
}

void TestMainWindow::statusTips()
{
    QFETCH(QString, action);
    QFETCH(QString, statusTip);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    QAction *command = rig.action(qPrintable(action));
    QVERIFY(command);
    QCOMPARE(command->statusTip(), statusTip);

    // What the message pane shows: a prompt, else the idle text when shown.
    QStatusBar *bar = rig.frame->statusBar();
    auto *ready = bar->findChild<QLabel *>(QStringLiteral("readyLabel"));
    // A message covers the idle label, so it is looked at first. With no message and the label
    // hidden the pane is empty, which is what a command without a prompt must give while it is
    // pointed at.
    const auto pane = [bar, ready] {
        return !bar->currentMessage().isEmpty() ? bar->currentMessage()
               : ready->isVisible()             ? ready->text()
                                                : QString();
    };
    const QString idle = QStringLiteral("準備完了");
    QCOMPARE(pane(), idle);

    // Pointing at the command in its menu, then at its tool bar button,
    // shows its prompt; a command without one empties the pane. Either
    // way the idle text comes back after.
    int places = 0;
    // Looks for the command in each menu, so a row need not say where it is placed.
    for (QAction *title : rig.frame->menuBar()->actions()) {
        QMenu *menu = title->menu();
        if (!menu->actions().contains(command))
            continue;
        ++places;
        // popup() returns at once, unlike exec(), so the test can go on and point at the item.
        menu->popup(rig.frame->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(command);
        QCOMPARE(pane(), statusTip);
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(pane(), idle);
    }
    auto *toolBar = rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    // The lookup gives null for a command that has no button, and the step is then skipped.
    if (QWidget *button = toolBar->widgetForAction(command)) {
        ++places;
        QTest::mouseMove(button);
        // Pointer moves arrive through the event loop, so the pane is tried repeatedly; the menu
        // item above was set directly and is checked at once.
        QTRY_COMPARE(pane(), statusTip);
        QTest::mouseMove(rig.view);
        QTRY_COMPARE(pane(), idle);
    }
    // This is the case of 新規, for which newHasShortcutButNoMenuItem checks that neither a menu nor
    // the tool bar holds it.
    if (places == 0) {
        // Reached by its shortcut only: the prompt as the action gives it.
        QVERIFY(command->showStatusText(rig.frame.get()));
        QCOMPARE(pane(), statusTip);
        // An empty prompt is what Qt sends when the pointer leaves a command. The braces are
        // needed: with parentheses the line would declare a function.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(rig.frame.get(), &leave);
        QCOMPARE(pane(), idle);
    }
}

void TestMainWindow::statusBarIndicators()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    QStatusBar *bar = rig.frame->statusBar();
    auto *ready = bar->findChild<QLabel *>(QStringLiteral("readyLabel"));
    QVERIFY(ready);
    QCOMPARE(ready->text(), QStringLiteral("準備完了"));
    QVERIFY(ready->isVisible());
    QVERIFY(bar->currentMessage().isEmpty());

    // CAP, NUM, SCRL from left to right, right of 準備完了.
    int left = ready->geometry().right();
    for (const auto &[name, text] : {std::pair{"capIndicator", "CAP"}, std::pair{"numIndicator", "NUM"},
                                     std::pair{"scrlIndicator", "SCRL"}}) {
        auto *indicator = bar->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(indicator, name);
        QCOMPARE(indicator->text(), QLatin1String(text));
        QVERIFY2(indicator->isVisible(), name);
        QVERIFY2(indicator->geometry().left() > left, name);
        left = indicator->geometry().left();
    }
}

void TestMainWindow::fixedSize()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    CMainFrame *frame = rig.frame.get();
    QCOMPARE(frame->size(), QSize(600, 360));
    // The size is held by equal minimum and maximum sizes. Any later resize is clamped to them,
    // which the request for 800 x 600 at the end tries out.
    QCOMPARE(frame->minimumSize(), QSize(600, 360));
    QCOMPARE(frame->maximumSize(), QSize(600, 360));
    QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(frame->windowFlags() & Qt::WindowCloseButtonHint);

    frame->resize(800, 600);
    QCOMPARE(frame->size(), QSize(600, 360));
}

// ---------------------------------------------------------------------------
// The day view

void TestMainWindow::dayViewShowsPreparedDay()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.catalogLoaded);
    const QString key = dateKey(kLeapDay);
    // The foods are stored in an order of their own, and the list is expected to keep it: みそ汁
    // before ごはん.
    setMeal(rig.document, key, Meal::Breakfast, {QStringLiteral("みそ汁"), QStringLiteral("ごはん")});
    setMeal(rig.document, key, Meal::Lunch, {QStringLiteral("ケーキ")});
    // The same dish twice makes two rows and counts twice in the total.
    setMeal(rig.document, key, Meal::Dinner,
            {QStringLiteral("ハンバーグ"), QStringLiteral("サラダ"), QStringLiteral("ハンバーグ")});
    // Neighbouring days do not count.
    setMeal(rig.document, dateKey(kLeapDay.addDays(-1)), Meal::Lunch, {QStringLiteral("パン")});
    setMeal(rig.document, dateKey(kLeapDay.addDays(1)), Meal::Lunch, {QStringLiteral("パン")});
    // The mark is cleared before the refresh, so the last check of this test would catch a view
    // that changes the log while drawing it.
    rig.document.SetModifiedFlag(false);
    rig.document.UpdateAllViews();

    QCOMPARE(rig.viewText("dateLabel"), QStringLiteral("2020年02月29日(土) の食事内容"));
    QCOMPARE(rig.viewEntries("breakfastList"),
             (QStringList{QStringLiteral("みそ汁(50kcal)"), QStringLiteral("ごはん(252kcal)")}));
    // The calorie value is empty for ケーキ, so the brackets hold the unit alone and the dish adds
    // nothing to the total.
    QCOMPARE(rig.viewEntries("lunchList"), QStringList{QStringLiteral("ケーキ(kcal)")});
    QCOMPARE(rig.viewEntries("dinnerList"),
             (QStringList{QStringLiteral("ハンバーグ(450kcal)"), QStringLiteral("サラダ(40kcal)"),
                          QStringLiteral("ハンバーグ(450kcal)")}));
    // 50 + 252 for breakfast, nothing for lunch and 450 + 40 + 450 for dinner make 1242. The パン of
    // the days before and after is left out.
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：1242 kcal"));
    QVERIFY(!rig.document.IsModified());
}

void TestMainWindow::labelFonts_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("date") << QStringLiteral("dateLabel");
    QTest::newRow("total") << QStringLiteral("totalLabel");
}

void TestMainWindow::labelFonts()
{
    QFETCH(QString, label);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    const auto *widget = rig.view->findChild<QLabel *>(label);
    QVERIFY(widget);
    QVERIFY(widget->font().bold());
    QCOMPARE(widget->font().pixelSize(), 20);
    // QFont tells what was asked for, QFontInfo what the system really uses. Both are checked, as
    // a missing font is replaced without notice.
    const QFontInfo resolved(widget->font());
    QVERIFY(resolved.bold());
    QCOMPARE(resolved.pixelSize(), 20);
    const QString family = resolved.family();
    // The installed Gothic font differs between systems, so any family with the word in its name,
    // in either script, will do.
    QVERIFY2(family == QStringLiteral("IPAPGothic") || family.contains(QStringLiteral("ゴシック"))
                 || family.contains(QStringLiteral("Gothic")),
             qPrintable(family));
}

void TestMainWindow::mealCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");

    QTest::newRow("breakfast") << QStringLiteral("breakfastCaption") << QStringLiteral("breakfastList")
                               << QStringLiteral("朝食");
    QTest::newRow("lunch") << QStringLiteral("lunchCaption") << QStringLiteral("lunchList")
                           << QStringLiteral("昼食");
    QTest::newRow("dinner") << QStringLiteral("dinnerCaption") << QStringLiteral("dinnerList")
                            << QStringLiteral("夕食");
}

void TestMainWindow::mealCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, list);
    QFETCH(QString, text);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    const auto *label = rig.view->findChild<QLabel *>(caption);
    const auto *listWidget = rig.view->findChild<QListWidget *>(list);
    QVERIFY(label);
    QVERIFY(listWidget);
    QCOMPARE(label->text(), text);
    // The caption stands right above its own list.
    const QRect captionRect = label->geometry();
    const QRect listRect = listWidget->geometry();
    // The two rectangles can be compared directly because both widgets are children of the view
    // and share its coordinates.
    QVERIFY(captionRect.bottom() <= listRect.top());
    // The caption must begin within the left half of its list. A caption that stood over a
    // neighbouring list would fail here.
    QVERIFY(captionRect.left() >= listRect.left() && captionRect.left() < listRect.center().x());
}

void TestMainWindow::dayNavigation_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("steps"); // n: next day, p: previous day
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("lunch");
    QTest::addColumn<QString>("total");

    const QStringList leapLunch{QStringLiteral("ごはん(252kcal)")};
    // 158 + 60 give the 218 kcal of the March rows.
    const QStringList marchLunch{QStringLiteral("パン(158kcal)"), QStringLiteral("スープ(60kcal)")};
    QTest::newRow("leap day to March 1st")
        << kLeapDay << QStringLiteral("n") << QDate(2020, 3, 1)
        << QStringLiteral("2020年03月01日(日) の食事内容") << marchLunch
        << QStringLiteral("合計カロリー：218 kcal");
    QTest::newRow("there and back")
        << kLeapDay << QStringLiteral("np") << kLeapDay
        << QStringLiteral("2020年02月29日(土) の食事内容") << leapLunch
        << QStringLiteral("合計カロリー：252 kcal");
    QTest::newRow("March 1st back to the leap day")
        << QDate(2020, 3, 1) << QStringLiteral("p") << kLeapDay
        << QStringLiteral("2020年02月29日(土) の食事内容") << leapLunch
        << QStringLiteral("合計カロリー：252 kcal");
    QTest::newRow("to a day without records the lists empty")
        << kLeapDay << QStringLiteral("p") << QDate(2020, 2, 28)
        << QStringLiteral("2020年02月28日(金) の食事内容") << QStringList()
        << QStringLiteral("合計カロリー：0 kcal");
    // Three steps from February 27th pass the 28th and the leap day and end on March 1st. What the
    // leap day showed on the way must not remain in the lists.
    QTest::newRow("over two days without records")
        << QDate(2020, 2, 27) << QStringLiteral("nnn") << QDate(2020, 3, 1)
        << QStringLiteral("2020年03月01日(日) の食事内容") << marchLunch
        << QStringLiteral("合計カロリー：218 kcal");
    QTest::newRow("new year's eve forward")
        << QDate(2019, 12, 31) << QStringLiteral("n") << QDate(2020, 1, 1)
        << QStringLiteral("2020年01月01日(水) の食事内容") << QStringList()
        << QStringLiteral("合計カロリー：0 kcal");
    // 2100 is divisible by 4 but, as a century not divisible by 400, has no February 29th. One
    // step from the 28th therefore leads to March 1st, a Monday.
    QTest::newRow("not a leap year")
        << QDate(2100, 2, 28) << QStringLiteral("n") << QDate(2100, 3, 1)
        << QStringLiteral("2100年03月01日(月) の食事内容") << QStringList()
        << QStringLiteral("合計カロリー：0 kcal");
}

// Walks the view through its menu commands and checks the day, its key and all shown texts. The
// same two lunches are prepared for each row, so a row on another day also shows that they do not
// appear there.
void TestMainWindow::dayNavigation()
{
    QFETCH(QDate, start);
    QFETCH(QString, steps);
    QFETCH(QDate, shown);
    QFETCH(QString, header);
    QFETCH(QStringList, lunch);
    QFETCH(QString, total);

    MainWindowRig rig(start, m_catalogDir);
    setMeal(rig.document, dateKey(kLeapDay), Meal::Lunch, {QStringLiteral("ごはん")});
    setMeal(rig.document, dateKey(QDate(2020, 3, 1)), Meal::Lunch,
            {QStringLiteral("パン"), QStringLiteral("スープ")});
    rig.document.SetModifiedFlag(false);
    const EntryCounts counts = entryCounts(rig.document.log());

    // "np" triggers the next day and then the previous day, using the same actions as the menu and
    // the tool bar.
    for (const QChar step : steps)
        rig.action(step == u'n' ? "actionNextDay" : "actionPrevDay")->trigger();

    QCOMPARE(rig.view->cursor().date(), shown);
    QCOMPARE(rig.view->GetDateKey(), dateKey(shown));
    QCOMPARE(rig.viewText("dateLabel"), header);
    QCOMPARE(rig.viewEntries("lunchList"), lunch);
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList());
    QCOMPARE(rig.viewText("totalLabel"), total);
    QVERIFY(!rig.document.IsModified());
    // Days without records were passed or shown in several rows; none of them may have gained an
    // entry.
    QCOMPARE(entryCounts(rig.document.log()), counts);
}

// Looking up a day that has no record must not create an empty one, or browsing alone would fill
// the log and the saved file. The single entry lies on January 1st, away from the days shown here.
void TestMainWindow::refreshAddsNoEntries()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    setMeal(rig.document, dateKey(QDate(2020, 1, 1)), Meal::Dinner, {QStringLiteral("パン")});
    rig.document.SetModifiedFlag(false);
    const EntryCounts counts = entryCounts(rig.document.log());
    QCOMPARE(counts, (EntryCounts{0, 0, 1}));

    rig.document.UpdateAllViews();
    // The next day is refreshed as well, so two days without records are shown before the counts
    // are compared.
    rig.action("actionNextDay")->trigger();
    rig.document.UpdateAllViews();

    QCOMPARE(entryCounts(rig.document.log()), counts);
    // The lookup gives an empty optional for a day without an entry, which is different from an
    // entry with an empty list.
    QVERIFY(!rig.document.log().m_breakfast.FindMealList(dateKey(kLeapDay)));
    QVERIFY(!rig.document.IsModified());
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：0 kcal"));
}

// Positions and sizes are x, y, width and height in dialog units. The breakfast list and its
// caption stand one unit lower than those of the other two meals, and that is part of the expected
// layout.
void TestMainWindow::viewGeometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("dialogUnits");

    QTest::newRow("breakfast list") << QStringLiteral("breakfastList") << QRect(18, 44, 95, 69);
    QTest::newRow("breakfast caption") << QStringLiteral("breakfastCaption") << QRect(19, 32, 17, 8);
    QTest::newRow("lunch list") << QStringLiteral("lunchList") << QRect(123, 43, 95, 69);
    QTest::newRow("lunch caption") << QStringLiteral("lunchCaption") << QRect(125, 31, 17, 8);
    QTest::newRow("dinner list") << QStringLiteral("dinnerList") << QRect(229, 43, 95, 69);
    QTest::newRow("dinner caption") << QStringLiteral("dinnerCaption") << QRect(231, 31, 17, 8);
    QTest::newRow("date") << QStringLiteral("dateLabel") << QRect(19, 15, 250, 12);
    QTest::newRow("total") << QStringLiteral("totalLabel") << QRect(19, 121, 225, 13);
}

void TestMainWindow::viewGeometry()
{
    QFETCH(QString, control);
    QFETCH(QRect, dialogUnits);

    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    // Dialog units grow with the font, so the expected pixels are worked out from the form's font
    // on the machine at hand and not written down as numbers. The same font must be used here as
    // for the form.
    const DialogUnits units(FormTemplate::dialogFont(QStringLiteral("MS Shell Dlg"), 8));
    const QWidget *widget = rig.view->findChild<QWidget *>(control);
    QVERIFY(widget);
    // A geometry is relative to the parent, so the comparison below has a meaning only if the
    // control lies directly in the view.
    QCOMPARE(widget->parentWidget(), rig.view);
    QCOMPARE(widget->geometry(), units.toPixels(dialogUnits));
    QCOMPARE(rig.view->size(), units.toPixels(QSize(348, 177)));
}

void TestMainWindow::listsSideBySide()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    const auto geometry = [&rig](const char *name) {
        return rig.view->findChild<QListWidget *>(QLatin1String(name))->geometry();
    };
    const QRect breakfast = geometry("breakfastList");
    const QRect lunch = geometry("lunchList");
    const QRect dinner = geometry("dinnerList");
    // By the units in viewGeometry_data, breakfast ends at 18 + 95 = 113 and lunch starts at 123;
    // lunch ends at 218 and dinner starts at 229.
    QVERIFY(breakfast.right() < lunch.left());
    QVERIFY(lunch.right() < dinner.left());
    QCOMPARE(lunch.size(), breakfast.size());
    QCOMPARE(dinner.size(), breakfast.size());
    QVERIFY(!breakfast.isEmpty());

    // The day fits the fixed window's width: no horizontal scrolling.
    auto *scroller = rig.frame->findChild<QScrollArea *>(QStringLiteral("viewScroller"));
    QVERIFY(scroller);
    // The viewport is what the scroll area leaves for its content. A wider view would bring up a
    // horizontal scroll bar.
    QVERIFY2(rig.view->width() <= scroller->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(rig.view->width()).arg(scroller->viewport()->width())));
    QVERIFY(rig.view->width() <= CMainFrame::kWidth);
    QVERIFY(dinner.right() < rig.view->width());
}

void TestMainWindow::aboutBox()
{
    MainWindowRig rig(kLeapDay, m_catalogDir);
    QVERIFY(rig.showActive());
    // Counts the handler's calls. The checks on the box mean nothing if it never ran, so the end
    // of the test asks for exactly one.
    int shown = 0;
    ModalExpectation about(QStringLiteral("aboutDialog"), [&shown](QWidget *widget) {
        ++shown;
        QCOMPARE(widget->windowTitle(), QStringLiteral("バージョン情報 Pomari"));
        bool hasVersion = false;
        bool hasIcon = false;
        // The labels have no names to go by, so it is enough that one of them has the version text
        // and one, the same or another, has a picture.
        for (const QLabel *label : widget->findChildren<QLabel *>()) {
            hasVersion = hasVersion || label->text().contains(QStringLiteral("ハルモ, Version 1.0"));
            hasIcon = hasIcon || !label->pixmap().isNull();
        }
        QVERIFY(hasVersion);
        QVERIFY(hasIcon);
        // The source line, whole and below everything else.
        auto *source = widget->findChild<QLabel *>(QStringLiteral("sourceLabel"));
        QVERIFY(source);
        QVERIFY(source->text().contains(QStringLiteral("日本食品標準成分表2020年版（八訂）")));
        QVERIFY(widget->rect().contains(source->geometry()));
        // A wrapped text needs more height the narrower its label is. A label lower than
        // heightForWidth gives for its width would cut off the last line.
        QVERIFY(source->height() >= source->heightForWidth(source->width()));
        // Direct children alone are compared, as the geometry of deeper ones is relative to
        // another widget.
        for (const QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != source)
                QVERIFY(child->geometry().bottom() < source->y());
        }
        auto *ok = widget->findChild<QPushButton *>(QStringLiteral("okButton"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        // The click has to close the box, since the trigger below returns only then.
        ok->click();
        QVERIFY(!widget->isVisible());
    });
    rig.action("actionAbout")->trigger();
    GUITEST_FINISH_MODAL(about);
    QCOMPARE(shown, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

// Creates the one QApplication in which all tests run; each CPomariApp of the start-up tests is
// built and destroyed within it.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
