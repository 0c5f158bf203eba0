// The file commands as the user meets them: the offer to save, the file
// dialogs, the failure messages, the recent-file list, dropped files, and
// saves that never damage the file already on disk.

#include "../filefixture.h"
#include "../docfixture.h"
#include "askedquestions.h"
#include "crashrecovery.h"
#include "dailytarget.h"
#include "documentcommands.h"
#include "edithistory.h"
#include "failingdisk.h"
#include "fileguard.h"
#include "foodcatalog.h"
#include "mainframe.h"
#include "pomariapp.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "recentfilelist.h"
#include "recordfile.h"
#include "showntitle.h"
#include "systemfixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed QVERIFY returns only from the function it stands in. Here it marks the running test as
// failed but leaves this helper alone, so the calling test carries on with its next line.
void putBytes(const QString &path, const QByteArray &bytes)
{
    QVERIFY(writeBytes(path, bytes));
}

// Runs the program's own writer into memory, which gives the exact bytes a save of this log is
// expected to leave on disk. Most save checks compare readBytes() of a file with this result; the
// fixture test compares with independently written bytes instead.
QByteArray recordBytes(const MealLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeRecords(buffer, log);
    return buffer.data();
}

// Fills consecutive days from 1 February 2020: one item at breakfast, the same item twice at
// lunch, an empty dinner. With days = 3 the keys are 20200201, 20200202 and 20200203. Tests that
// quote a day count or a date range in a message rely on this start date.
MealLog sampleLog(const QString &item, int days = 1)
{
    MealLog log;
    for (int day = 0; day < days; ++day) {
        // addDays() crosses month ends by the calendar, so the larger logs get valid, distinct
        // keys: day 29 gives 20200301, because February 2020 has 29 days.
        const QString key = QDate(2020, 2, 1).addDays(day).toString(QStringLiteral("yyyyMMdd"));
        log.m_breakfast.ReplaceMealList(key, {item});
        log.m_lunch.ReplaceMealList(key, {item, item});
        log.m_dinner.ReplaceMealList(key, {});
    }
    return log;
}

// Files in dir other than the expected logs and the lock files that mark
// them open in the window.
QStringList leftoverFiles(const QString &dir, const QStringList &expected)
{
    // Hidden files are listed too, because the temporary files of a save begin with a dot, as in
    // .pomari-Ab3dEf9h.tmp. Without that flag a leftover one would go unnoticed.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : expected) {
        // For each expected log both the file and its lock file are struck out. The lock's name is
        // asked of DocumentLock, so a change in how locks are named needs no change here.
        // removeOne() does nothing when the name is not listed, so a log without a lock file is
        // fine as well.
        names.removeOne(name);
        names.removeOne(QFileInfo(DocumentLock::lockPathFor(QDir(dir).filePath(name))).fileName());
    }
    return names;
}

} // namespace

// Each test scripts the answers to come with Prompts::setNextAnswers(), runs a command, then reads
// back with Prompts::takeQuestions() which boxes and dialogs appeared. Comparing that list as a
// whole proves both that the right questions were asked and that no others were. Slots ending in
// _data supply the rows for the test of the same name.
class FileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offerToSave_data();
    void offerToSave();
    void offerToSaveNamesTheLog_data();
    void offerToSaveNamesTheLog();
    void yesSavesUntitledLogThroughSaveAs();
    void closingTheWindowOffersToSave_data();
    void closingTheWindowOffersToSave();

    void openFailures_data();
    void openFailures();
    void openSucceeds();
    void openDialogCancelDoesNothing();
    void newAndEmptyFileGiveEmptyLog();

    void saveAsProposesTheLogsName_data();
    void saveAsProposesTheLogsName();
    void saveWritesInPlaceWithoutDialog();
    void saveAsWritesTheFixtureBytes();
    void readOnlyFileGoesToSaveAs();
    void saveAsOntoAnotherLog_data();
    void saveAsOntoAnotherLog();
    void saveOverALargerLogOnDiskSaysWhatItRecords();

    void recentFiles();
    void failingRecentFileLeavesTheList();

    void droppedFilesAreOpened();
    void commandLineFileFailureEndsStartup();

    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveKeepsAccessRights();
    void saveThatMayNotSurviveAPowerCutIsStillSaved();
    void unwritableFolderSaysWhyThenOffersSaveAs();
    void othersFileIsReplacedOnlyWhenConfirmed_data();
    void othersFileIsReplacedOnlyWhenConfirmed();

private:
    // Replaces the document and everything built on it with fresh objects, then waits until the
    // new window is active.
    void makeWindow();
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes the log straight to disk, without the document or the commands, and returns the full
    // path for a later open or comparison.
    QString saveLog(const QString &name, const MealLog &log);

    // Kept for the whole run, since installing a translator does not hand it over to the
    // application.
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The history, the commands and the window are all constructed from this document, so they
    // must be gone before it is. Members are destroyed in reverse order of declaration, which
    // respects this; keep the order when adding one.
    std::unique_ptr<CPomariDoc> m_doc;
    FoodCatalog m_catalog;
    std::unique_ptr<EditHistory> m_history;
    // The commands and the window are both handed this very object, so a test can change the list
    // or look at it directly.
    RecentFileList m_recent;
    DailyTarget m_target;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<CMainFrame> m_frame;
};

