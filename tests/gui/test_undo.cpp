// Undo and redo through the real window: the 編集 menu, its keys, the saved
// bytes after undoing, the modified flag and the day shown.

#include "../filefixture.h"
#include "guitestsupport.h"

#include "recordfile.h"
#include "showntitle.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QUndoStack>

using namespace GuiTest;

namespace {

// Drives undo and redo through a main window built for the test, using menu actions, key presses
// and the entry dialog, and judges the result by saved bytes, the shown date and lists, and the
// modified flag. The catalog and the settings sandbox are made once for the run; init() then
// writes a fresh log and opens it in a new rig, which cleanup() destroys. The tests make edits
// through the dialog helpers, step back and forth, and save to side files to compare bytes with
// those read at opening. The window starts on this date, so the expected days and status tips are
// counted from it.
const QDate kFirstDay(2026, 12, 15);

} // namespace

// Qt Test runs init() and cleanup() around each test function, and again around each row where a
// _data() function supplies several.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoTwiceGivesTheSavedBytesBackAndRedoAgain();
    void undoBackToTheSavedStateClearsModified();
    void okWithoutChangesIsOneStep();
    void promptsSayWhatWillBeUndone();
    void freshHistory_data();
    void freshHistory();
    void titleMarksUnsavedChanges();
    void deleteKeyRemovesTheSelectedEntry_data();
    void deleteKeyRemovesTheSelectedEntry();

private:
    // Opens the 入力 dialog on the day shown, adds item (a staple) to
    // breakfast and presses OK.
    void enterBreakfast(MainWindowRig &rig, const QString &item);
    // Opens the 入力 dialog on the day shown and presses OK at once.
    void enterNothing(MainWindowRig &rig);
    void press(MainWindowRig &rig, QKeyCombination keys);

    // Declared first so that it is destroyed last: the settings and the rig are gone before the
    // folder is deleted.
    QTemporaryDir m_dir;
    QString m_catalogDir;
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
    QString m_file;       // the log the rig has open
    QByteArray m_opened;  // its bytes when opened
};

