// One log open in two windows: a save never silently writes over what the
// other window saved, a change on disk is offered or noted, and a window
// opening a log another one has open says so, while the lock of a run that
// is gone is taken over.

#include "../filefixture.h"
#include "../docfixture.h"
#include "askedquestions.h"
#include "documentcommands.h"
#include "fileguard.h"
#include "guitestsupport.h"
#include "inputdialog.h"
#include "pomaridoc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace GuiTest;

namespace {

// The same day in two forms: windows are built on the date, and the meal tables are looked up with
// its yyyyMMdd string. Change both together, or addLunch() enters a meal on one day while
// lunchIn() looks for it on another.
const QDate kDate(2024, 5, 1);
const QString kKey = QStringLiteral("20240501");

// Adds item to the shown day's lunch through the meal entry dialog.
void addLunch(MainWindowRig &rig, const QString &item)
{
    // Set up before the action is triggered, because the handler has to be waiting when the dialog
    // opens.
    ModalExpectation entry(QStringLiteral("inputDialog"), [&item](QWidget *widget) {
        auto *dialog = qobject_cast<CInputDialog *>(widget);
        QVERIFY(dialog);
        // The item goes straight into the dialog's member instead of being picked in its widgets,
        // so it must be set before the click that adds it to lunch.
        dialog->m_item = item;
        dialog->findChild<QPushButton *>(QStringLiteral("addLunchButton"))->click();
        dialog->accept();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);
}

// Reads the file through a fresh document, so the result is what is on disk and not what a window
// holds. A file that cannot be read gives the single entry "(unreadable)", which no test expects,
// so it cannot pass for a day without lunch, which gives an empty list.
ItemList lunchIn(const QString &path)
{
    CPomariDoc doc;
    if (!doc.OnOpenDocument(path).ok())
        return {QStringLiteral("(unreadable)")};
    const std::optional<MealTable::Items> lunch = doc.log().m_lunch.FindMealList(kKey);
    return lunch ? lunch->toList() : ItemList{};
}

// Makes a handler that notes what a message box says and then presses one of its buttons. The
// pointers are copied into the handler, so what they point to must live until the box has been
// answered; a null pointer skips that note.
ModalExpectation::Handler answer(QMessageBox::StandardButton which, QString *text = nullptr,
                                 QMessageBox::StandardButton *defaultButton = nullptr)
{
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        if (text)
            *text = box->text() + u'\n' + box->informativeText();
        if (defaultButton)
            *defaultButton = box->standardButton(box->defaultButton());
        // Pressed last, since the click ends the box and its text and default button have to be
        // read before that.
        box->button(which)->click();
    };
}

} // namespace

// All windows of a test live in this one process, each with a document of its own. A lock held by
// "the other window" therefore carries this process's own pid. The functions ending in _data
// supply the rows for the test of the same name.
class SharedFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveOverAFileChangedElsewhere_data();
    void saveOverAFileChangedElsewhere();
    void changeOnDiskIsOfferedOrNoted_data();
    void changeOnDiskIsOfferedOrNoted();
    void damagedFileOnDiskKeepsTheLog_data();
    void damagedFileOnDiskKeepsTheLog();
    void fileOpenElsewhereIsSaid_data();
    void fileOpenElsewhereIsSaid();
    void unusableLockFileIsSaidAndNeverWritten_data();
    void unusableLockFileIsSaidAndNeverWritten();
    void changeAfterAReadAheadIsAsked_data();
    void changeAfterAReadAheadIsAsked();

private:
    std::unique_ptr<MainWindowRig> makeWindow();
    // Opens the shared log in b while a has it open, answering that it is
    // open elsewhere with "open anyway".
    void openInBoth(MainWindowRig &a, MainWindowRig &b);

    // Holds the log, its lock file and the catalog of a single row; init() makes a new folder each
    // time and cleanup() drops it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsSandbox> m_settings;
    QString m_catalog;
    QString m_shared;
};

void SharedFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_dir->isValid());
    m_catalog = m_dir->filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalog));
    QVERIFY(writeCatalog(m_catalog));
    m_shared = m_dir->filePath(QStringLiteral("shared.pmr"));
    // The shared log starts with a breakfast and no lunch, so a lunch found later was entered by
    // the test itself.
    CPomariDoc doc;
    setMeal(doc, kKey, Meal::Breakfast, {QStringLiteral("パン")});
    QVERIFY(doc.OnSaveDocument(m_shared).ok());
}