// Runs once before the tests. If a check fails here, Qt Test runs none of the test functions.
void FileCommandsTest::initTestCase()
{
    // Moves the locations QStandardPaths gives for writing to test folders, away from the settings
    // and data of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    m_translator = std::make_unique<QTranslator>();
    // The standard buttons take their captions from Qt's own translation, so the checks for はい,
    // いいえ and キャンセル need this file to be found.
    QVERIFY(m_translator->load(QStringLiteral("qtbase_ja"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(m_translator.get());
}

// Gives each test, and each data row, an empty folder, an empty recent-file list and a new window,
// so that no row depends on what an earlier one left.
void FileCommandsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // setPath() does not affect QSettings objects that already exist, so it comes before the
    // window is made. Settings then land inside the temporary folder and vanish with it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath(".config"));
    // Assigned in place rather than recreated, so the list stays one object for the whole run.
    m_recent = RecentFileList();
    makeWindow();
}

// Runs after a failed or skipped test as well. Users of the document go first, then the document,
// and the folder last, so that no object outlives the files it may still be working with.
void FileCommandsTest::cleanup()
{
    dropScript();
    m_frame.reset();
    m_commands.reset();
    m_history.reset();
    m_doc.reset();
    m_dir.reset();
}

void FileCommandsTest::makeWindow()
{
    // After cleanup() these are already null and the resets do nothing. They matter when a window
    // still exists: the assignment to m_doc below destroys the old document, and nothing built on
    // it may be left by then.
    m_frame.reset();
    m_commands.reset();
    m_history.reset();
    m_doc = std::make_unique<CPomariDoc>();
    m_history = std::make_unique<EditHistory>(*m_doc);
    // The view starts on 1 February 2020, the first day sampleLog() fills, so a sample log is on
    // display as soon as it is opened.
    auto *view = new CPomariView(*m_doc, m_catalog, *m_history, nullptr,
                                 CalendarCursor(QDate(2020, 2, 1)));
    m_commands = std::make_unique<DocumentCommands>(*m_doc, m_recent);
    m_frame = std::make_unique<CMainFrame>(*m_doc, view, m_catalog, *m_commands, m_recent, m_target);
    m_frame->show();
    // Ctrl+S is a shortcut, and Qt delivers shortcuts only to the active window. Without this wait
    // the key clicks in the save tests could go nowhere.
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
}

QString FileCommandsTest::saveLog(const QString &name, const MealLog &log)
{
    const QString file = path(name);
    putBytes(file, recordBytes(log));
    return file;
}

// Crosses four commands with three answers, twelve rows in all. Yes and No both let the command go
// on; only Yes writes the file. The row "open, no" therefore has goesOn true and fileSaved false.
void FileCommandsTest::offerToSave_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("fileSaved");

    const std::pair<QMessageBox::StandardButton, const char *> answers[] = {
        {QMessageBox::Yes, "yes"}, {QMessageBox::No, "no"}, {QMessageBox::Cancel, "cancel"}};
    for (const char *command : {"new", "open", "recent", "exit"}) {
        for (const auto &[answer, name] : answers) {
            QTest::addRow("%s, %s", command, name)
                << QString::fromLatin1(command) << int(answer) << (answer != QMessageBox::Cancel)
                << (answer == QMessageBox::Yes);
        }
    }
}

void FileCommandsTest::offerToSave()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, fileSaved);

    // Two logs with different contents: one is edited in the window, the other is what open and
    // recent should end up showing.
    const QString current = saveLog(QStringLiteral("current.pmr"), sampleLog(QStringLiteral("パン")));
    const QString other = saveLog(QStringLiteral("other.pmr"), sampleLog(QStringLiteral("うどん")));
    QVERIFY(m_commands->openPath(current));
    // Added after current.pmr was opened, so it stands at the head of the list and openRecent(0)
    // means this file.
    m_recent.add(other);
    // The sample's dinner is empty, so this is a real change: the saved bytes will differ from
    // those on disk, and the document counts as modified.
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Dinner, {QStringLiteral("カレー")});
    const MealLog edited = m_doc->log();

    QList<Prompts::Answer> answers{QMessageBox::StandardButton(answer)};
    // choosing() scripts the file picked in a dialog. It is queued behind the box's answer, as the
    // file dialog appears only once the offer to save has been dealt with.
    if (command == u"open")
        answers.append(Prompts::Answer::choosing(other));
    Prompts::setNextAnswers(answers);

    // The first three commands are called directly, while exit closes the window, so the same rows
    // also cover the offer made from the window's close event.
    if (command == u"new")
        m_commands->newDocument();
    else if (command == u"open")
        m_commands->open();
    else if (command == u"recent")
        m_commands->openRecent(0);
    else
        m_frame->close();

    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    // After Cancel the open dialog must not appear at all, so it is expected only when the command
    // goes on.
    QStringList expected{QStringLiteral("saveChangesBox")};
    if (command == u"open" && goesOn)
        expected.append(QStringLiteral("openDialog"));
    // This comes before asked[0] is touched: a failing QCOMPARE leaves the test, so the index
    // below is known to exist.
    QCOMPARE(namesOf(asked), expected);
    const Prompts::Question &shown = asked[0];
    QCOMPARE(shown.text, QStringLiteral("current.pmr への変更を保存しますか?"));
    QCOMPARE(shown.icon, QMessageBox::Question);
    QCOMPARE(shown.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(shown.buttonTexts.size(), 3);
    // filter() matches by substring, so a caption may carry more than the word itself, such as an
    // access key. Each word has to occur in exactly one of the three captions.
    for (const char *text : {"はい", "いいえ", "キャンセル"}) {
        QVERIFY2(shown.buttonTexts.filter(QString::fromUtf8(text)).size() == 1,
                 qPrintable(shown.buttonTexts.join(u',')));
    }
    // One comparison serves all answers: the file must hold the edited log after Yes, and must not
    // hold it after No or Cancel.
    QCOMPARE(readBytes(current) == recordBytes(edited), fileSaved);

    if (!goesOn) {
        // Abandoned: the log is exactly as it was, still modified.
        QCOMPARE(m_doc->log(), edited);
        QVERIFY(m_doc->IsModified());
        QCOMPARE(m_doc->GetPathName(), current);
        QVERIFY(m_frame->isVisible());
        return;
    }
    // Closing loads nothing in place of the log, so the checks on a new or other log below do not
    // apply to exit.
    if (command == u"exit") {
        QVERIFY(!m_frame->isVisible());
        return;
    }
    QVERIFY(!m_doc->IsModified());
    if (command == u"new") {
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("無題"));
        // The edit was made to dinner, so an empty dinner shows that it did not carry over into
        // the new log.
        QVERIFY(m_doc->log().m_dinner.isEmpty());
    } else {
        QCOMPARE(m_doc->GetPathName(), other);
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("other.pmr"));
    }
}

// An empty file name stands for a log that was never saved. The other name contains a space and
// Japanese characters, and must appear in the question unchanged.
void FileCommandsTest::offerToSaveNamesTheLog_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("untitled") << QString() << QStringLiteral("無題 への変更を保存しますか?");
    QTest::newRow("file") << QStringLiteral("食事 2024.pmr")
                          << QStringLiteral("食事 2024.pmr への変更を保存しますか?");
}

void FileCommandsTest::offerToSaveNamesTheLog()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    if (!fileName.isEmpty())
        QVERIFY(m_commands->openPath(saveLog(fileName, MealLog())));
    // The flag alone is enough to bring up the question, so no meal needs to be edited. Cancel
    // then makes newDocument() return false and leaves the log in place.
    m_doc->SetModifiedFlag(true);
    Prompts::setNextAnswers({QMessageBox::Cancel});
    QVERIFY(!m_commands->newDocument());
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("saveChangesBox")});
    QCOMPARE(asked[0].text, expected);
    QCOMPARE(asked[0].title, QStringLiteral("Pomari"));
}

