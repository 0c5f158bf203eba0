// Going to a date through the real window: the calendar of 日付を指定 and
// its bold days, Enter and double-click, 今日 (Ctrl+T), Alt+arrows, and the
// note on where the records are after opening a file.

#include "../filefixture.h"
#include "guitestsupport.h"

#include "recordfile.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

using namespace GuiTest;

namespace {

// This day lies after the last record of fixtureLog, so the window opens on a day without records.
// It is mid-month, so one week or two days back stay in December, and one month ahead crosses into
// the next year.
const QDate kShownDay(2026, 12, 15);

// Records on 2019-04-01 (breakfast), 2020-02-29 (lunch and dinner) and
// 2024-03-31 (dinner); 2022-01-01 has only an empty list, which is no record.
MealLog fixtureLog()
{
    MealLog log;
    // Keys are dates as yyyyMMdd. 2020-02-29 is put under two meals on purpose: it must still come
    // out as one recorded day.
    log.m_breakfast.ReplaceMealList(QStringLiteral("20190401"), {QStringLiteral("ごはん")});
    log.m_lunch.ReplaceMealList(QStringLiteral("20200229"), {QStringLiteral("パン")});
    log.m_dinner.ReplaceMealList(QStringLiteral("20200229"), {QStringLiteral("焼き魚")});
    log.m_breakfast.ReplaceMealList(QStringLiteral("20220101"), {});
    log.m_dinner.ReplaceMealList(QStringLiteral("20240331"), {QStringLiteral("スープ")});
    return log;
}

// Ascending and without duplicates, because boldDates returns its dates that way and the two lists
// are compared element by element.
const QList<QDate> kRecorded = {QDate(2019, 4, 1), QDate(2020, 2, 29), QDate(2024, 3, 31)};

// Returns the bold dates in ascending order without sorting, since a QMap iterates by key. Dates
// on other months' pages are included, as the formats are stored per date and not per visible
// cell.
QList<QDate> boldDates(const QCalendarWidget *calendar)
{
    QList<QDate> dates;
    const QMap<QDate, QTextCharFormat> formats = calendar->dateTextFormat();
    for (auto it = formats.begin(); it != formats.end(); ++it) {
        // A date can carry a format for other reasons than being recorded, so only the weight
        // counts here.
        if (it.value().fontWeight() == QFont::Bold)
            dates.append(it.key());
    }
    return dates;
}

// The month and year buttons of the calendar's header, left to right.
QString headerText(const QCalendarWidget *calendar)
{
    QList<const QToolButton *> buttons;
    // These are the object names Qt itself gives the header buttons. Both must be found, because
    // the sort below reads their positions.
    for (const char *name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        buttons.append(calendar->findChild<QToolButton *>(QLatin1String(name)));
    // Whether month or year comes first depends on the locale, so the order is taken from the x
    // positions. With the Japanese calendar the year is on the left, giving "2026年" + "12月".
    std::ranges::sort(buttons, {}, [](const QToolButton *button) { return button->x(); });
    return buttons[0]->text() + buttons[1]->text();
}

} // namespace

class TestGoToDate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each test function and each of
    // its data rows. The files are therefore shared, while every row gets a fresh window.
    void initTestCase();
    void init();
    void cleanup();

    void calendarMarksExactlyTheRecordedDays();
    void enterOrDoubleClickGoesThere_data();
    void enterOrDoubleClickGoesThere();
    void escapeStaysOnTheDay();
    void todayAndAltArrows();
    void openingSaysWhereTheRecordsAre_data();
    void openingSaysWhereTheRecordsAre();
    void commandsHaveTextsPromptsAndPlaces();

private:
    QTemporaryDir m_dir;
    QString m_catalogDir;
    QString m_file;
    // Members are destroyed in reverse order, so a remaining window goes before the settings
    // sandbox, and both go before the temporary directory.
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestGoToDate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    // Has to exist before the first MainWindowRig is built in init.
    m_settings = std::make_unique<SettingsSandbox>();
    m_file = m_dir.filePath(QStringLiteral("log.pmr"));
    QVERIFY(writeLog(m_file, fixtureLog()));
}

void TestGoToDate::init()
{
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->commands.openPath(m_file));
    QVERIFY(m_rig->showActive());
}

void TestGoToDate::cleanup()
{
    m_rig.reset();
}