void SharedFileTest::cleanup()
{
    // A failed check returns from the test at once, perhaps with a box still open or answers
    // unused. Both are cleared first, so that they do not reach the next row.
    closeAllModals();
    dropScript();
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<MainWindowRig> SharedFileTest::makeWindow()
{
    auto rig = std::make_unique<MainWindowRig>(kDate, m_catalog);
    rig->frame->show();
    return rig;
}

void SharedFileTest::openInBoth(MainWindowRig &a, MainWindowRig &b)
{
    // The order matters: a opens the log first and gets the lock, so it is b that is asked.
    QVERIFY(a.commands.openPath(m_shared, false));
    // Queued before the call, because the question is asked and answered inside openPath().
    Prompts::setNextAnswers({QMessageBox::Yes});
    QVERIFY(b.commands.openPath(m_shared, false));
    // Taking the names also empties the record, so a test that goes on from here sees only the
    // questions it causes itself.
    QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("openSharedBox")});
}

void SharedFileTest::saveOverAFileChangedElsewhere_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<ItemList>("sharedLunch");
    // In each row b has already saved おかゆ while a holds ごはん unsaved. Cancel and "save as" leave
    // おかゆ in the shared file; only overwriting puts ごはん there. The saved column is what save()
    // returns, and its opposite is whether a still counts as modified.
    QTest::newRow("cancel") << QStringLiteral("cancelButton") << false << ItemList{QStringLiteral("おかゆ")};
    QTest::newRow("save as") << QStringLiteral("saveAsButton") << true << ItemList{QStringLiteral("おかゆ")};
    QTest::newRow("overwrite") << QStringLiteral("overwriteButton") << true << ItemList{QStringLiteral("ごはん")};
}

void SharedFileTest::saveOverAFileChangedElsewhere()
{
    QFETCH(QString, button);
    QFETCH(bool, saved);
    QFETCH(ItemList, sharedLunch);
    auto a = makeWindow();
    auto b = makeWindow();
    openInBoth(*a, *b);
    // Window a is changed before b saves. Without unsaved changes, a would offer to read the file
    // again instead of running into the conflict at its own save.
    addLunch(*a, QStringLiteral("ごはん"));
    addLunch(*b, QStringLiteral("おかゆ"));
    QVERIFY(b->commands.save());
    QCOMPARE(lunchIn(m_shared), ItemList{QStringLiteral("おかゆ")});

    const QString other = m_dir->filePath(QStringLiteral("other.pmr"));
    const bool savingAs = button == u"saveAsButton";
    // Answers are used up in the order of the questions: the button for the conflict box first,
    // then, only for "save as", the path for the file dialog.
    QList<Prompts::Answer> answers{Prompts::Answer::pressing(button)};
    QStringList expected{QStringLiteral("conflictBox")};
    if (savingAs) {
        answers.append(Prompts::Answer::choosing(other));
        expected.append(QStringLiteral("saveAsDialog"));
    }
    Prompts::setNextAnswers(answers);
    QCOMPARE(a->commands.save(), saved);
    QStringList questions;
    QCOMPARE(takeAskedNames(&questions), expected);
    QVERIFY(questions[0].contains(QStringLiteral("shared.pmr")));

    QCOMPARE(lunchIn(m_shared), sharedLunch);
    // "Save as" also leaves a unmodified, although the shared file still holds the other window's
    // lunch.
    QCOMPARE(a->document.IsModified(), !saved);
    if (savingAs)
        QCOMPARE(lunchIn(other), ItemList{QStringLiteral("ごはん")});
}

void SharedFileTest::changeOnDiskIsOfferedOrNoted_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("no unsaved changes: read it again") << false;
    QTest::newRow("unsaved changes: noted in the status bar") << true;
}

