// Crash recovery: a run killed with unsaved changes leaves a copy that the
// next start offers to restore; a save, a clean new or open and a clean
// exit leave nothing behind.
//
// The crash is real: this test starts itself as a child process running the
// program's own start-up, makes a change through the meal entry dialog,
// and kills the child with SIGKILL. The copy must be recognised at once,
// while the dead child is still a zombie, not only once it is reaped.

#include "../filefixture.h"
#include "../docfixture.h"
#include "askedquestions.h"
#include "crashrecovery.h"
#include "fileguard.h"
#include "inputdialog.h"
#include "mainframe.h"
#include "pomariapp.h"
#include "pomaridoc.h"
#include "pomariview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSessionManager>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <csignal>
#include <vector>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char *const kChildFlag = "--crash-child";
const QString kKey = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// Adds item to today's lunch through the meal entry dialog, filled in and
// closed as soon as its event loop runs.
void addLunch(CMainFrame *frame, const QString &item)
{
    struct EntryFiller : QObject
    {
        QString item;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<CInputDialog *>(watched);
            if (dialog && event->type() == QEvent::Show) {
                QMetaObject::invokeMethod(dialog, [dialog, item = item] {
                    dialog->m_item = item;
                    dialog->findChild<QPushButton *>(QStringLiteral("addLunchButton"))->click();
                    dialog->accept();
                }, Qt::QueuedConnection);
            }
            return false;
        }
    } filler;
    filler.item = item;
    qApp->installEventFilter(&filler);
    frame->findChild<QAction *>(QStringLiteral("actionInput"))->trigger();
}

// The recovery copies (not their path and lock files) in folder.
QStringList copiesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("recovery-*.pmr")}, QDir::Files);
}

// The state a process is in, from /proc ('Z' for a zombie).
char processState(pid_t pid)
{
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
}

QStringList programArguments(const QString &catalog, const QString &file)
{
    QStringList arguments = {QStringLiteral("pomari"), QStringLiteral("--catalog"), catalog};
    if (!file.isEmpty())
        arguments.append(file);
    return arguments;
}

// The child: starts the program, adds ごはん to today's lunch through the
// meal entry dialog, reports the recovery copy and waits to be killed.
int runChild(const QStringList &arguments)
{
    CPomariApp app(arguments);
    if (app.InitInstance())
        return 3;
    addLunch(app.mainFrame(), QStringLiteral("ごはん"));
    // This run's own copy is written.
    const QString own = QStringLiteral("recovery-%1*.pmr").arg(QCoreApplication::applicationPid());
    if (QDir(CrashRecovery::defaultFolder()).entryList({own}, QDir::Files).size() != 1)
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedRunIsOfferedForRestore_data();
    void killedRunIsOfferedForRestore();
    void declinedRestoreRemovesTheCopy();
    void restoredCopyAsksBeforeOverwritingLaterChanges_data();
    void restoredCopyAsksBeforeOverwritingLaterChanges();
    void killedRunIsFoundBeforeItIsReaped();
    void everyCopyIsOfferedAndKeptUntilAnswered_data();
    void everyCopyIsOfferedAndKeptUntilAnswered();
    void unreadableCopyLeavesTheOriginal_data();
    void unreadableCopyLeavesTheOriginal();
    void unwritableRecoveryFolderIsReportedOnce();
    void nothingLeftWhenThereIsNothingToLose_data();
    void nothingLeftWhenThereIsNothingToLose();
    void logOutAsksAsClosingDoes_data();
    void logOutAsksAsClosingDoes();

private:
    QString stateFolder() const { return m_dir->filePath(QStringLiteral("state/pomari")); }
    QString catalogFolder() const { return m_dir->filePath(QStringLiteral("catalog")); }
    QString writeCatalog();
    // Starts a child that changes file (empty: an untitled log) and waits
    // until its copy is written.
    void startChild(const QString &file, pid_t *pid);
    // Kills a child, then reaps it. Its copy is looked for while the child
    // is a zombie when lookBeforeReaping is set, and always once reaped.
    void crashChild(const QString &file, bool lookBeforeReaping = false);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void RecoveryTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("state"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir->filePath(QStringLiteral("config")));
}