// Two rounds on the same log. The first ends in a cancelled dialog and leaves the log modified,
// which is exactly the state the second round needs in order to be asked again.
void FileCommandsTest::yesSavesUntitledLogThroughSaveAs()
{
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Lunch, {QStringLiteral("そば")});
    const MealLog edited = m_doc->log();

    // Yes, then cancel the save as: nothing is saved and new is abandoned.
    const QStringList saveThenSaveAs{QStringLiteral("saveChangesBox"), QStringLiteral("saveAsDialog")};
    // choosing({}) stands for a dialog closed without picking a file. Cancelling there must count
    // as cancelling the whole command, otherwise new would throw away a log the user had asked to
    // save.
    Prompts::setNextAnswers({QMessageBox::Yes, Prompts::Answer::choosing({})});
    QVERIFY(!m_commands->newDocument());
    QCOMPARE(namesOf(Prompts::takeQuestions()), saveThenSaveAs);
    QVERIFY(m_doc->IsModified());
    QCOMPARE(m_doc->log(), edited);

    // Yes, then a name: saved there, then the new log.
    const QString target = path(QStringLiteral("lunch.pmr"));
    Prompts::setNextAnswers({QMessageBox::Yes, Prompts::Answer::choosing(target)});
    QVERIFY(m_commands->newDocument());
    QCOMPARE(namesOf(Prompts::takeQuestions()), saveThenSaveAs);
    QCOMPARE(readBytes(target), recordBytes(edited));
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("無題"));
    QVERIFY(!m_doc->IsModified());
    // value(0) gives an empty string for an empty list instead of reading out of range, so a
    // failure here shows up as a plain mismatch.
    QCOMPARE(m_recent.paths().value(0), target);
}

// Both rows end with nothing left to save: one log was never changed, the other was changed and
// then saved. Closing with unsaved changes is covered by the exit rows of offerToSave().
void FileCommandsTest::closingTheWindowOffersToSave_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("unmodified log closes without asking") << false << false;
    QTest::newRow("saved log closes without asking") << true << true;
}

void FileCommandsTest::closingTheWindowOffersToSave()
{
    QFETCH(bool, modified);
    QFETCH(bool, savedFirst);
    QVERIFY(m_commands->openPath(saveLog(QStringLiteral("log.pmr"), MealLog())));
    m_doc->SetModifiedFlag(modified);
    if (savedFirst)
        QVERIFY(m_commands->save());
    // Cancel is scripted although no question is expected. If one were asked, that answer would
    // keep the window open, so both the close and the empty list of questions would fail.
    Prompts::setNextAnswers({QMessageBox::Cancel});
    QVERIFY(m_frame->close());
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList());
}

// The rows fall into two groups. Where the path leads to no readable file, the log in the window
// stays. Where the file is opened but its contents are refused, the window ends up with an empty,
// untitled log. A %1 in a message stands for the full path.
void FileCommandsTest::openFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("logKept");

    const QByteArray sample = recordBytes(sampleLog(QStringLiteral("パン"), 3));
    QTest::newRow("missing file") << QStringLiteral("missing.pmr") << QByteArray()
                                  << QStringLiteral("%1 が見つかりませんでした。") << true;
    QTest::newRow("missing folder") << QStringLiteral("nowhere/log.pmr") << QByteArray()
                                    << QStringLiteral("%1 に正しくないパスが含まれています。") << true;
    QTest::newRow("folder, not a file") << QStringLiteral("folder.pmr") << QByteArray()
                                        << QStringLiteral("%1 に正しくないパスが含まれています。") << true;
    // The cut removes the last three bytes of a valid three-day log, so reading gets well into the
    // records before it fails.
    QTest::newRow("truncated file") << QStringLiteral("cut.pmr") << sample.left(sample.size() - 3)
                                    << QStringLiteral("予期しないファイル形式です。") << false;
    // The length is given because the second byte is zero. Without it the constructor would stop
    // at that byte and the row would test a single byte.
    QTest::newRow("two bytes") << QStringLiteral("two.pmr") << QByteArray("\x01\x00", 2)
                               << QStringLiteral("予期しないファイル形式です。") << false;
    // The adjacent literals join into one hex string of 22 bytes. This row expects a different
    // message from the truncated files, though the log is dropped in the same way.
    QTest::newRow("length over the format's limit")
        << QStringLiteral("huge.pmr")
        << QByteArray::fromHex("01000000" "fffeff" "ffffff" "ffffffff" "0000008000000000")
        << QStringLiteral("ドキュメントを開くことに失敗しました。") << false;
}

void FileCommandsTest::openFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, logKept);

    const QString current = saveLog(QStringLiteral("current.pmr"), sampleLog(QStringLiteral("ごはん")));
    QVERIFY(m_commands->openPath(current));
    // The sample covers only 1 February, so this adds a day. It makes the log modified, and the
    // kept rows can then show that both the edit and the modified flag survive the failed open.
    setMeal(*m_doc, QStringLiteral("20200202"), Meal::Lunch, {QStringLiteral("そば")});
    const MealLog before = m_doc->log();

    const QString target = path(fileName);
    // The folder row needs a directory with a log's name. Rows without bytes create nothing, which
    // is the point of them: the file, or its whole folder, does not exist.
    if (fileName == u"folder.pmr")
        QVERIFY(QDir(m_dir->path()).mkdir(fileName));
    else if (!bytes.isEmpty())
        putBytes(target, bytes);

    Prompts::setNextAnswers({QMessageBox::Ok});
    // The log is modified, yet with false as second argument no offer to save is expected: the
    // warning has to be the only question.
    QVERIFY(!m_commands->openPath(target, false));
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("warningBox")});
    const Prompts::Question &shown = asked[0];
    // Only some of the messages name the file. arg() on a text without %1 would replace nothing
    // and print a runtime warning, hence the test first.
    QCOMPARE(shown.text, message.contains(u"%1") ? message.arg(target) : message);
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    if (logKept) {
        QCOMPARE(m_doc->log(), before);
        QCOMPARE(m_doc->GetPathName(), current);
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("current.pmr"));
        QVERIFY(m_doc->IsModified());
    } else {
        // Never a half-read log: an empty, untitled one with nothing to save.
        QCOMPARE(m_doc->log(), MealLog());
        QCOMPARE(m_doc->GetPathName(), QString());
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("無題"));
        QVERIFY(!m_doc->IsModified());
        QCOMPARE(shownTitle(m_frame.get()), QStringLiteral("無題 - Pomari"));
    }
    // A file that could not be opened must not be offered again in the menu.
    QVERIFY(!m_recent.paths().contains(target));
}