void SharedFileTest::changeOnDiskIsOfferedOrNoted()
{
    QFETCH(bool, modified);
    auto a = makeWindow();
    auto b = makeWindow();
    openInBoth(*a, *b);
    if (modified)
        addLunch(*a, QStringLiteral("ごはん"));
    addLunch(*b, QStringLiteral("おかゆ"));

    if (modified) {
        // Starts watching before the save, so a box that opens at any moment up to the check is
        // noticed.
        UnexpectedModalWatch nothing;
        QVERIFY(b->commands.save());
        // The change reaches a through the event loop, some time after b's save has returned, so
        // the message is waited for.
        QTRY_VERIFY(a->frame->statusBar()->currentMessage().contains(QStringLiteral("shared.pmr")));
        QCOMPARE(nothing.seen(), QStringList());
        QVERIFY(a->document.IsModified());
        QCOMPARE(a->document.log().m_lunch.FindMealList(kKey)->toList(), ItemList{QStringLiteral("ごはん")});
        return;
    }
    QString question;
    bool offered = false;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Registered before the save, as the box opens in a only once the change has been noticed
    // there. The handler writes to the locals above, which is why the test waits for offered
    // before it reads them.
    handleLater(this, QStringLiteral("reloadBox"), answer(QMessageBox::Yes, &question, &defaultButton),
                &offered);
    QVERIFY(b->commands.save());
    QTRY_VERIFY_WITH_TIMEOUT(offered, 10000);
    QVERIFY(question.contains(QStringLiteral("shared.pmr")));
    QCOMPARE(defaultButton, QMessageBox::Yes);
    // The box being answered does not yet mean the file has been read, so this waits once more. It
    // also makes sure there is a lunch before FindMealList() is dereferenced below.
    QTRY_COMPARE(a->document.log().m_lunch.FindMealList(kKey).has_value(), true);
    QVERIFY(!a->document.IsModified());
    // Checks the list on the screen as well as the document: both must show the lunch just read.
    QCOMPARE(a->viewEntries("lunchList").size(), 1);
    QCOMPARE(a->document.log().m_lunch.FindMealList(kKey)->toList(), ItemList{QStringLiteral("おかゆ")});
    // Read again: a save from here now writes over nothing unseen.
    UnexpectedModalWatch nothing;
    addLunch(*a, QStringLiteral("パン"));
    QVERIFY(a->commands.save());
    QCOMPARE(nothing.seen(), QStringList());
}

void SharedFileTest::damagedFileOnDiskKeepsTheLog_data()
{
    // Both replies must end in the same state, with the whole log kept and marked as modified;
    // they differ only in how the failure is told.
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::newRow("read it again") << QMessageBox::Yes;
    QTest::newRow("do not") << QMessageBox::No;
}

// The log's file, open here without changes, is cut short on disk: the log
// shown is then the only whole copy, and stays until it is saved back.
void SharedFileTest::damagedFileOnDiskKeepsTheLog()
{
    QFETCH(QMessageBox::StandardButton, reply);
    {
        CPomariDoc doc;
        // Thirty dinners, from 20240401 with the item "0" to 20240430 with the item "29". Each day
        // differs from the others, so a log that lost or mixed up days would not compare equal.
        for (int day = 0; day < 30; ++day)
            setMeal(doc, QDate(2024, 4, 1).addDays(day).toString(QStringLiteral("yyyyMMdd")),
                    Meal::Dinner, {QStringLiteral("カレー"), QString::number(day)});
        QVERIFY(doc.OnSaveDocument(m_shared).ok());
    }
    auto window = makeWindow();
    QVERIFY(window->commands.openPath(m_shared, false));
    // A copy taken while the file is still whole; later checks compare with it and not with the
    // file.
    const MealLog shown = window->document.log();

    QList<Prompts::Answer> answers{reply};
    QStringList expected{QStringLiteral("reloadBox")};
    if (reply == QMessageBox::Yes) {
        answers.append(QMessageBox::Ok);
        expected.append(QStringLiteral("warningBox"));
    }
    Prompts::setNextAnswers(answers);
    // Cuts the file in place to half its length, after the answers are queued, since the question
    // can come as soon as events are handled.
    QVERIFY(QFile::resize(m_shared, QFileInfo(m_shared).size() / 2));
    // Asked once the file watcher reports the change.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::answersLeft(), 0, 10000);
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), expected);
    QVERIFY(asked[0].text.contains(QStringLiteral("shared.pmr")));
    // The default is No here, while a changed file that can be read defaults to Yes.
    QCOMPARE(asked[0].defaultButton, QMessageBox::No);
    if (reply == QMessageBox::Yes) {
        const QString warning = asked[1].text;
        QVERIFY2(warning.contains(QStringLiteral("shared.pmr を読み込めません")), qPrintable(warning));
    } else {
        QVERIFY(window->frame->statusBar()->currentMessage().contains(
            QStringLiteral("shared.pmr を読み込めません")));
    }
    QCOMPARE(window->document.GetPathName(), m_shared);
    QCOMPARE(window->document.log(), shown);
    // Nobody has edited the log, yet it has to count as modified, because the file no longer holds
    // what the window shows.
    QVERIFY(window->document.IsModified());
    // No step of the history comes back to what is on disk.
    addLunch(*window, QStringLiteral("ごはん"));
    // Undo takes the lunch away again and the log equals shown, but the document must not become
    // unmodified by that: there is no saved state left to return to.
    window->action("actionUndo")->trigger();
    QCOMPARE(window->document.log(), shown);
    QVERIFY(window->document.IsModified());

    UnexpectedModalWatch nothing;
    // The change on disk has already been asked about, so this save brings no conflict question.
    QVERIFY(window->commands.save());
    QCOMPARE(nothing.seen(), QStringList());
    CPomariDoc saved;
    QVERIFY(saved.OnOpenDocument(m_shared).ok());
    QCOMPARE(saved.log(), shown);
}