void RecoveryTest::cleanup()
{
    dropScript();
    m_dir.reset();
}

QString RecoveryTest::writeCatalog()
{
    const QString folder = m_dir->filePath(QStringLiteral("catalog"));
    QDir().mkpath(folder);
    const std::pair<const char *, const char *> files[] = {{"syupomari.txt", "ごはん:252\n"},
                                                           {"syusai.txt", "焼き魚:130\n"},
                                                           {"hukusai.txt", "サラダ:40\n"},
                                                           {"sirumono.txt", "みそ汁:30\n"}};
    for (const auto &[name, text] : files) {
        QFile file(folder + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    return folder;
}

void RecoveryTest::startChild(const QString &file, pid_t *pid)
{
    // Started without QProcess, which would reap the child by itself.
    int out[2];
    QCOMPARE(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    QList<QByteArray> arguments = {QFile::encodeName(QCoreApplication::applicationFilePath()),
                                   kChildFlag, QFile::encodeName(writeCatalog())};
    if (!file.isEmpty())
        arguments.append(QFile::encodeName(file));
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int spawned = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QCOMPARE(spawned, 0);

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("ready") && clock.elapsed() < 30000) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, n);
    }
    ::close(out[0]);
    if (!output.contains("ready")) {
        ::kill(*pid, SIGKILL);
        ::waitpid(*pid, nullptr, 0);
        QFAIL("the child did not get ready");
    }
}

void RecoveryTest::crashChild(const QString &file, bool lookBeforeReaping)
{
    pid_t pid = 0;
    startChild(file, &pid);
    if (QTest::currentTestFailed())
        return;
    ::kill(pid, SIGKILL);
    if (lookBeforeReaping) {
        QTRY_COMPARE(processState(pid), 'Z');
        // The leader shows Z while its other threads may still be exiting
        // and holding the files: wait for them, but never reap the child.
        QTRY_COMPARE(CrashRecovery::findOrphans(stateFolder()).size(), 1);
        QCOMPARE(processState(pid), 'Z');
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(CrashRecovery::findOrphans(stateFolder()).size(), 1);
}

void RecoveryTest::killedRunIsOfferedForRestore_data()
{
    QTest::addColumn<bool>("titled");
    QTest::newRow("untitled log") << false;
    QTest::newRow("log with a file") << true;
}

void RecoveryTest::killedRunIsOfferedForRestore()
{
    QFETCH(bool, titled);
    QString file;
    if (titled) {
        file = m_dir->filePath(QStringLiteral("記録.pmr"));
        CPomariDoc empty;
        QVERIFY(empty.OnSaveDocument(file).ok());
    }
    crashChild(file);

    CPomariApp app(programArguments(catalogFolder(), {}));
    Prompts::setNextAnswers({QMessageBox::Yes});
    QVERIFY(!app.InitInstance());
    QStringList texts;
    QCOMPARE(takeAskedNames(&texts), QStringList{QStringLiteral("restoreBox")});
    const QString question = texts[0];
    QVERIFY(question.contains(titled ? QStringLiteral("記録.pmr") : QStringLiteral("無題")));
    QVERIFY(question.contains(QStringLiteral("復元しますか")));

    CPomariDoc *doc = app.document();
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->GetPathName(), file);
    QCOMPARE(doc->GetTitle(), titled ? QStringLiteral("記録.pmr") : QStringLiteral("無題"));
    const std::optional<MealTable::Items> lunch = doc->log().m_lunch.FindMealList(kKey);
    QVERIFY(lunch);
    QCOMPARE(lunch->toList(), ItemList{QStringLiteral("ごはん")});
    QCOMPARE(app.view()->findChild<QListWidget *>(QStringLiteral("lunchList"))->item(0)->text(),
             QStringLiteral("ごはん(252kcal)"));
    // Until the restored log is saved or let go, the old copy stays beside
    // this run's own, and both are this run's: no other start takes them.
    QCOMPARE(copiesIn(stateFolder()).size(), 2);
    QVERIFY(CrashRecovery::findOrphans(stateFolder()).isEmpty());

    // Undoing back to the restored log leaves it as unsaved as it came,
    // copies and all.
    const MealLog restored = doc->log();
    addLunch(app.mainFrame(), QStringLiteral("ごはん"));
    QVERIFY(doc->log() != restored);
    app.mainFrame()->findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
    QCOMPARE(doc->log(), restored);
    QVERIFY(doc->IsModified());
    QCOMPARE(copiesIn(stateFolder()).size(), 2);

    Prompts::setNextAnswers({QMessageBox::No});
    QVERIFY(app.mainFrame()->close());
    QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("saveChangesBox")});
    app.ExitInstance(0);
    QCOMPARE(QDir(stateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void RecoveryTest::declinedRestoreRemovesTheCopy()
{
    crashChild({});
    CPomariApp app(programArguments(catalogFolder(), {}));
    Prompts::setNextAnswers({QMessageBox::No});
    QVERIFY(!app.InitInstance());
    QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("restoreBox")});
    QVERIFY(!app.document()->IsModified());
    QVERIFY(app.document()->log().m_lunch.isEmpty());
    QVERIFY(CrashRecovery::findOrphans(stateFolder()).isEmpty());
    app.ExitInstance(0);
}