void FileCommandsTest::openSucceeds()
{
    const MealLog log = sampleLog(QStringLiteral("パン"), 2);
    const QString file = saveLog(QStringLiteral("朝ごはん.pmr"), log);
    // What a save of a run that died left beside the log goes at the open.
    const QByteArray left = QFile::encodeName(path(QStringLiteral(".pomari-Ab3dEf9h.tmp")));
    putBytes(QFile::decodeName(left), recordBytes(log));
    // The two entries are the access and the modification time, both set back 3600 seconds. The
    // file then looks like one left behind long ago, not like one a save is writing at this
    // moment.
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, left.constData(), anHourAgo, 0), 0);
    Prompts::setNextAnswers({Prompts::Answer::choosing(file)});
    QVERIFY(m_commands->open());
    // The open log and its lock are discounted, so an empty result means that the old temporary
    // file was removed.
    QCOMPARE(leftoverFiles(m_dir->path(), {QStringLiteral("朝ごはん.pmr")}), QStringList());
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("openDialog")});
    const Prompts::Question &shown = asked[0];
    QCOMPARE(shown.title, QStringLiteral("開く"));
    QCOMPARE(shown.filters,
             QStringList({QStringLiteral("Pomari Files (*.pmr)"), QStringLiteral("すべてのファイル (*.*)")}));
    QCOMPARE(shown.mode, QFileDialog::AcceptOpen);
    QCOMPARE(m_doc->log(), log);
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("朝ごはん.pmr"));
    QCOMPARE(shownTitle(m_frame.get()), QStringLiteral("朝ごはん.pmr - Pomari"));
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_recent.paths(), QStringList{file});
    // The list shows the day the view starts on, 1 February 2020, where the sample has exactly one
    // breakfast item. This proves that the open reached the view and not just the document.
    auto *list = m_frame->view()->findChild<QListWidget *>(QStringLiteral("breakfastList"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("パン(kcal)"));
}

void FileCommandsTest::openDialogCancelDoesNothing()
{
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});
    // setMeal() leaves the log modified, and open() would then begin with the offer to save.
    // Clearing the flag leaves the file dialog as the only question.
    m_doc->SetModifiedFlag(false);
    const MealLog before = m_doc->log();
    Prompts::setNextAnswers({Prompts::Answer::choosing({})});
    QVERIFY(!m_commands->open());
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList{QStringLiteral("openDialog")});
    QCOMPARE(m_doc->log(), before);
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("無題"));
}

// A file of zero bytes is a valid empty log, unlike the two-byte file in openFailures(), and keeps
// its own name as title. The full log is opened before each half, so an empty result cannot simply
// be the state the window started in.
void FileCommandsTest::newAndEmptyFileGiveEmptyLog()
{
    const QString file = saveLog(QStringLiteral("full.pmr"), sampleLog(QStringLiteral("パン")));
    const QString empty = path(QStringLiteral("empty.pmr"));
    putBytes(empty, {});

    QVERIFY(m_commands->openPath(file));
    QVERIFY(m_commands->openPath(empty));
    QCOMPARE(m_doc->log(), MealLog());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("empty.pmr"));

    QVERIFY(m_commands->openPath(file));
    m_frame->findChild<QAction *>(QStringLiteral("actionNew"))->trigger();
    QCOMPARE(m_doc->log(), MealLog());
    QCOMPARE(m_doc->GetTitle(), QStringLiteral("無題"));
    QCOMPARE(shownTitle(m_frame.get()), QStringLiteral("無題 - Pomari"));
    QVERIFY(!m_doc->IsModified());
}

// The dialog's own part, adding the extension to a name typed without it,
// is checked on the real dialog in test_prompts.
void FileCommandsTest::saveAsProposesTheLogsName_data()
{
    QTest::addColumn<QString>("openFirst");
    QTest::addColumn<bool>("documentsFolder");  // whether the home folder has one
    QTest::addColumn<QString>("proposed");      // in the test's folder
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("untitled log proposes 食事記録 in the documents folder")
        << QString() << true << QStringLiteral("home/Documents/食事記録.pmr") << QStringLiteral("記録.pmr");
    QTest::newRow("untitled log without a documents folder proposes home")
        << QString() << false << QStringLiteral("home/食事記録.pmr") << QStringLiteral("記録.pmr");
    QTest::newRow("titled log proposes its own path")
        << QStringLiteral("old.pmr") << true << QStringLiteral("old.pmr") << QStringLiteral("new.pmr");
}

void FileCommandsTest::saveAsProposesTheLogsName()
{
    QFETCH(QString, openFirst);
    QFETCH(bool, documentsFolder);
    QFETCH(QString, proposed);
    QFETCH(QString, savedAs);
    // A home folder of the test's own, whatever the folder the test runs in.
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // The guard runs on whatever way the test is left, including a failed check that returns
    // early. Later tests in this process would otherwise look for their home in a folder that has
    // been deleted.
    const auto restoreHome = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);
    });
    // The row decides whether a documents folder exists. With it the proposal should be
    // home/Documents/食事記録.pmr, without it home/食事記録.pmr.
    QVERIFY(QDir().mkpath(path(documentsFolder ? QStringLiteral("home/Documents") : QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    // Moved along with HOME, because the desktop's user folders can be configured there and the
    // real user's setup must not decide what is proposed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
    if (!openFirst.isEmpty())
        QVERIFY(m_commands->openPath(saveLog(openFirst, MealLog())));
    // Done after the optional open, which would replace the log. The saved file must then contain
    // this breakfast, so a copy of the old file would not pass.
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});

    Prompts::setNextAnswers({Prompts::Answer::choosing(path(savedAs))});
    m_frame->findChild<QAction *>(QStringLiteral("actionSaveAs"))->trigger();
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("saveAsDialog")});
    const Prompts::Question &shown = asked[0];
    QCOMPARE(shown.title, QStringLiteral("名前を付けて保存"));
    QCOMPARE(shown.mode, QFileDialog::AcceptSave);
    QCOMPARE(shown.filters,
             QStringList({QStringLiteral("Pomari Files (*.pmr)"), QStringLiteral("すべてのファイル (*.*)")}));
    // The dialog's proposal is checked apart from the result: the scripted answer picks another
    // name, so accepting the proposal by mistake would also be caught.
    QCOMPARE(shown.proposedFile, path(proposed));
    QCOMPARE(readBytes(path(savedAs)), recordBytes(m_doc->log()));
    QCOMPARE(m_doc->GetPathName(), path(savedAs));
    QCOMPARE(m_doc->GetTitle(), savedAs);
    QCOMPARE(shownTitle(m_frame.get()), savedAs + QStringLiteral(" - Pomari"));
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_recent.paths().value(0), path(savedAs));
}

