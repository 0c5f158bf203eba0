// Copying days through the real window: 前日と同じ, Ctrl+C and Ctrl+V (and
// their Insert keys), each one undo step; the saved bytes after each change
// and after undoing it.

#include "../filefixture.h"
#include "guitestsupport.h"

#include "recordfile.h"
#include "recordjson.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>

using namespace GuiTest;

namespace {

// This is a Tuesday, which the clipboard text in copyAndPaste spells out as (火). The keys 20261214
// and 20261215 and the dates in the expected texts follow from this day and have to change with
// it.
const QDate kShownDay(2026, 12, 15);
// A copied day must be offered under this format as well as in plain text, and the paste rows put
// their JSON under it.
const QString kDayMimeType = QStringLiteral("application/x-pomari-day+json");

// The day before the shown one holds a breakfast and a dinner; the shown
// day already holds a breakfast and an empty lunch entry.
MealLog fixtureLog()
{
    MealLog log;
    log.m_breakfast.ReplaceMealList(QStringLiteral("20261214"),
                                    {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
    log.m_dinner.ReplaceMealList(QStringLiteral("20261214"), {QStringLiteral("焼き魚")});
    log.m_breakfast.ReplaceMealList(QStringLiteral("20261215"), {QStringLiteral("パン")});
    // An empty list is still an entry: the 15th has a lunch of no items but no dinner entry at
    // all, and the file comparisons below rest on that difference.
    log.m_lunch.ReplaceMealList(QStringLiteral("20261215"), {});
    return log;
}

} // namespace

class TestCopyDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previousDayIsAppendedAsOneStep();
    void emptyPreviousDayChangesNothingAndSaysSo();
    void copyAndPaste_data();
    void copyAndPaste();
    void pasteIgnoresWhatIsNotADay_data();
    void pasteIgnoresWhatIsNotADay();
    void commandsHaveTextsPromptsAndPlaces();

private:
    // Saves the log to a new file and returns its bytes.
    QByteArray savedBytes(const QString &name);
    QByteArray bytesOf(const MealLog &log, const QString &name);

    // Shared by the whole run. The names log.pmr, e.pmr and undone.pmr are used again by later
    // tests and simply overwritten.
    QTemporaryDir m_dir;
    QString m_catalogDir;
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
    // The bytes of log.pmr before the window opened it. A save after undo has to give exactly
    // these.
    QByteArray m_opened;
};

void TestCopyDay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    m_settings = std::make_unique<SettingsSandbox>();
}

// Runs before each test function and each data row, so each starts with a newly written log and a
// new window. The clipboard belongs to the application and outlives the rig, so it is cleared
// here; otherwise one row's copied day would still be there for the next.
void TestCopyDay::init()
{
    const QString file = m_dir.filePath(QStringLiteral("log.pmr"));
    QVERIFY(writeLog(file, fixtureLog()));
    m_opened = readBytes(file);
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->commands.openPath(file));
    QVERIFY(m_rig->showActive());
    QGuiApplication::clipboard()->clear();
}

void TestCopyDay::cleanup()
{
    m_rig.reset();
}

// A failed save gives a marker instead of an empty array, so the comparison fails with a readable
// reason. The marker differs from the one in bytesOf, so two failures cannot compare equal.
QByteArray TestCopyDay::savedBytes(const QString &name)
{
    const QString path = m_dir.filePath(name);
    return m_rig->document.OnSaveDocument(path).ok() ? readBytes(path) : QByteArray("<unsaved>");
}

// Writes the expected log without going through the window's document, which gives savedBytes
// something independent to be compared with.
QByteArray TestCopyDay::bytesOf(const MealLog &log, const QString &name)
{
    const QString path = m_dir.filePath(name);
    return writeLog(path, log) ? readBytes(path) : QByteArray("<unwritten>");
}