void RecoveryTest::restoredCopyAsksBeforeOverwritingLaterChanges_data()
{
    QTest::addColumn<bool>("changedOutside");
    // A copy left by an earlier version knows only the file's path.
    QTest::addColumn<bool>("copyKnowsTheFile");
    QTest::newRow("file unchanged since the crash") << false << true;
    QTest::newRow("file changed after the crash") << true << true;
    QTest::newRow("copy of an earlier version") << false << false;
}

void RecoveryTest::restoredCopyAsksBeforeOverwritingLaterChanges()
{
    QFETCH(bool, changedOutside);
    QFETCH(bool, copyKnowsTheFile);
    const QString file = m_dir->filePath(QStringLiteral("a.pmr"));
    {
        CPomariDoc empty;
        QVERIFY(empty.OnSaveDocument(file).ok());
    }
    crashChild(file);
    if (QTest::currentTestFailed())
        return;
    if (!copyKnowsTheFile) {
        const QStringList facts = QDir(stateFolder()).entryList({QStringLiteral("*.origin")}, QDir::Files);
        QCOMPARE(facts.size(), 1);
        QVERIFY(QFile::remove(stateFolder() + u'/' + facts[0]));
    }
    // Another window saves the file after the crash.
    if (changedOutside) {
        CPomariDoc other;
        setMeal(other, kKey, Meal::Lunch, {QStringLiteral("おかゆ")});
        QVERIFY(other.OnSaveDocument(file).ok());
    }
    const QByteArray onDisk = readBytes(file);

    CPomariApp app(programArguments(catalogFolder(), {}));
    Prompts::setNextAnswers(changedOutside ? QList<Prompts::Answer>{QMessageBox::Ok, QMessageBox::Yes}
                                           : QList<Prompts::Answer>{QMessageBox::Yes});
    QVERIFY(!app.InitInstance());
    QStringList texts;
    QCOMPARE(takeAskedNames(&texts), changedOutside ? QStringList({QStringLiteral("warningBox"), QStringLiteral("restoreBox")})
                                                  : QStringList{QStringLiteral("restoreBox")});
    if (changedOutside)
        QVERIFY2(texts[0].startsWith(file + QStringLiteral(" はクラッシュ後に変更されています。")),
                 qPrintable(texts[0]));
    QVERIFY(texts.last().contains(QStringLiteral("復元しますか")));
    CPomariDoc *doc = app.document();
    QCOMPARE(doc->GetPathName(), file);
    QVERIFY(doc->IsModified());
    // The restored window holds the file's lock, as an open does.
    const QString lock = DocumentLock::lockPathFor(file);
    QVERIFY(FileLock::isHeld(lock));
    const std::optional<DocumentLock::Owner> owner = DocumentLock::parse(readBytes(lock));
    QVERIFY(owner);
    QCOMPARE(owner->pid, QCoreApplication::applicationPid());

    // Ctrl+S: a file changed since the crash is asked about like any
    // change made elsewhere.
    texts.clear();
    Prompts::setNextAnswers({QMessageBox::Cancel});
    app.mainFrame()->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
    QCOMPARE(takeAskedNames(&texts), changedOutside ? QStringList{QStringLiteral("conflictBox")} : QStringList());
    if (changedOutside) {
        QVERIFY(texts[0].contains(QStringLiteral("変更されています")));
        QCOMPARE(readBytes(file), onDisk);
        QVERIFY(doc->IsModified());
        Prompts::setNextAnswers({QMessageBox::No});
        QVERIFY(app.mainFrame()->close());
        QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("saveChangesBox")});
    } else {
        QVERIFY(!doc->IsModified());
        CPomariDoc saved;
        QVERIFY(saved.OnOpenDocument(file).ok());
        QCOMPARE(saved.log().m_lunch.FindMealList(kKey)->toList(), ItemList{QStringLiteral("ごはん")});
    }
    app.ExitInstance(0);
}