// sample.pmr was written independently of this program: a log opened from
// it and saved under another name must come out byte for byte the same.
void FileCommandsTest::saveAsWritesTheFixtureBytes()
{
    // The folder is a string literal defined by the build and joined to the file name at compile
    // time.
    QFile fixture(QStringLiteral(POMARI_TEST_DATA_DIR "/sample.pmr"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    const QString file = path(QStringLiteral("sample.pmr"));
    // The test opens a copy in its own folder, so neither a lock file nor a save can touch the
    // fixture itself.
    putBytes(file, expected);
    QVERIFY(m_commands->openPath(file));
    Prompts::setNextAnswers({Prompts::Answer::choosing(path(QStringLiteral("copy.pmr")))});
    m_frame->findChild<QAction *>(QStringLiteral("actionSaveAs"))->trigger();
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList{QStringLiteral("saveAsDialog")});
    QCOMPARE(readBytes(path(QStringLiteral("copy.pmr"))), expected);
}

// Presses the real shortcut instead of calling save(), so the key binding is covered as well.
void FileCommandsTest::saveWritesInPlaceWithoutDialog()
{
    const QString file = saveLog(QStringLiteral("log.pmr"), MealLog());
    QVERIFY(m_commands->openPath(file));
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Dinner, {QStringLiteral("カレー")});
    // A dialog is not expected. If one appeared it would be cancelled, the file would keep its old
    // bytes, and the comparison below would fail.
    Prompts::setNextAnswers({Prompts::Answer::choosing({})});
    QTest::keyClick(m_frame.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readBytes(file), recordBytes(m_doc->log()));
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList());
    // The lock file is allowed, as the log is still open. Anything else in the folder would be a
    // temporary file the save did not remove.
    QCOMPARE(leftoverFiles(m_dir->path(), {QStringLiteral("log.pmr")}), QStringList());
}

void FileCommandsTest::readOnlyFileGoesToSaveAs()
{
    const QString file = saveLog(QStringLiteral("locked.pmr"), MealLog());
    QVERIFY(m_commands->openPath(file));
    // The rights are withdrawn only after the open, so it is the save that meets the read-only
    // file. It must turn to the dialog by itself, without a warning first.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    m_doc->SetModifiedFlag(true);
    Prompts::setNextAnswers({Prompts::Answer::choosing(path(QStringLiteral("copy.pmr")))});
    QVERIFY(m_commands->save());
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList{QStringLiteral("saveAsDialog")});
    QCOMPARE(readBytes(file), recordBytes(MealLog()));
    QCOMPARE(m_doc->GetPathName(), path(QStringLiteral("copy.pmr")));
}

// The first breakfast of an untitled log saved with Ctrl+S onto the file
// the user picks: a diary with days this log lacks is replaced only after
// a second question, whose いいえ leaves it as it was.
void FileCommandsTest::saveAsOntoAnotherLog_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    // The answer to the second question; NoButton when none is asked.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("replaced");
    // Three days, 1 to 3 February, against a log in the window that has only 1 February. Replacing
    // it would lose two days, which is what calls for the second question.
    const QByteArray diary = recordBytes(sampleLog(QStringLiteral("ごはん"), 3));
    QTest::newRow("a richer log: いいえ keeps it") << diary << QMessageBox::No << false;
    QTest::newRow("a richer log: はい replaces it") << diary << QMessageBox::Yes << true;
    // The day on disk is one the window's log also has, so no day would be lost and no question is
    // asked, even though the breakfasts differ.
    QTest::newRow("a log of the same day: no second question")
        << recordBytes(sampleLog(QStringLiteral("パン"))) << QMessageBox::NoButton << true;
    QTest::newRow("an empty log: no second question") << QByteArray() << QMessageBox::NoButton << true;
    QTest::newRow("not a log: no second question")
        << QByteArray("20200202: not a log\n") << QMessageBox::NoButton << true;
}

void FileCommandsTest::saveAsOntoAnotherLog()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, replaced);
    const QString diary = path(QStringLiteral("食事記録.pmr"));
    putBytes(diary, onDisk);
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("トースト")});
    const QByteArray saved = recordBytes(m_doc->log());

    // NoButton is never scripted as an answer. It only marks the rows where the save as dialog
    // should be the sole question.
    const bool asks = answer != QMessageBox::NoButton;
    QList<Prompts::Answer> answers{Prompts::Answer::choosing(diary)};
    QStringList expected{QStringLiteral("saveAsDialog")};
    if (asks) {
        answers.append(answer);
        expected.append(QStringLiteral("replaceRecordsBox"));
    }
    Prompts::setNextAnswers(answers);
    // The log is untitled, so Ctrl+S has no file to write to and leads to the save as dialog.
    QTest::keyClick(m_frame.get(), Qt::Key_S, Qt::ControlModifier);
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), expected);
    if (asks) {
        // The count and the dates describe the file on disk, not the log in the window: the three
        // sample days run from 1 to 3 February 2020.
        QCOMPARE(asked[1].text, QDir::toNativeSeparators(diary)
                                    + QStringLiteral(" には 3 日分の記録があります（2020年02月01日〜2020年02月03日）。"
                                                     "この記録で置き換えると、それらは失われます。置き換えますか?"));
        // いいえ is the default, so pressing Enter without reading keeps the diary.
        QCOMPARE(asked[1].defaultButton, QMessageBox::No);
    }
    // After いいえ nothing may have moved: the file keeps its bytes, the log stays modified, and it
    // stays untitled instead of taking the name of the file it did not replace.
    QCOMPARE(readBytes(diary), replaced ? saved : onDisk);
    QCOMPARE(m_doc->IsModified(), !replaced);
    QCOMPARE(m_doc->GetPathName(), replaced ? diary : QString());
}