void TestUndo::initTestCase()
{
    // If a check fails here, Qt Test runs none of the test functions, so they can rely on the
    // catalog being there.
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestUndo::init()
{
    // A log with a record on another day, so that "before" is not empty.
    MealLog log;
    log.m_lunch.ReplaceMealList(QStringLiteral("20261201"), {QStringLiteral("パン")});
    // The same path is written again before each test, so what an earlier test saved there does
    // not carry over.
    m_file = m_dir.filePath(QStringLiteral("log.pmr"));
    QVERIFY(writeLog(m_file, log));
    // Read back from the disk rather than built in memory, so later comparisons are with what was
    // really opened.
    m_opened = readBytes(m_file);
    m_rig = std::make_unique<MainWindowRig>(kFirstDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->commands.openPath(m_file));
    QVERIFY(m_rig->showActive());
}

void TestUndo::cleanup()
{
    // Assigning a new rig in init() would build it before the old one is deleted. Resetting here
    // keeps two windows from existing at once.
    m_rig.reset();
}

void TestUndo::enterBreakfast(MainWindowRig &rig, const QString &item)
{
    // Set up before the action is triggered, because the lambda is what works the dialog that the
    // action opens.
    ModalExpectation entry(QStringLiteral("inputDialog"), [&](QWidget *widget) {
        pickThroughEntryDialog(widget, 0, item);
        // A failed check inside the helper returns from the helper alone, so the failure has to be
        // looked up here before going on to press buttons.
        if (QTest::currentTestFailed())
            return;
        widget->findChild<QPushButton *>(QStringLiteral("addBreakfastButton"))->click();
        widget->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);
}

void TestUndo::enterNothing(MainWindowRig &rig)
{
    ModalExpectation entry(QStringLiteral("inputDialog"), [](QWidget *widget) {
        widget->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);
}

// Sends the keys to the frame, so that they reach the actions as shortcuts. If the window cannot
// be activated, the test is marked failed and no key is sent, but the caller still runs on to its
// next check.
void TestUndo::press(MainWindowRig &rig, QKeyCombination keys)
{
    // The window is active again once the dialogs are gone.
    QVERIFY(rig.showActive());
    QTest::keyClick(rig.frame.get(), keys.key(), keys.keyboardModifiers());
}

void TestUndo::undoTwiceGivesTheSavedBytesBackAndRedoAgain()
{
    MainWindowRig &rig = *m_rig;
    enterBreakfast(rig, QStringLiteral("ごはん"));
    rig.action("actionNextDay")->trigger();
    enterBreakfast(rig, QStringLiteral("パン"));
    // Saved under another name, so that the state after both edits can be compared with the redone
    // one later.
    const QString changed = m_dir.filePath(QStringLiteral("changed.pmr"));
    QVERIFY(rig.document.OnSaveDocument(changed).ok());
    const QByteArray changedBytes = readBytes(changed);
    // Without this check the comparisons below would also pass if the edits had changed nothing.
    QVERIFY(changedBytes != m_opened);

    // Both keys of the accelerator table undo; the second step was made on
    // the first day, so the view goes back there.
    press(rig, Qt::CTRL | Qt::Key_Z);
    // The bread was entered on 16 December, so undoing it stays on that day with its breakfast
    // empty again.
    QCOMPARE(rig.view->cursor().date(), kFirstDay.addDays(1));
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList());
    press(rig, Qt::ALT | Qt::Key_Backspace);
    QCOMPARE(rig.view->cursor().date(), kFirstDay);
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList());
    // Two undos use up the history, which shows that each dialog made one step and that moving to
    // the next day made none.
    QVERIFY(!rig.action("actionUndo")->isEnabled());

    // Even the empty entries the entry dialog created are gone.
    const QString undone = m_dir.filePath(QStringLiteral("undone.pmr"));
    QVERIFY(rig.document.OnSaveDocument(undone).ok());
    QCOMPARE(readBytes(undone), m_opened);

    // Redo runs in the order of the edits: first the rice on the 15th, then the bread on the 16th,
    // to which the view has to move.
    press(rig, Qt::CTRL | Qt::Key_Y);
    QCOMPARE(rig.view->cursor().date(), kFirstDay);
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList{QStringLiteral("ごはん(252kcal)")});
    press(rig, Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(rig.view->cursor().date(), kFirstDay.addDays(1));
    QVERIFY(!rig.action("actionRedo")->isEnabled());
    const QString redone = m_dir.filePath(QStringLiteral("redone.pmr"));
    QVERIFY(rig.document.OnSaveDocument(redone).ok());
    QCOMPARE(readBytes(redone), changedBytes);
}

// The flag follows the saved position in the history. With the opened log as state 0, rice gives
// 1, which is saved, and bread gives 2. Undo to 1 is unmodified, undo to 0 is modified, and redo
// to 1 is unmodified again.
void TestUndo::undoBackToTheSavedStateClearsModified()
{
    MainWindowRig &rig = *m_rig;
    enterBreakfast(rig, QStringLiteral("ごはん"));
    QVERIFY(rig.document.IsModified());
    QVERIFY(rig.commands.save());
    QVERIFY(!rig.document.IsModified());
    const QByteArray saved = readBytes(m_file);

    enterBreakfast(rig, QStringLiteral("パン"));
    QVERIFY(rig.document.IsModified());
    rig.action("actionUndo")->trigger();
    QVERIFY(!rig.document.IsModified());
    {
        // Nothing to save, so nothing is offered.
        UnexpectedModalWatch watch;
        QVERIFY(rig.commands.saveModified());
        QCOMPARE(watch.seen(), QStringList());
    }

    // Past the saved state the log differs from the file again.
    rig.action("actionUndo")->trigger();
    QVERIFY(rig.document.IsModified());
    rig.action("actionRedo")->trigger();
    QVERIFY(!rig.document.IsModified());
    // The file still holds what save() wrote: later edits, undo and redo do not touch it.
    QCOMPARE(readBytes(m_file), saved);
}

void TestUndo::okWithoutChangesIsOneStep()
{
    MainWindowRig &rig = *m_rig;
    enterNothing(rig);
    // As always, OK marks the log modified even when nothing changed...
    QVERIFY(rig.document.IsModified());
    QVERIFY(rig.action("actionUndo")->isEnabled());
    // ...and undoing it returns to the file as opened.
    rig.action("actionUndo")->trigger();
    QVERIFY(!rig.document.IsModified());
    const QString undone = m_dir.filePath(QStringLiteral("undone.pmr"));
    QVERIFY(rig.document.OnSaveDocument(undone).ok());
    // The flag alone could be cleared while empty entries stayed in the log; the bytes show that
    // they are gone too.
    QCOMPARE(readBytes(undone), m_opened);
}

void TestUndo::promptsSayWhatWillBeUndone()
{
    MainWindowRig &rig = *m_rig;
    QAction *undo = rig.action("actionUndo");
    QAction *redo = rig.action("actionRedo");
    // The lists are compared in order, and the first key of each is the one written in the menu
    // text checked below.
    QCOMPARE(undo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z),
                                                     QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));

    enterBreakfast(rig, QStringLiteral("ごはん"));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The tip names the day and the kind of step. A deletion has its own wording, which the Delete
    // key test checks.
    QCOMPARE(undo->statusTip(), QStringLiteral("2026年12月15日 の食事入力を元に戻します"));
    QCOMPARE(undo->text(), QStringLiteral("元に戻す(&U)\tCtrl+Z"));

    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QCOMPARE(redo->statusTip(), QStringLiteral("2026年12月15日 の食事入力をやり直します"));
    QCOMPARE(redo->text(), QStringLiteral("やり直し(&R)\tCtrl+Y"));
}