void SharedFileTest::fileOpenElsewhereIsSaid_data()
{
    QTest::addColumn<QByteArray>("leftLock");   // a lock file nobody holds; empty: window a holds it
    QTest::addColumn<bool>("openAnyway");
    QTest::addColumn<bool>("asked");
    QTest::newRow("open in a window: declined") << QByteArray() << false << true;
    QTest::newRow("open in a window: opened anyway") << QByteArray() << true << true;
    // Linux gives out pids up to 4194304 at most, so no process can have this one.
    QTest::newRow("lock of a dead process: taken over")
        << QByteArray("999999999,host,user,2024-01-01T00:00:00Z\n") << false << false;
    // Pid 1 is running on any Linux system. Taking this lock over shows that what counts is
    // whether the lock is held, not whether the process it names is alive.
    QTest::newRow("lock naming a live process nobody holds: taken over")
        << QByteArray("1,host,user,2024-01-01T00:00:00Z\n") << false << false;
}

void SharedFileTest::fileOpenElsewhereIsSaid()
{
    QFETCH(QByteArray, leftLock);
    QFETCH(bool, openAnyway);
    QFETCH(bool, asked);
    // Spelled out instead of asked from DocumentLock, so the test also fixes the name: shared.pmr
    // is locked by .~lock.shared.pmr# in the same folder.
    const QString lockPath = m_dir->filePath(QStringLiteral(".~lock.shared.pmr#"));
    auto a = makeWindow();
    if (leftLock.isEmpty()) {
        QVERIFY(a->commands.openPath(m_shared, false));
    } else {
        // The file object ends with this block, which closes it, so the bytes are written before
        // they are read below.
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(leftLock);
    }
    const std::optional<DocumentLock::Owner> before = DocumentLock::parse(readBytes(lockPath));
    QVERIFY(before);

    auto b = makeWindow();
    if (asked) {
        Prompts::setNextAnswers({openAnyway ? QMessageBox::Yes : QMessageBox::No});
        QCOMPARE(b->commands.openPath(m_shared, false), openAnyway);
        QStringList questions;
        QCOMPARE(takeAskedNames(&questions), QStringList{QStringLiteral("openSharedBox")});
        const QString question = questions[0];
        QVERIFY(question.contains(QStringLiteral("shared.pmr")));
        // The question names the pid of the lock's holder, which is this process, as window a
        // lives in it.
        QVERIFY(question.contains(QString::number(QCoreApplication::applicationPid())));
        QCOMPARE(b->document.GetPathName(), openAnyway ? m_shared : QString());
        // The lock stays the first window's, and goes when it closes the log.
        QCOMPARE(readBytes(lockPath), DocumentLock::format(*before));
        // In the "opened anyway" row b still has the log open at this point. The file goes all the
        // same, since opening anyway did not make b an owner of the lock.
        a->document.OnNewDocument();
        QVERIFY(!QFile::exists(lockPath));
        return;
    }
    UnexpectedModalWatch nothing;
    QVERIFY(b->commands.openPath(m_shared, false));
    QCOMPARE(nothing.seen(), QStringList());
    const std::optional<DocumentLock::Owner> after = DocumentLock::parse(readBytes(lockPath));
    QVERIFY(after);
    QCOMPARE(after->pid, QCoreApplication::applicationPid());
    // The left file had a pid in it but no holder. After the takeover the lock must really be
    // held, not just rewritten with a new pid.
    QVERIFY(FileLock::isHeld(lockPath));
}