// Compares whole files, so a change to the 14th or an unwanted new entry fails as surely as a
// wrong breakfast.
void TestCopyDay::previousDayIsAppendedAsOneStep()
{
    MainWindowRig &rig = *m_rig;
    rig.action("actionCopyPreviousDay")->trigger();

    // Appended after what the day held; lunch had nothing to take and keeps
    // its empty entry, dinner gets one.
    MealLog expected = fixtureLog();
    expected.m_breakfast.ReplaceMealList(
        QStringLiteral("20261215"),
        {QStringLiteral("パン"), QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
    expected.m_dinner.ReplaceMealList(QStringLiteral("20261215"), {QStringLiteral("焼き魚")});
    QCOMPARE(savedBytes(QStringLiteral("copied.pmr")), bytesOf(expected, QStringLiteral("e.pmr")));
    // The file says nothing about the window, so the refreshed lists are checked on their own.
    QCOMPARE(rig.viewEntries("breakfastList"),
             (QStringList{QStringLiteral("パン(158kcal)"), QStringLiteral("ごはん(252kcal)"),
                          QStringLiteral("みそ汁(50kcal)")}));
    QCOMPARE(rig.viewEntries("dinnerList"), QStringList{QStringLiteral("焼き魚(130kcal)")});
    QCOMPARE(rig.action("actionUndo")->statusTip(),
             QStringLiteral("2026年12月15日 の前日のコピーを元に戻します"));

    rig.action("actionUndo")->trigger();
    // Breakfast and dinner both changed. Had they been two steps, one undo would leave another and
    // the action would stay enabled.
    QVERIFY(!rig.action("actionUndo")->isEnabled());
    QCOMPARE(savedBytes(QStringLiteral("undone.pmr")), m_opened);
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList{QStringLiteral("パン(158kcal)")});
}

void TestCopyDay::emptyPreviousDayChangesNothingAndSaysSo()
{
    MainWindowRig &rig = *m_rig;
    // The 14th is shown; the 13th holds nothing.
    rig.action("actionPrevDay")->trigger();
    // A copy, not a reference, so it keeps the state before the command. It is taken after moving
    // to the 14th, so only the copy command is measured.
    const MealLog before = rig.document.log();
    rig.action("actionCopyPreviousDay")->trigger();

    QCOMPARE(rig.frame->statusBar()->currentMessage(),
             QStringLiteral("前日 (2026年12月13日) には記録がありません"));
    QVERIFY(rig.document.log() == before);
    QVERIFY(!rig.document.IsModified());
    QVERIFY(!rig.action("actionUndo")->isEnabled());
}

void TestCopyDay::copyAndPaste_data()
{
    QTest::addColumn<QKeyCombination>("copyKeys");
    QTest::addColumn<QKeyCombination>("pasteKeys");
    QTest::newRow("Ctrl+C, Ctrl+V") << (Qt::CTRL | Qt::Key_C) << (Qt::CTRL | Qt::Key_V);
    QTest::newRow("Ctrl+Insert, Shift+Insert")
        << (Qt::CTRL | Qt::Key_Insert) << (Qt::SHIFT | Qt::Key_Insert);
}

void TestCopyDay::copyAndPaste()
{
    QFETCH(QKeyCombination, copyKeys);
    QFETCH(QKeyCombination, pasteKeys);
    MainWindowRig &rig = *m_rig;
    // The keys work with the focus on one of the day's lists.
    auto *list = rig.view->findChild<QListWidget *>(QStringLiteral("breakfastList"));
    list->setFocus();
    QTest::keyClick(list, copyKeys.key(), copyKeys.keyboardModifiers());
    // Copying only reads the day, so the document must not count as changed.
    QVERIFY(!rig.document.IsModified());

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // Lunch, an empty entry, and dinner, no entry, both come out as a bare heading. The total is
    // the single パン, 158.
    QCOMPARE(data->text(), QStringLiteral("2026年12月15日(火) の食事内容\n朝食\n  パン(158kcal)\n"
                                          "昼食\n夕食\n合計カロリー：158 kcal\n"));
    QVERIFY(data->hasFormat(kDayMimeType));

    // Pasted onto the day before, after its own lists.
    rig.action("actionPrevDay")->trigger();
    list->setFocus();
    QTest::keyClick(list, pasteKeys.key(), pasteKeys.keyboardModifiers());
    // Only breakfast changes in the expected log: the 15th's empty lunch must not become a lunch
    // entry on the 14th.
    MealLog expected = fixtureLog();
    expected.m_breakfast.ReplaceMealList(
        QStringLiteral("20261214"),
        {QStringLiteral("ごはん"), QStringLiteral("みそ汁"), QStringLiteral("パン")});
    QCOMPARE(savedBytes(QStringLiteral("pasted.pmr")), bytesOf(expected, QStringLiteral("e.pmr")));
    QCOMPARE(rig.action("actionUndo")->statusTip(),
             QStringLiteral("2026年12月14日 の貼り付けを元に戻します"));

    QTest::keyClick(rig.frame.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!rig.action("actionUndo")->isEnabled());
    QCOMPARE(savedBytes(QStringLiteral("undone.pmr")), m_opened);
}

// An empty dayJson or text means that this format is left off the clipboard, not that it is set to
// nothing.
void TestCopyDay::pasteIgnoresWhatIsNotADay_data()
{
    QTest::addColumn<QByteArray>("dayJson");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing on the clipboard") << QByteArray() << QString();
    QTest::newRow("plain text only") << QByteArray() << QStringLiteral("ごはん");
    QTest::newRow("broken JSON") << QByteArray("{\"breakfast\":") << QString();
    // Breakfast names the 1st and lunch the 2nd, so the JSON parses but does not describe one day.
    QTest::newRow("two days")
        << QByteArray(R"({"breakfast":{"20261201":["パン"]},"lunch":{"20261202":["パン"]},)"
                      R"("dinner":{}})")
        << QString();
    // One proper day whose only list is empty. There is nothing to append, so not even an undo
    // step may appear.
    QTest::newRow("a day without items")
        << QByteArray(R"({"breakfast":{"20261201":[]},"lunch":{},"dinner":{}})") << QString();
}

void TestCopyDay::pasteIgnoresWhatIsNotADay()
{
    QFETCH(QByteArray, dayJson);
    QFETCH(QString, text);
    MainWindowRig &rig = *m_rig;
    if (!dayJson.isEmpty() || !text.isEmpty()) {
        // Allocated with new because setMimeData hands ownership to the clipboard; it must not be
        // deleted here.
        auto *data = new QMimeData;
        if (!dayJson.isEmpty())
            data->setData(kDayMimeType, dayJson);
        if (!text.isEmpty())
            data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    const MealLog before = rig.document.log();
    QTest::keyClick(rig.frame.get(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(rig.document.log() == before);
    QVERIFY(!rig.document.IsModified());
    QVERIFY(!rig.action("actionUndo")->isEnabled());
}

void TestCopyDay::commandsHaveTextsPromptsAndPlaces()
{
    MainWindowRig &rig = *m_rig;
    verifyCommands(rig, {
        {"actionCopyPreviousDay", "operationMenu", QStringLiteral("前日と同じ(&Y)"),
         QStringLiteral("前日の食事をこの日に追加")},
        {"actionCopy", "editMenu", QStringLiteral("コピー(&C)\tCtrl+C"),
         QStringLiteral("この日の食事をクリップボードにコピー")},
        {"actionPaste", "editMenu", QStringLiteral("貼り付け(&P)\tCtrl+V"),
         QStringLiteral("クリップボードの食事をこの日に追加")},
    });
    // A failed check inside verifyCommands returns only from that helper, so the failure has to be
    // asked for here.
    if (QTest::currentTestFailed())
        return;
    // After the menu's own items.
    const QList<QAction *> operations =
        rig.frame->findChild<QMenu *>(QStringLiteral("operationMenu"))->actions();
    // indexOf gives -1 for an action that is not in the menu, so a missing copy command fails here
    // too.
    QVERIFY(operations.indexOf(rig.action("actionCopyPreviousDay"))
            > operations.indexOf(rig.action("actionPrevDay")));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestCopyDay)
#include "test_copyday.moc"