void TestGoToDate::calendarMarksExactlyTheRecordedDays()
{
    MainWindowRig &rig = *m_rig;
    ModalExpectation expectation(QStringLiteral("goToDateDialog"), [](QWidget *dialog) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QVERIFY(calendar);
        // Comparing whole lists catches a missing day as well as an extra one, such as 2022-01-01
        // with its empty list.
        QCOMPARE(boldDates(calendar), kRecorded);
        QCOMPARE(calendar->selectedDate(), kShownDay);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(calendar->locale().language(), QLocale::Japanese);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("日付を指定"));
        QCOMPARE(headerText(calendar), QStringLiteral("2026年12月"));
        // One month on from December 2026 must change both parts of the header, to January 2027.
        QTest::mouseClick(calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")),
                          Qt::LeftButton);
        QCOMPARE(headerText(calendar), QStringLiteral("2027年1月"));
        static_cast<QDialog *>(dialog)->reject();
    });
    QTest::keyClick(rig.frame.get(), Qt::Key_G, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(expectation);
}

void TestGoToDate::enterOrDoubleClickGoesThere_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double-click") << true;
}

void TestGoToDate::enterOrDoubleClickGoesThere()
{
    QFETCH(bool, doubleClick);
    MainWindowRig &rig = *m_rig;
    // The expectation is set up before the action is triggered, and its callback drives the open
    // dialog. Capturing by reference works because the expectation is finished within this
    // function.
    ModalExpectation expectation(QStringLiteral("goToDateDialog"), [&](QWidget *dialog) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        auto *table = calendar->findChild<QTableView *>();
        QVERIFY(table);
        // Two days back with the keys, then Enter or a double-click on it.
        QTest::keyClick(table, Qt::Key_Left);
        QTest::keyClick(table, Qt::Key_Left);
        // 15 - 2 = 13 December; checking it here separates a failed key press from a failed jump
        // later.
        QCOMPARE(calendar->selectedDate(), kShownDay.addDays(-2));
        if (doubleClick) {
            // The current index is the cell the keys moved to. visualRect gives viewport
            // coordinates, which is why the double-click is sent to the viewport and not to the
            // table.
            const QRect cell = table->visualRect(table->currentIndex());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::keyClick(table, Qt::Key_Return);
        }
    });
    rig.action("actionGoToDate")->trigger();
    GUITEST_FINISH_MODAL(expectation);
    QCOMPARE(rig.view->cursor().date(), kShownDay.addDays(-2));
    QCOMPARE(rig.viewText("dateLabel"), QStringLiteral("2026年12月13日(日) の食事内容"));
    // Moving to another day is not an edit and must leave the document unmodified.
    QVERIFY(!rig.document.IsModified());
}

void TestGoToDate::escapeStaysOnTheDay()
{
    MainWindowRig &rig = *m_rig;
    ModalExpectation expectation(QStringLiteral("goToDateDialog"), [](QWidget *dialog) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        // Up moves the selection a week back, to 8 December. Without this change the test would
        // pass even if Escape took over the selected date.
        QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Up);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    rig.action("actionGoToDate")->trigger();
    GUITEST_FINISH_MODAL(expectation);
    QCOMPARE(rig.view->cursor().date(), kShownDay);
}