void RecoveryTest::nothingLeftWhenThereIsNothingToLose_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("new log") << QStringLiteral("new");
    QTest::newRow("open") << QStringLiteral("open");
}

void RecoveryTest::nothingLeftWhenThereIsNothingToLose()
{
    QFETCH(QString, step);
    const QString file = m_dir->filePath(QStringLiteral("log.pmr"));
    CPomariDoc doc;
    QVERIFY(doc.OnSaveDocument(file).ok());
    CrashRecovery recovery(doc, stateFolder());

    setMeal(doc, kKey, Meal::Dinner, {QStringLiteral("カレー")});
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews();
    QVERIFY(QFile::exists(recovery.copyPath()));
    CPomariDoc copy;
    QVERIFY(copy.RestoreDocument(recovery.copyPath(), file).ok());
    QCOMPARE(copy.log(), doc.log());

    if (step == u"save")
        QVERIFY(doc.OnSaveDocument(file).ok());
    else if (step == u"new")
        doc.OnNewDocument();
    else
        QVERIFY(doc.OnOpenDocument(file).ok());
    QVERIFY(!QFile::exists(recovery.copyPath()));
    // Nothing at all: no path or lock file left behind either.
    QCOMPARE(QDir(stateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void RecoveryTest::logOutAsksAsClosingDoes_data()
{
    // None: the session manager does not let the program ask.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("logOutGoesOn");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("copyKept");
    QTest::newRow("save") << QMessageBox::Yes << true << true << false;
    QTest::newRow("drop the changes") << QMessageBox::No << true << false << false;
    QTest::newRow("cancel the log-out") << QMessageBox::Cancel << false << false << true;
    QTest::newRow("not allowed to ask") << QMessageBox::NoButton << true << false << true;
}

void RecoveryTest::logOutAsksAsClosingDoes()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, logOutGoesOn);
    QFETCH(bool, saved);
    QFETCH(bool, copyKept);
    const QString file = m_dir->filePath(QStringLiteral("log.pmr"));
    {
        CPomariDoc empty;
        QVERIFY(empty.OnSaveDocument(file).ok());
    }
    const QByteArray before = readBytes(file);
    {
        CPomariApp app(programArguments(writeCatalog(), file));
        QVERIFY(!app.InitInstance());
        addLunch(app.mainFrame(), QStringLiteral("ごはん"));
        QVERIFY(app.document()->IsModified());
        QCOMPARE(copiesIn(stateFolder()).size(), 1);

        Prompts::setNextAnswers({answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer});
        if (answer == QMessageBox::NoButton) {
            // The session manager this platform has never lets a program
            // ask: the request goes through the real signal.
            auto *manager = qApp->findChild<QSessionManager *>();
            QVERIFY(manager);
            QVERIFY(!manager->allowsInteraction());
            emit qApp->commitDataRequest(*manager);
        } else {
            QCOMPARE(app.mainFrame()->commitData(true), logOutGoesOn);
        }
        Prompts::setNextAnswers({});
        QStringList questions;
        QCOMPARE(takeAskedNames(&questions),
                 answer != QMessageBox::NoButton ? QStringList{QStringLiteral("saveChangesBox")} : QStringList());
        QVERIFY(questions.isEmpty() || questions[0].contains(QStringLiteral("変更を保存しますか")));
        QCOMPARE(readBytes(file) != before, saved);
        // Saved, nothing is left to recover; otherwise the copy stays until
        // the program has ended.
        QCOMPARE(copiesIn(stateFolder()).size(), saved ? 0 : 1);
        if (logOutGoesOn) {
            // The session then ends the program; what was answered is not
            // asked again.
            Prompts::setNextAnswers({QMessageBox::Cancel});
            app.ExitInstance(0);
            QCOMPARE(takeAskedNames(), QStringList());
        } else {
            QVERIFY(app.document()->IsModified());
            Prompts::setNextAnswers({QMessageBox::No});
            QVERIFY(app.mainFrame()->close());
            QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("saveChangesBox")});
            app.ExitInstance(0);
            QCOMPARE(copiesIn(stateFolder()).size(), 0);
            return;
        }
    }
    QCOMPARE(copiesIn(stateFolder()).size(), copyKept ? 1 : 0);
    QCOMPARE(CrashRecovery::findOrphans(stateFolder()).size(), copyKept ? 1 : 0);
}

