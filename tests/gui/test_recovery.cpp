// Crash recovery: a run killed with unsaved changes leaves a copy that the
// next start offers to restore; a save, a clean new or open and a clean
// exit leave nothing behind.
//
// The crash is real: this test starts itself as a child process running the
// program's own start-up, makes a change through the meal entry dialog,
// and kills the child with SIGKILL.

#include "../docfixture.h"
#include "crashrecovery.h"
#include "inputdialog.h"
#include "mainframe.h"
#include "pomariapp.h"
#include "pomaridoc.h"
#include "pomariview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

const char *const kChildFlag = "--crash-child";
const QString kKey = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// Presses OK on the first message box that comes up (answer Yes or No).
void answerNextBox(QMessageBox::StandardButton answer, QString *text = nullptr)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (text)
                *text = box->text();
            box->button(answer)->click();
        }
    });
    timer->start();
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
    auto *timer = new QTimer(&app);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        auto *dialog = qobject_cast<CInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        dialog->m_item = QStringLiteral("ごはん");
        dialog->findChild<QPushButton *>(QStringLiteral("addLunchButton"))->click();
        dialog->accept();
    });
    timer->start();
    app.mainFrame()->findChild<QAction *>(QStringLiteral("actionInput"))->trigger();
    // This run's own copy: the only one, and not yet claimed by a live run.
    if (CrashRecovery::findOrphans(CrashRecovery::defaultFolder()).size() != 1)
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
    void nothingLeftWhenThereIsNothingToLose_data();
    void nothingLeftWhenThereIsNothingToLose();

private:
    QString stateFolder() const { return m_dir->filePath(QStringLiteral("state/pomari")); }
    QString writeCatalog();
    void crashChild(const QString &file);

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

void RecoveryTest::crashChild(const QString &file)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = {QLatin1String(kChildFlag), writeCatalog()};
    if (!file.isEmpty())
        arguments.append(file);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("ready")
                                 || child.state() == QProcess::NotRunning,
                             30000);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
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

    CPomariApp app(programArguments(m_dir->filePath(QStringLiteral("catalog")), {}));
    QString question;
    answerNextBox(QMessageBox::Yes, &question);
    QVERIFY(!app.InitInstance());
    QVERIFY(question.contains(titled ? QStringLiteral("記録.pmr") : QStringLiteral("無題")));
    QVERIFY(question.contains(QStringLiteral("復元しますか")));

    CPomariDoc *doc = app.document();
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->GetPathName(), file);
    QCOMPARE(doc->GetTitle(), titled ? QStringLiteral("記録.pmr") : QStringLiteral("無題"));
    const ItemList *lunch = doc->log().m_lunch.FindMealList(kKey);
    QVERIFY(lunch);
    QCOMPARE(*lunch, ItemList{QStringLiteral("ごはん")});
    QCOMPARE(app.view()->findChild<QListWidget *>(QStringLiteral("lunchList"))->item(0)->text(),
             QStringLiteral("ごはん(252kcal)"));
    // The old copy is gone; this run keeps its own while the log is modified.
    const QList<CrashRecovery::Orphan> left = CrashRecovery::findOrphans(stateFolder());
    QCOMPARE(left.size(), 1);
    QVERIFY(left.first().copyPath.endsWith(
        QStringLiteral("recovery-%1.pmr").arg(QCoreApplication::applicationPid())));

    answerNextBox(QMessageBox::No);
    QVERIFY(app.mainFrame()->close());
    app.ExitInstance(0);
    QVERIFY(CrashRecovery::findOrphans(stateFolder()).isEmpty());
}

void RecoveryTest::declinedRestoreRemovesTheCopy()
{
    crashChild({});
    CPomariApp app(programArguments(m_dir->filePath(QStringLiteral("catalog")), {}));
    answerNextBox(QMessageBox::No);
    QVERIFY(!app.InitInstance());
    QVERIFY(!app.document()->IsModified());
    QVERIFY(app.document()->log().m_lunch.isEmpty());
    QVERIFY(CrashRecovery::findOrphans(stateFolder()).isEmpty());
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
    QVERIFY(CrashRecovery::findOrphans(stateFolder()).isEmpty());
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