void TestGoToDate::todayAndAltArrows()
{
    MainWindowRig &rig = *m_rig;
    QWidget *frame = rig.frame.get();
    QTest::keyClick(frame, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(rig.view->cursor().date(), kShownDay.addDays(-1));
    QCOMPARE(rig.viewText("dateLabel"), QStringLiteral("2026年12月14日(月) の食事内容"));
    QTest::keyClick(frame, Qt::Key_Right, Qt::AltModifier);
    // From the 14th, two steps forward pass the starting day and end on the 16th.
    QTest::keyClick(frame, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(rig.view->cursor().date(), kShownDay.addDays(1));

    // The date is read before and after the key press, so the test also holds when midnight falls
    // in between.
    const QDate before = QDate::currentDate();
    QTest::keyClick(frame, Qt::Key_T, Qt::ControlModifier);
    const QDate after = QDate::currentDate();
    QVERIFY(rig.view->cursor().date() == before || rig.view->cursor().date() == after);
    QVERIFY(!rig.document.IsModified());
}

void TestGoToDate::openingSaysWhereTheRecordsAre_data()
{
    QTest::addColumn<QDate>("shown");
    // The note's range runs from the earliest to the latest record across the meals: the first is
    // a breakfast, the last a dinner. An empty note means that no message is expected.
    QTest::addColumn<QString>("note");
    QTest::newRow("a day without records")
        << kShownDay << QStringLiteral("記録: 2019年04月01日〜2024年03月31日 (Ctrl+G で移動)");
    QTest::newRow("an empty list is no record")
        << QDate(2022, 1, 1) << QStringLiteral("記録: 2019年04月01日〜2024年03月31日 (Ctrl+G で移動)");
    QTest::newRow("a day with records") << QDate(2020, 2, 29) << QString();
}

void TestGoToDate::openingSaysWhereTheRecordsAre()
{
    QFETCH(QDate, shown);
    QFETCH(QString, note);
    // A window of its own, opening the file the fixture's window holds no more.
    m_rig.reset();
    MainWindowRig rig(shown, m_catalogDir);
    QVERIFY(rig.showActive());
    QVERIFY(rig.commands.openPath(m_file));
    QCOMPARE(rig.frame->statusBar()->currentMessage(), note);

    // Another log with a record on the day shown: the note of the first goes.
    const QString other = m_dir.filePath(QStringLiteral("other.pmr"));
    MealLog otherLog;
    // The record is placed on the day shown in the current row, so this log needs no note in any
    // of the rows.
    otherLog.m_lunch.ReplaceMealList(shown.toString(u"yyyyMMdd"), {QStringLiteral("パン")});
    QVERIFY(writeLog(other, otherLog));
    QVERIFY(rig.commands.openPath(other));
    QCOMPARE(rig.frame->statusBar()->currentMessage(), QString());
    // A message of something else stays when the next log needs no note.
    rig.frame->statusBar()->showMessage(QStringLiteral("ほかの知らせ"));
    // Opening a log without a note may remove only an earlier note, not whatever text is in the
    // status bar.
    QVERIFY(rig.commands.openPath(other));
    QCOMPARE(rig.frame->statusBar()->currentMessage(), QStringLiteral("ほかの知らせ"));
    QVERIFY(rig.commands.openPath(m_file));

    // A new, empty log has nothing to point at.
    rig.frame->statusBar()->clearMessage();
    // The message was cleared first, so an empty status bar here shows that the new log posted
    // nothing itself.
    QTest::keyClick(rig.frame.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rig.frame->statusBar()->currentMessage(), QString());
}

void TestGoToDate::commandsHaveTextsPromptsAndPlaces()
{
    MainWindowRig &rig = *m_rig;
    auto *menu = rig.frame->findChild<QMenu *>(QStringLiteral("operationMenu"));
    // The part of a text after the tab is only what the menu displays; the working shortcuts are
    // listed separately in keys and compared on their own.
    const struct
    {
        const char *action;
        QString text;
        QString prompt;
        QList<QKeySequence> keys;
        bool inMenu;
    } commands[] = {
        {"actionGoToDate", QStringLiteral("日付を指定(&G)...\tCtrl+G"),
         QStringLiteral("カレンダーで日付を選んで移動"), {QKeySequence(Qt::CTRL | Qt::Key_G)}, true},
        {"actionToday", QStringLiteral("今日(&T)\tCtrl+T"), QStringLiteral("今日の食事を表示"),
         {QKeySequence(Qt::CTRL | Qt::Key_T)}, true},
        {"actionStepBack", QStringLiteral("前の日"), QStringLiteral("前の日を表示"),
         {QKeySequence(Qt::ALT | Qt::Key_Left)}, false},
        {"actionStepForward", QStringLiteral("次の日"), QStringLiteral("次の日を表示"),
         {QKeySequence(Qt::ALT | Qt::Key_Right)}, false},
    };
    for (const auto &command : commands) {
        QAction *action = rig.action(command.action);
        QVERIFY2(action, command.action);
        QCOMPARE(action->text(), command.text);
        QCOMPARE(action->statusTip(), command.prompt);
        QCOMPARE(action->shortcuts(), command.keys);
        // Checks both directions: the two step actions must be absent from the menu, just as the
        // other two must be in it.
        QCOMPARE(menu->actions().contains(action), command.inMenu);
    }
    // The original day steps keep their items, without keys.
    QVERIFY(rig.action("actionPrevDay")->shortcuts().isEmpty());
    // In Qt a key sequence shared by two enabled actions is ambiguous and triggers neither, so the
    // Alt+arrows must belong to the step actions alone.
    QVERIFY(rig.action("actionNextDay")->shortcuts().isEmpty());
}

QTEST_MAIN(TestGoToDate)
#include "test_gotodate.moc"