// Another program put a larger log in place of the one read here: the
// question before writing over it says what the file now records.
void FileCommandsTest::saveOverALargerLogOnDiskSaysWhatItRecords()
{
    const QString file = saveLog(QStringLiteral("log.pmr"), sampleLog(QStringLiteral("ごはん")));
    QVERIFY(m_commands->openPath(file));
    // The edit falls on the sample's only day, so the window still holds one day, as the message
    // must say.
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Dinner, {QStringLiteral("カレー")});
    const QByteArray larger = recordBytes(sampleLog(QStringLiteral("パン"), 5));
    // Written directly to disk while the window has the log open, which is how another program's
    // change looks to it. Five days from 1 February end on 5 February.
    putBytes(file, larger);

    Prompts::setNextAnswers({QMessageBox::Cancel});
    QTest::keyClick(m_frame.get(), Qt::Key_S, Qt::ControlModifier);
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("conflictBox")});
    QCOMPARE(asked[0].text, QStringLiteral("log.pmr は、このウィンドウで読み込んだ後に、ほかのウィンドウまたは"
                                           "プログラムによって変更されています。")
                                + QDir::toNativeSeparators(file)
                                + QStringLiteral(" には 5 日分の記録があります（2020年02月01日〜2020年02月05日）。"
                                                 "このウィンドウの記録は 1 日分です。"));
    // Cancel gives up neither side: the file keeps the five days, and the edit in the window is
    // still waiting to be saved.
    QCOMPARE(readBytes(file), larger);
    QVERIFY(m_doc->IsModified());
}

void FileCommandsTest::recentFiles()
{
    auto *placeholder = m_frame->findChild<QAction *>(QStringLiteral("actionRecentPlaceholder"));
    // With an empty list the menu shows a single disabled entry. It gives way to the numbered
    // entries once a file has been opened.
    QVERIFY(placeholder->isVisible());
    QVERIFY(!placeholder->isEnabled());
    QCOMPARE(placeholder->text(), QStringLiteral("最近使ったファイル"));

    QStringList files;
    // Prepending makes files run from newest to oldest: files[0] is log6.pmr and files[5] is
    // log1.pmr. Opening six files for four places also pushes out the two oldest.
    for (int i = 1; i <= 6; ++i) {
        files.prepend(saveLog(QStringLiteral("log%1.pmr").arg(i), MealLog()));
        QVERIFY(m_commands->openPath(files.first()));
    }
    // Reopening an entry moves it to the head instead of repeating it.
    QVERIFY(m_commands->openPath(files[2]));
    // Before the reopening the list was log6, log5, log4, log3. files[2] is log4, so the result is
    // log4, log6, log5, log3.
    QCOMPARE(m_recent.paths(), QStringList({files[2], files[0], files[1], files[3]}));
    QVERIFY(!placeholder->isVisible());
    for (int i = 0; i < 4; ++i) {
        auto *action = m_frame->findChild<QAction *>(QStringLiteral("actionRecentFile%1").arg(i + 1));
        QVERIFY(action->isVisible());
        // Only the end of the text is compared, so the entry may have something in front of the
        // path.
        QVERIFY(action->text().endsWith(QDir::toNativeSeparators(m_recent.paths()[i])));
        QCOMPARE(action->statusTip(), QStringLiteral("指定のドキュメントを開く"));
    }
    // The third entry is now log5, that is files[1]. Opening it from the menu must move it to the
    // head, just as opening it by path does.
    m_frame->findChild<QAction *>(QStringLiteral("actionRecentFile3"))->trigger();
    QCOMPARE(m_doc->GetPathName(), files[1]);
    QCOMPARE(m_recent.paths().first(), files[1]);

    // init() pointed the user settings into the test's folder, so this does not touch the real
    // list of whoever runs the test.
    QSettings settings(CPomariApp::kOrganization, CPomariApp::kApplication);
    m_recent.write(settings);
    RecentFileList reread;
    reread.read(settings);
    QCOMPARE(reread.paths(), m_recent.paths());
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), files[1]);
    // Keys count from File1, so a list of four ends at File4. A File5 would mean that more was
    // stored than the menu can show.
    QVERIFY(!settings.contains(QStringLiteral("Recent File List/File5")));
}

void FileCommandsTest::failingRecentFileLeavesTheList()
{
    const QString kept = saveLog(QStringLiteral("kept.pmr"), MealLog());
    const QString gone = saveLog(QStringLiteral("gone.pmr"), MealLog());
    QVERIFY(m_commands->openPath(kept));
    // Opened last, so it is the first entry of the menu, with kept.pmr second.
    QVERIFY(m_commands->openPath(gone));
    QVERIFY(QFile::remove(gone));
    Prompts::setNextAnswers({QMessageBox::Ok});
    m_frame->findChild<QAction *>(QStringLiteral("actionRecentFile1"))->trigger();
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("warningBox")});
    QCOMPARE(asked[0].text, QStringLiteral("%1 が見つかりませんでした。").arg(gone));
    // The failed entry is dropped and the other moves up to first place, which is why the second
    // menu entry has to disappear.
    QCOMPARE(m_recent.paths(), QStringList{kept});
    QVERIFY(!m_frame->findChild<QAction *>(QStringLiteral("actionRecentFile2"))->isVisible());
}

void FileCommandsTest::droppedFilesAreOpened()
{
    const MealLog second = sampleLog(QStringLiteral("うどん"));
    const QString a = saveLog(QStringLiteral("a.pmr"), sampleLog(QStringLiteral("パン")));
    const QString b = saveLog(QStringLiteral("b.pmr"), second);
    // The events only point to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame.get(), &enter);
    // The drag has to be accepted first. With a real mouse, a window that refuses the drag never
    // receives the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame.get(), &drop);
    // The files are opened in the order they were dropped and the window holds one log, so the
    // last one stays. Both enter the recent files, newest first: b, then a.
    QCOMPARE(m_doc->log(), second);
    QCOMPARE(m_doc->GetPathName(), b);
    QCOMPARE(m_recent.paths(), QStringList({b, a}));
}

void FileCommandsTest::commandLineFileFailureEndsStartup()
{
    // This test starts an application object of its own, so the window made by init() is closed
    // first.
    m_frame.reset();
    const QString catalog = QStringLiteral(POMARI_SOURCE_CATALOG_DIR);
    const QString cut = path(QStringLiteral("cut.pmr"));
    // Only the first 30 bytes of a valid log, so the file exists and can be opened but ends in the
    // middle of its records.
    putBytes(cut, recordBytes(sampleLog(QStringLiteral("パン"))).left(30));
    CPomariApp app({QStringLiteral("pomari"), QStringLiteral("--catalog"), catalog, cut});
    Prompts::setNextAnswers({QMessageBox::Ok});
    // A value in the optional ends the startup with that exit code, here 1. The user must have
    // seen the reason before that, in exactly one box.
    QCOMPARE(app.InitInstance(), std::optional<int>(1));
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("warningBox")});
    QCOMPARE(asked[0].text, QStringLiteral("予期しないファイル形式です。"));
}