void RecoveryTest::killedRunIsFoundBeforeItIsReaped()
{
    crashChild({}, true);
}

void RecoveryTest::everyCopyIsOfferedAndKeptUntilAnswered_data()
{
    QTest::addColumn<bool>("takeNewest");
    QTest::newRow("decline the newest, take the other") << false;
    QTest::newRow("take the newest, the other waits") << true;
}

void RecoveryTest::everyCopyIsOfferedAndKeptUntilAnswered()
{
    QFETCH(bool, takeNewest);
    const QString x = m_dir->filePath(QStringLiteral("x.pmr"));
    const QString y = m_dir->filePath(QStringLiteral("y.pmr"));
    for (const QString &file : {x, y}) {
        CPomariDoc empty;
        QVERIFY(empty.OnSaveDocument(file).ok());
    }
    // Two windows, each with changes, both killed.
    pid_t children[2] = {};
    startChild(x, &children[0]);
    QTest::qWait(20);
    startChild(y, &children[1]);
    for (pid_t child : children) {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(CrashRecovery::findOrphans(stateFolder()).size(), 2);

    {
        CPomariApp app(programArguments(catalogFolder(), {}));
        Prompts::setNextAnswers(takeNewest ? QList<Prompts::Answer>{QMessageBox::Yes}
                                           : QList<Prompts::Answer>{QMessageBox::No, QMessageBox::Yes});
        QVERIFY(!app.InitInstance());
        QStringList questions;
        QCOMPARE(takeAskedNames(&questions), QStringList(takeNewest ? 1 : 2, QStringLiteral("restoreBox")));
        QVERIFY(questions[0].contains(QStringLiteral("y.pmr")));
        QCOMPARE(app.document()->GetPathName(), takeNewest ? y : x);
        if (!takeNewest)
            QVERIFY(questions[1].contains(QStringLiteral("x.pmr")));
        // Taken but not yet saved: its copy, this run's own, and in the
        // first case the one not yet offered.
        QCOMPARE(copiesIn(stateFolder()).size(), takeNewest ? 3 : 2);
        if (takeNewest)
            QVERIFY(app.mainFrame()->statusBar()->currentMessage().contains(QStringLiteral("1 件")));

        app.mainFrame()->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
        QVERIFY(!app.document()->IsModified());
        QCOMPARE(app.document()->log().m_lunch.FindMealList(kKey)->toList(), ItemList{QStringLiteral("ごはん")});
        QCOMPARE(copiesIn(stateFolder()).size(), takeNewest ? 1 : 0);
        app.ExitInstance(0);
    }
    if (!takeNewest)
        return;
    // The next start offers the copy that waited.
    CPomariApp again(programArguments(catalogFolder(), {}));
    Prompts::setNextAnswers({QMessageBox::No});
    QVERIFY(!again.InitInstance());
    QStringList questions;
    QCOMPARE(takeAskedNames(&questions), QStringList{QStringLiteral("restoreBox")});
    QVERIFY(questions[0].contains(QStringLiteral("x.pmr")));
    QCOMPARE(copiesIn(stateFolder()), QStringList());
    again.ExitInstance(0);
}

void RecoveryTest::unreadableCopyLeavesTheOriginal_data()
{
    QTest::addColumn<bool>("startWithFile");
    QTest::newRow("started with the file") << true;
    QTest::newRow("started without a file") << false;
}

void RecoveryTest::unreadableCopyLeavesTheOriginal()
{
    QFETCH(bool, startWithFile);
    // A log of 60 days, and a copy of it that cannot be read, left by a run
    // whose process is gone.
    const QString file = m_dir->filePath(QStringLiteral("c.pmr"));
    MealLog sixtyDays;
    {
        CPomariDoc doc;
        for (int day = 0; day < 60; ++day)
            setMeal(doc, QDate(2024, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd")),
                    Meal::Breakfast, {QStringLiteral("トースト"), QString::number(day)});
        QVERIFY(doc.OnSaveDocument(file).ok());
        sixtyDays = doc.log();
    }
    const QByteArray original = readBytes(file);
    QVERIFY(QDir().mkpath(stateFolder()));
    const QString copy = stateFolder() + QStringLiteral("/recovery-999999999.pmr");
    for (const auto &[path, bytes] : {std::pair{copy, QByteArrayLiteral("\x05\0\0\0not a log")},
                                      std::pair{stateFolder() + QStringLiteral("/recovery-999999999.path"),
                                                file.toUtf8()}}) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    CPomariApp app(programArguments(writeCatalog(), startWithFile ? file : QString()));
    Prompts::setNextAnswers({QMessageBox::Yes, QMessageBox::Ok});
    QVERIFY(!app.InitInstance());
    QStringList texts;
    const QStringList asked = takeAskedNames(&texts);

    // The original as it is on disk, nothing to save; the copy is kept.
    CPomariDoc *doc = app.document();
    QCOMPARE(doc->GetPathName(), file);
    QVERIFY(!doc->IsModified());
    QCOMPARE(doc->log(), sixtyDays);
    QCOMPARE(readBytes(file), original);
    QVERIFY(QFile::exists(copy));
    QCOMPARE(asked, QStringList({QStringLiteral("restoreBox"), QStringLiteral("warningBox")}));
    QVERIFY(texts[1].contains(QStringLiteral("予期しないファイル形式です。")));
    QVERIFY(texts[1].contains(QStringLiteral("残してあります")));

    // The steps on: add a food and save. The 60 days are still there.
    addLunch(app.mainFrame(), QStringLiteral("ごはん"));
    QVERIFY(doc->IsModified());
    app.mainFrame()->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
    QVERIFY(!doc->IsModified());
    CPomariDoc saved;
    QVERIFY(saved.OnOpenDocument(file).ok());
    for (const MealTable::Entry &day : sixtyDays.m_breakfast)
        QCOMPARE(saved.log().m_breakfast.FindMealList(day.key)->toList(), day.items);
    QCOMPARE(saved.log().m_lunch.FindMealList(kKey)->toList(), ItemList{QStringLiteral("ごはん")});
    QVERIFY(QFile::exists(copy));
    app.ExitInstance(0);
}

void RecoveryTest::unwritableRecoveryFolderIsReportedOnce()
{
    // A file where the folder should be: nothing can be written there, even
    // by an administrator.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("state"))));
    QFile blocker(stateFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CPomariApp app(programArguments(writeCatalog(), {}));
    QVERIFY(!app.InitInstance());
    QStatusBar *bar = app.mainFrame()->statusBar();
    QStringList shown;
    connect(bar, &QStatusBar::messageChanged, this, [&shown](const QString &text) {
        if (!text.isEmpty())
            shown.append(text);
    });
    addLunch(app.mainFrame(), QStringLiteral("ごはん"));
    addLunch(app.mainFrame(), QStringLiteral("ごはん"));
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].contains(QStringLiteral("復元用のフォルダー")));
    QVERIFY(shown[0].contains(stateFolder()));
    Prompts::setNextAnswers({QMessageBox::No});
    QVERIFY(app.mainFrame()->close());
    QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("saveChangesBox")});
    app.ExitInstance(0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String(kChildFlag))
        return runChild(programArguments(arguments[2], arguments.value(3)));
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"