void SharedFileTest::unusableLockFileIsSaidAndNeverWritten_data()
{
    QTest::addColumn<bool>("openAnyway");
    QTest::newRow("declined") << false;
    QTest::newRow("opened anyway, then saved") << true;
}

// Someone who may write into the log's folder put a link to another file
// where the lock file goes, so that the lock would be written into it.
void SharedFileTest::unusableLockFileIsSaidAndNeverWritten()
{
    QFETCH(bool, openAnyway);
    const QString victim = m_dir->filePath(QStringLiteral("victim.txt"));
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("precious\n");
    victimFile.close();
    const QString lockPath = DocumentLock::lockPathFor(m_shared);
    // The link's target is relative, so it is resolved from the log's folder, where victim.txt
    // lies. It has to be there before the window opens the log.
    QVERIFY(QFile::link(QStringLiteral("victim.txt"), lockPath));

    auto window = makeWindow();
    Prompts::setNextAnswers({openAnyway ? QMessageBox::Yes : QMessageBox::No});
    QCOMPARE(window->commands.openPath(m_shared, false), openAnyway);
    QStringList questions;
    QCOMPARE(takeAskedNames(&questions), QStringList{QStringLiteral("openUnlockedBox")});
    // The whole text is compared, so any change of wording, of the reason given or of the path
    // shown has to be made here too.
    QCOMPARE(questions[0], QStringLiteral("shared.pmr のロック ファイルを使えないため、ほかの Pomari で開かれているかどうかを"
                                      "確かめられません。それでも開きますか?\n"
                                      "%1 はシンボリック リンクです。\nロック ファイルには何も書き込みません。")
                           .arg(lockPath));
    QCOMPARE(window->document.GetPathName(), openAnyway ? m_shared : QString());
    // Goes through opening, saving and closing, the steps at which a lock could be written or
    // removed, before the link and its target are checked.
    if (openAnyway) {
        addLunch(*window, QStringLiteral("ごはん"));
        QVERIFY(window->commands.save());
        QCOMPARE(lunchIn(m_shared), ItemList{QStringLiteral("ごはん")});
        window->document.OnNewDocument();
    }
    QCOMPARE(readBytes(victim), QByteArray("precious\n"));
    // The link itself must still be there: closing the log may not delete a lock file that was not
    // its own.
    QVERIFY(QFileInfo(lockPath).isSymLink());
}

void SharedFileTest::changeAfterAReadAheadIsAsked_data()
{
    QTest::addColumn<bool>("changedAfterRead");
    QTest::newRow("unchanged") << false;
    QTest::newRow("changed after the read") << true;
}

// A log read at start-up while the window is built: a change another
// program makes between the read and the open is asked about at the save
// rather than written over.
void SharedFileTest::changeAfterAReadAheadIsAsked()
{
    QFETCH(bool, changedAfterRead);
    // The read is finished before the other document saves, so the result holds only the breakfast
    // even in the row where the file then gains a lunch.
    LogPreload::Result read = LogPreload(m_shared).take();
    if (changedAfterRead) {
        CPomariDoc other;
        QVERIFY(other.OnOpenDocument(m_shared).ok());
        setMeal(other, kKey, Meal::Lunch, {QStringLiteral("おかゆ")});
        QVERIFY(other.OnSaveDocument(m_shared).ok());
    }
    auto window = makeWindow();
    // The window shows the log as it was read earlier. What the file looked like at that read has
    // to count at the save, or the lunch added since would be lost unasked.
    QVERIFY(window->commands.openFile(m_shared, std::move(read)));
    QCOMPARE(window->document.GetPathName(), m_shared);
    addLunch(*window, QStringLiteral("ごはん"));

    if (changedAfterRead) {
        Prompts::setNextAnswers({Prompts::Answer::pressing(QStringLiteral("cancelButton"))});
        QVERIFY(!window->commands.save());
        QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("conflictBox")});
        QCOMPARE(lunchIn(m_shared), ItemList{QStringLiteral("おかゆ")});
    } else {
        // No answer is queued in this row: an unchanged file has to be saved without a question.
        QVERIFY(window->commands.save());
        QCOMPARE(lunchIn(m_shared), ItemList{QStringLiteral("ごはん")});
    }
}

// Provides a main() with the QApplication the windows need, and has init() and cleanup() run
// around each data row, not just once for each test function.
QTEST_MAIN(SharedFileTest)
#include "test_sharedfile.moc"