// Two sizes of log times three amounts of free space give six rows, with one more for a file that
// does not exist yet and one for a pipe. The amounts make the disk run out at different points of
// the write: at once, after the first 4 KiB, or close to the end.
void FileCommandsTest::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("days");       // the size of the log being saved
    QTest::addColumn<qint64>("free");    // on a full disk; -1: just under the new file's size
    QTest::addColumn<QString>("message");
    const QString diskFull = QStringLiteral("%1 へのアクセス中にディスクがいっぱいになりました。");
    for (const auto &[size, days] : {std::pair("small", 70), std::pair("large", 7500)}) {
        for (const auto &[level, free] : {std::pair("nothing free", qint64(0)),
                                          std::pair("4 KiB free", qint64(4096)),
                                          std::pair("just under its size", qint64(-1))})
            QTest::addRow("%s log, %s", size, level) << QStringLiteral("full") << days << free << diskFull;
    }
    QTest::newRow("new file on a full disk") << QStringLiteral("newfile") << 70 << qint64(0) << diskFull;
    QTest::newRow("file replaced by a pipe")
        << QStringLiteral("pipe") << 3 << qint64(0) << QStringLiteral("%1 に正しくないパスが含まれています。");
}

void FileCommandsTest::failedSaveKeepsOldFile()
{
    QFETCH(QString, failure);
    QFETCH(int, days);
    QFETCH(qint64, free);
    QFETCH(QString, message);
    const MealLog newLog = sampleLog(QStringLiteral("とても長い名前の料理"), days);
    const qint64 newSize = recordBytes(newLog).size();
    std::optional<SmallDisk> disk;
    const QString folder = path(QStringLiteral("logs"));
    if (failure == u"pipe") {
        QVERIFY(QDir().mkpath(folder));
    } else {
        // The disk is chosen to fit the log: 60000 bytes get the 64 KiB disk, 70000 bytes the 4
        // MiB one. The old log is written and opened before the space is taken away, so only the
        // save can fail.
        disk.emplace(folder, newSize < 64 * 1024 ? 64 * 1024 : 4 * 1024 * 1024);
        // Setting up such a disk is not possible on every machine. The row is then skipped, not
        // failed.
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(disk->problem()));
    }
    const QString file = folder + QStringLiteral("/log.pmr");
    const QByteArray oldBytes = recordBytes(sampleLog(QStringLiteral("パン"), 2));
    putBytes(file, oldBytes);
    QVERIFY(m_commands->openPath(file));
    fillDocument(*m_doc, newLog);
    // A recovery copy is written as the log changes.
    CrashRecovery recovery(*m_doc, path(QStringLiteral("recovery")));
    // fillDocument() is followed by an explicit update, which is what makes the recovery copy
    // appear. The copy lies outside the folder with the small disk, so the full disk does not
    // affect it.
    m_doc->UpdateAllViews();
    QVERIFY(QFile::exists(recovery.copyPath()));
    // For -1 this takes the largest multiple of 4096 below the new size: 10000 gives 9999 / 4096 *
    // 4096 = 8192, and 8192 gives 4096. Subtracting one first matters for exact multiples, where
    // the log would otherwise just fit.
    if (disk)
        QVERIFY(disk->fillLeaving(free >= 0 ? free : (newSize - 1) / 4096 * 4096));
    // The log is swapped for a pipe only after the open, so that the save is what finds something
    // other than a regular file at its path.
    if (failure == u"pipe") {
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
    }
    // Taken right before the save and without any expected names, so lock files count too. The
    // same list afterwards proves that the failed save left no temporary file behind.
    const QStringList before = leftoverFiles(folder, {});

    QString savedPath = file;
    QStringList expected{QStringLiteral("warningBox")};
    if (failure == u"pipe") {
        // A pipe where the log was is a change on disk: asked first, and
        // only 上書き leads on to the refusal.
        Prompts::setNextAnswers({Prompts::Answer::pressing(QStringLiteral("overwriteButton")), QMessageBox::Ok});
        QVERIFY(!m_commands->save());
        expected.prepend(QStringLiteral("conflictBox"));
    } else if (failure != u"newfile") {
        Prompts::setNextAnswers({QMessageBox::Ok});
        QVERIFY(!m_commands->save());
    } else {
        // Save as goes to a second name on the full disk. The warning must name that file, while
        // the document must go on belonging to log.pmr.
        savedPath = folder + QStringLiteral("/new.pmr");
        Prompts::setNextAnswers({Prompts::Answer::choosing(savedPath), QMessageBox::Ok});
        QVERIFY(!m_commands->saveAs());
        expected.prepend(QStringLiteral("saveAsDialog"));
    }

    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), expected);
    const Prompts::Question &shown = asked.last();
    QCOMPARE(shown.text, message.arg(savedPath));
    QCOMPARE(shown.icon, QMessageBox::Warning);
    // The pipe is examined with stat() because opening a pipe for reading would wait for a writer
    // and hang the test.
    struct stat info{};
    if (failure == u"pipe")
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    else
        QCOMPARE(readBytes(file), oldBytes);
    QCOMPARE(leftoverFiles(folder, {}), before);
    QVERIFY(m_doc->IsModified());
    QCOMPARE(m_doc->GetPathName(), file);
    // The log is still unsaved, so its recovery copy is still needed. Only a successful save may
    // make it superfluous.
    QVERIFY(QFile::exists(recovery.copyPath()));
}

void FileCommandsTest::saveKeepsAccessRights()
{
    const QString file = saveLog(QStringLiteral("shared.pmr"), MealLog());
    // This is mode 0640. On Unix Qt reports the rights of the current user next to those of the
    // owner, so the User flags must be included for the comparison at the end to match.
    const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ReadUser | QFileDevice::WriteUser
                                            | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(file, rights));
    QVERIFY(m_commands->openPath(file));
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});
    QVERIFY(m_commands->save());
    QCOMPARE(readBytes(file), recordBytes(m_doc->log()));
    // A save puts a new file in the place of the old one, and a new file starts with rights of its
    // own. They match here only if the save carries the old ones over.
    QCOMPARE(QFile::permissions(file), rights);
}