void TestUndo::freshHistory_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("modified");
    // The modified column is the state expected right after the history was replaced, and again
    // after undoing a later edit.
    QTest::newRow("new") << QStringLiteral("new") << false;
    QTest::newRow("open") << QStringLiteral("open") << false;
    QTest::newRow("restored recovery copy") << QStringLiteral("restore") << true;
}

void TestUndo::freshHistory()
{
    QFETCH(QString, how);
    QFETCH(bool, modified);
    MainWindowRig &rig = *m_rig;
    // Gives the history a step to lose, and saves it so that the document is unmodified before it
    // is replaced.
    enterBreakfast(rig, QStringLiteral("ごはん"));
    QVERIFY(rig.commands.save());
    QVERIFY(rig.action("actionUndo")->isEnabled());

    if (how == u"new") {
        press(rig, Qt::CTRL | Qt::Key_N);
    } else if (how == u"open") {
        QVERIFY(rig.commands.openPath(m_file));
    } else {
        const QString copy = m_dir.filePath(QStringLiteral("copy.pmr"));
        // QFile::copy() refuses a target that exists. It works here because this row alone creates
        // copy.pmr, and runs once.
        QVERIFY(QFile::copy(m_file, copy));
        QVERIFY(rig.document.RestoreDocument(copy, m_file).ok());
    }
    QCOMPARE(rig.document.IsModified(), modified);
    QVERIFY(!rig.action("actionUndo")->isEnabled());
    QVERIFY(!rig.action("actionRedo")->isEnabled());
    // A copy of the log, to show that the undo key does nothing with an empty history and that
    // undoing a later edit restores this content.
    const MealLog log = rig.document.log();
    press(rig, Qt::CTRL | Qt::Key_Z);
    QCOMPARE(rig.document.log(), log);
    QCOMPARE(rig.document.IsModified(), modified);
    // Undoing a later edit comes back to that state, saved or not.
    enterBreakfast(rig, QStringLiteral("パン"));
    QVERIFY(rig.document.IsModified());
    press(rig, Qt::CTRL | Qt::Key_Z);
    QCOMPARE(rig.document.log(), log);
    // In the restored row the start of the new history is itself modified, so coming back to it
    // must not clear the flag.
    QCOMPARE(rig.document.IsModified(), modified);
}