// The new file replaced the old one, but the folder's sync failed: the log
// is saved, the user is warned, and the next save finds the file it wrote.
void FileCommandsTest::saveThatMayNotSurviveAPowerCutIsStillSaved()
{
    const QString file = saveLog(QStringLiteral("log.pmr"), MealLog());
    QVERIFY(m_commands->openPath(file));
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});
    Prompts::setNextAnswers({QMessageBox::Ok});
    // Arms a single failure, for the sync of the folder and not for that of the file, so the
    // contents themselves are written as usual.
    failNextSync(SyncedKind::Folder, EIO);
    QVERIFY(m_commands->save());
    // Shows that the armed failure was really used up. Otherwise the test could pass without the
    // save ever syncing the folder.
    QVERIFY(!failurePending());
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("warningBox")});
    const Prompts::Question &shown = asked[0];
    QCOMPARE(shown.text, QStringLiteral("%1 を保存しましたが、フォルダーをディスクに書き込めなかったため、"
                                        "停電などで保存した内容が失われる可能性があります。")
                             .arg(file));
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(readBytes(file), recordBytes(m_doc->log()));
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_doc->GetPathName(), file);

    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Lunch, {QStringLiteral("ごはん")});
    // The next save must recognise the file as the window's own. If it took it for another
    // program's change it would ask, receive Cancel, and return false.
    Prompts::setNextAnswers({QMessageBox::Cancel});
    QVERIFY(m_commands->save());
    QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList());
    QCOMPARE(readBytes(file), recordBytes(m_doc->log()));
}

void FileCommandsTest::unwritableFolderSaysWhyThenOffersSaveAs()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("shelf")));
    const QString folder = path(QStringLiteral("shelf"));
    const QString file = saveLog(QStringLiteral("shelf/log.pmr"), MealLog());
    QVERIFY(m_commands->openPath(file));
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});
    // The file stays writable, its folder not. As the administrator the
    // write bits do not count, so the save runs as an ordinary user.
    std::optional<AsOtherUser> other;
    // The file and its folder go to the user the save will run as, so that only the write bits
    // decide. The temporary folder is created for its owner alone, and needs 0755 to let that user
    // pass through to them.
    if (::geteuid() == 0) {
        for (const QString &owned : {folder, file})
            QCOMPARE(::chown(QFile::encodeName(owned).constData(), kOtherUser, kOtherGroup), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
    }
    // Withdrawn after the open. A new file can no longer be created in the folder, although the
    // log itself could still be written.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // Gives the folder its write bit back however the test ends, because without it the files
    // inside could not be deleted with the temporary folder.
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    if (::geteuid() == 0) {
        other.emplace();
        if (!other->problem().isEmpty())
            QSKIP(qPrintable(other->problem()));
    }

    // OK answers the warning, and the empty choice cancels the dialog that follows, so save() as a
    // whole reports failure.
    Prompts::setNextAnswers({QMessageBox::Ok, Prompts::Answer::choosing({})});
    QVERIFY(!m_commands->save());
    // Back to the original user before the results are examined.
    other.reset();

    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList({QStringLiteral("warningBox"), QStringLiteral("saveAsDialog")}));
    QCOMPARE(asked[0].text, QStringLiteral("%1 へのアクセスは拒否されました。").arg(file));
    QCOMPARE(asked[0].icon, QMessageBox::Warning);
    QCOMPARE(asked[1].title, QStringLiteral("名前を付けて保存"));
    // The file was writable the whole time, so unchanged bytes show that the save did not fall
    // back to writing over it in place.
    QCOMPARE(readBytes(file), recordBytes(MealLog()));
    QVERIFY(m_doc->IsModified());
}

void FileCommandsTest::othersFileIsReplacedOnlyWhenConfirmed_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no keeps the file") << int(QMessageBox::No);
    QTest::newRow("yes makes it the user's") << int(QMessageBox::Yes);
}

void FileCommandsTest::othersFileIsReplacedOnlyWhenConfirmed()
{
    QFETCH(int, answer);
    if (::geteuid() != 0)
        QSKIP("needs the administrator, to give a file to another user");
    // A file of someone else in a group the saving user belongs to, that
    // group may write: the owner cannot be kept.
    constexpr uid_t kOwner = kOtherUser + 1;
    // The saving user must be able to create a file in this folder, otherwise the save would end
    // in the access warning and never reach the question tested here.
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    const QByteArray oldBytes = recordBytes(MealLog());
    const QString file = saveLog(QStringLiteral("shared.pmr"), MealLog());
    // Three accounts are involved: the test runs as root, the file belongs to kOwner, and
    // kOtherUser saves. The last two differ by one, so the owner check at the end can tell them
    // apart.
    QCOMPARE(::chown(QFile::encodeName(file).constData(), kOwner, kOtherGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    QVERIFY(m_commands->openPath(file));
    setMeal(*m_doc, QStringLiteral("20200201"), Meal::Breakfast, {QStringLiteral("パン")});

    Prompts::setNextAnswers({QMessageBox::StandardButton(answer)});
    // Declared outside the block, because the block's end is what switches back to root, and the
    // checks below run after that.
    bool saved = false;
    {
        AsOtherUser other;
        if (!other.problem().isEmpty())
            QSKIP(qPrintable(other.problem()));
        // Only the save itself runs as the other user. The replacement is a new file created by
        // that user, which is why its owner changes.
        saved = m_commands->save();
    }
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(namesOf(asked), QStringList{QStringLiteral("replaceOthersFileBox")});
    const Prompts::Question &shown = asked[0];
    QCOMPARE(shown.text, QStringLiteral("%1 はほかのユーザーのファイルです。保存すると、所有者があなたに変わります。"
                                        "上書きしますか?")
                             .arg(file));
    QCOMPARE(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(saved, answer == QMessageBox::Yes);
    QCOMPARE(m_doc->IsModified(), !saved);
    QCOMPARE(readBytes(file), saved ? recordBytes(m_doc->log()) : oldBytes);
    const QFileInfo info(file);
    // Yes hands the file to the saving user, No leaves it with its owner. The group stays the same
    // in both cases, so those who shared the file through it keep their way in.
    QCOMPARE(info.ownerId(), saved ? kOtherUser : kOwner);
    QCOMPARE(info.groupId(), kOtherGroup);
}

// Supplies main() with a QApplication, which the windows here require. The include after it brings
// in the meta-object code, needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(FileCommandsTest)
#include "test_filecommands.moc"