void TestUndo::titleMarksUnsavedChanges()
{
    MainWindowRig &rig = *m_rig;
    QWidget *frame = rig.frame.get();
    // A failed comparison returns from the lambda alone, so the steps after it still run.
    const auto shows = [frame](bool modified) {
        QCOMPARE(frame->isWindowModified(), modified);
        QCOMPARE(shownTitle(frame), modified ? QStringLiteral("log.pmr* - Pomari")
                                             : QStringLiteral("log.pmr - Pomari"));
    };
    shows(false);
    enterBreakfast(rig, QStringLiteral("ごはん"));
    shows(true);
    rig.action("actionUndo")->trigger();
    shows(false);
    rig.action("actionRedo")->trigger();
    shows(true);
    QVERIFY(rig.commands.save());
    shows(false);
    // Saving moved the saved position to the edited log, so the same undo that cleared the mark
    // before now sets it.
    rig.action("actionUndo")->trigger();
    shows(true);
}

void TestUndo::deleteKeyRemovesTheSelectedEntry_data()
{
    QTest::addColumn<int>("selectedRow");  // of the breakfast list; -1: none
    QTest::addColumn<QString>("focused");  // the list that has the focus
    QTest::addColumn<QStringList>("left"); // the breakfast list after Delete

    const QString rice = QStringLiteral("ごはん(252kcal)");
    const QString bread = QStringLiteral("パン(158kcal)");
    const QString porridge = QStringLiteral("おかゆ(142kcal)");
    // Row 1 is the bread and row 2 the porridge. The two other cases keep the three entries,
    // because nothing is selected or the key goes to the lunch list.
    QTest::newRow("middle entry") << 1 << QStringLiteral("breakfastList") << QStringList{rice, porridge};
    QTest::newRow("last entry") << 2 << QStringLiteral("breakfastList") << QStringList{rice, bread};
    QTest::newRow("nothing selected")
        << -1 << QStringLiteral("breakfastList") << QStringList{rice, bread, porridge};
    QTest::newRow("focus on another list")
        << 1 << QStringLiteral("lunchList") << QStringList{rice, bread, porridge};
}

void TestUndo::deleteKeyRemovesTheSelectedEntry()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, focused);
    QFETCH(QStringList, left);
    MainWindowRig &rig = *m_rig;
    MealLog log;
    // The day shown gets three breakfast entries. Its lunch list stays empty, as the lunch record
    // belongs to 1 December.
    log.m_breakfast.ReplaceMealList(kFirstDay.toString(u"yyyyMMdd"),
                                    {QStringLiteral("ごはん"), QStringLiteral("パン"), QStringLiteral("おかゆ")});
    log.m_lunch.ReplaceMealList(QStringLiteral("20261201"), {QStringLiteral("パン")});
    const QString file = m_dir.filePath(QStringLiteral("three.pmr"));
    QVERIFY(writeLog(file, log));
    QVERIFY(rig.commands.openPath(file));

    if (selectedRow >= 0)
        clickRow(rig.view->findChild<QListWidget *>(QStringLiteral("breakfastList")), selectedRow);
    auto *target = rig.view->findChild<QListWidget *>(focused);
    // Set after the click, which may itself move the focus to the breakfast list. The wait is
    // needed because focus arrives with the window's activation.
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // Watches from before the key press, so a question shown before deleting would make the test
    // fail.
    UnexpectedModalWatch noDialog;
    QTest::keyClick(target, Qt::Key_Delete);
    QCOMPARE(noDialog.seen(), QStringList());
    QCOMPARE(rig.viewEntries("breakfastList"), left);
    // Three entries were written, so two left means a removal, with the log modified and undo
    // enabled; three left means neither.
    const bool removed = left.size() < 3;
    QCOMPARE(rig.document.IsModified(), removed);
    QAction *undo = rig.action("actionUndo");
    QCOMPARE(undo->isEnabled(), removed);
    if (!removed)
        return;

    // One step, which gives the saved bytes back.
    QCOMPARE(undo->statusTip(), QStringLiteral("2026年12月15日 の削除を元に戻します"));
    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QCOMPARE(rig.viewEntries("breakfastList").size(), 3);
    const QString undone = m_dir.filePath(QStringLiteral("undone.pmr"));
    QVERIFY(rig.document.OnSaveDocument(undone).ok());
    // Compared with three.pmr, the file opened in this test, not with m_opened, which holds the
    // bytes of log.pmr.
    QCOMPARE(readBytes(undone), readBytes(file));
}

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
