// The end of a session or of the system, through the real program on a
// virtual X display: the session manager ends the session after a save
// request that does not let the program ask, or a signal arrives while a
// dialog is open. Either way the program ends at once without a question,
// its log's lock file goes, and unsaved changes stay in the recovery copy
// for the next start.
//
// The session manager is one of the test's own, speaking the real protocol
// to the program's real connection. Keys are pressed with xdotool.

#include "../docfixture.h"
#include "../filefixture.h"
#include "crashrecovery.h"
#include "fileguard.h"
#include "pomaridoc.h"
#include "savelog.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <vector>

namespace {

const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// How the program is found when the session or the signal ends it.
enum class Start { Unchanged, RestoreOffered, Changed };

// A session manager for one client, on the session protocol's own
// library: takes the program's connection and registers it, then sends
// what the test asks for and notes the program's answers.
class SessionManager
{
public:
    SessionManager() = default;
    ~SessionManager()
    {
        closeConnection();
        if (m_listeners)
            IceFreeListenObjs(m_listenerCount, m_listeners);
    }
    SessionManager(const SessionManager &) = delete;
    SessionManager &operator=(const SessionManager &) = delete;

    // Listens for clients; on failure, error says why.
    bool listen(QString *error)
    {
        // A connection lost is an answer here, never a reason to exit.
        IceSetIOErrorHandler([](IceConn) {});
        IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
        char message[256] = {};
        if (!SmsInitialize("pomari-test", "1.0", newClient, this, acceptAnyHost, sizeof message,
                           message)
            || !IceListenForConnections(&m_listenerCount, &m_listeners, sizeof message, message)) {
            *error = QString::fromLocal8Bit(message);
            return false;
        }
        for (int i = 0; i < m_listenerCount; ++i)
            IceSetHostBasedAuthProc(m_listeners[i], acceptAnyHost);
        char *ids = IceComposeNetworkIdList(m_listenerCount, m_listeners);
        m_address = QString::fromLocal8Bit(ids);
        std::free(ids);
        return true;
    }

    // The value of SESSION_MANAGER that leads a client here.
    QString address() const { return m_address; }

    // Takes the client's connection and answers it for up to timeoutMs.
    void serve(int timeoutMs)
    {
        std::vector<pollfd> fds;
        for (int i = 0; i < m_listenerCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
        if (m_iceConnection)
            fds.push_back({IceConnectionNumber(m_iceConnection), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return;
        for (int i = 0; i < m_listenerCount; ++i) {
            if (!(fds[size_t(i)].revents & POLLIN) || m_iceConnection)
                continue;
            IceAcceptStatus status;
            m_iceConnection = IceAcceptConnection(m_listeners[i], &status);
        }
        if (m_iceConnection && fds.size() > size_t(m_listenerCount)
            && fds.back().revents & (POLLIN | POLLHUP)
            && IceProcessMessages(m_iceConnection, nullptr, nullptr) == IceProcessMessagesIOError)
            closeConnection();
    }

    void saveYourselfWithoutInteraction()
    {
        SmsSaveYourself(m_client, SmSaveBoth, True, SmInteractStyleNone, False);
    }
    void die() { SmsDie(m_client); }

    bool registered = false;
    bool saveDone = false;
    bool saveSucceeded = false;

private:
    static Bool acceptAnyHost(char *) { return True; }

    static Status newClient(SmsConn client, SmPointer data, unsigned long *mask,
                            SmsCallbacks *callbacks, char **)
    {
        auto *self = static_cast<SessionManager *>(data);
        self->m_client = client;
        *callbacks = {};
        callbacks->register_client.callback = [](SmsConn conn, SmPointer data, char *) -> Status {
            char *id = SmsGenerateClientID(conn);
            const Status status = SmsRegisterClientReply(conn, id);
            std::free(id);
            static_cast<SessionManager *>(data)->registered = true;
            return status;
        };
        callbacks->interact_request.callback = [](SmsConn conn, SmPointer, int) { SmsInteract(conn); };
        callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool) {};
        callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool,
                                                       Bool) {};
        callbacks->save_yourself_phase2_request.callback = [](SmsConn conn, SmPointer) {
            SmsSaveYourselfPhase2(conn);
        };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer data, Bool success) {
            auto *self = static_cast<SessionManager *>(data);
            self->saveDone = true;
            self->saveSucceeded = success;
        };
        callbacks->close_connection.callback = [](SmsConn, SmPointer, int count, char **reasons) {
            SmFreeReasons(count, reasons);
        };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
            for (int i = 0; i < count; ++i)
                SmFreeProperty(properties[i]);
            std::free(properties);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
            for (int i = 0; i < count; ++i)
                std::free(names[i]);
            std::free(names);
        };
        callbacks->get_properties.callback = [](SmsConn conn, SmPointer) {
            SmsReturnProperties(conn, 0, nullptr);
        };
        for (auto *data : {&callbacks->register_client.manager_data,
                           &callbacks->interact_request.manager_data,
                           &callbacks->interact_done.manager_data,
                           &callbacks->save_yourself_request.manager_data,
                           &callbacks->save_yourself_phase2_request.manager_data,
                           &callbacks->save_yourself_done.manager_data,
                           &callbacks->close_connection.manager_data,
                           &callbacks->set_properties.manager_data,
                           &callbacks->delete_properties.manager_data,
                           &callbacks->get_properties.manager_data})
            *data = self;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
                | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask
                | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
                | SmsGetPropertiesProcMask;
        return 1;
    }

    void closeConnection()
    {
        if (m_client)
            SmsCleanUp(m_client);
        m_client = nullptr;
        if (m_iceConnection) {
            IceSetShutdownNegotiation(m_iceConnection, False);
            IceCloseConnection(m_iceConnection);
        }
        m_iceConnection = nullptr;
    }

    int m_listenerCount = 0;
    IceListenObj *m_listeners = nullptr;
    IceConn m_iceConnection = nullptr;
    SmsConn m_client = nullptr;
    QString m_address;
};

} // namespace

class SessionEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sessionEndsWithoutAQuestion_data();
    void sessionEndsWithoutAQuestion();
    void signalEndsAtOnceWhateverIsOpen_data();
    void signalEndsAtOnceWhateverIsOpen();
    void signalIgnoredAtStartStaysIgnored();

private:
    // Waits (up to timeoutMs) for done, answering the session manager's
    // client meanwhile, if there is one.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    QString stateFolder() const { return m_dir->filePath(QStringLiteral("state/pomari")); }
    QString logPath() const { return m_dir->filePath(QStringLiteral("s.pmr")); }
    // A copy of the log with today's lunch, left by a run that died.
    void leaveOrphan();
    // Starts the program on the log, brought to the given state: a restore
    // offer on the screen, or the log changed (by taking that offer), or the
    // log as it is; then with the quick add dialog open when quickAdd is set.
    void startProgram(Start start, bool quickAdd = true);
    // Starts the program on the log, with the quick add dialog if quickAdd.
    void launch(bool quickAdd);
    QString xdotool(const QStringList &arguments);
    // Waits for a shown window of the program whose whole title is title.
    QString waitForWindow(const QString &title);
    // Waits for the program to end, up to timeoutMs; false when it is
    // still running (then it is killed).
    bool programEnds(int timeoutMs);
    // What is left beside the log and in the recovery folder once the
    // program has ended.
    void verifyLeftBehind(Start start);

    QProcess m_display;
    QString m_displayName;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_program;
    qint64 m_pid = 0;
    SessionManager *m_manager = nullptr;
};

void SessionEndTest::initTestCase()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs Xvfb and xdotool (scripts/deps.sh installs them)");
    m_display.setProgram(server);
    m_display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                            QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1024x768x24")});
    m_display.start();
    QVERIFY(m_display.waitForStarted());
    QVERIFY(waitUntil([this] {
        m_display.waitForReadyRead(50);
        return m_display.peek(64).contains('\n');
    }, 10000));
    m_displayName = u':' + QString::fromLatin1(m_display.readLine().trimmed());
}

void SessionEndTest::cleanupTestCase()
{
    m_display.terminate();
    m_display.waitForFinished();
}

bool SessionEndTest::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        if (m_manager)
            m_manager->serve(20);
        else
            QTest::qSleep(20);
    }
    return true;
}

void SessionEndTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString catalog = m_dir->filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(catalog));
    for (const auto &[name, line] : {std::pair{"syupomari.txt", "ごはん:252\n"},
                                     {"syusai.txt", "焼き魚:130\n"},
                                     {"hukusai.txt", "サラダ:40\n"},
                                     {"sirumono.txt", "みそ汁:30\n"}}) {
        QFile file(catalog + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line);
    }
    CPomariDoc empty;
    QVERIFY(empty.OnSaveDocument(logPath()).ok());
}

void SessionEndTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    m_dir.reset();
    m_manager = nullptr;
}

void SessionEndTest::leaveOrphan()
{
    CPomariDoc doc;
    setMeal(doc, kToday, Meal::Lunch, {QStringLiteral("ごはん")});
    QVERIFY(QDir().mkpath(stateFolder()));
    const QString copy = stateFolder() + QStringLiteral("/recovery-1-dead.pmr");
    QVERIFY(saveLog(copy, doc.log()).ok());
    QFile path(copy.chopped(4) + QStringLiteral(".path"));
    QVERIFY(path.open(QIODevice::WriteOnly));
    path.write(logPath().toUtf8());
}

void SessionEndTest::launch(bool quickAdd)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir->path();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("ICEAUTHORITY"), home + QStringLiteral("/iceauthority"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (m_manager)
        environment.insert(QStringLiteral("SESSION_MANAGER"), m_manager->address());
    else
        environment.remove(QStringLiteral("SESSION_MANAGER"));
    m_program.setProcessEnvironment(environment);
    m_program.setProgram(QStringLiteral(POMARI_EXECUTABLE));
    QStringList arguments = {QStringLiteral("--catalog"), m_dir->filePath(QStringLiteral("catalog"))};
    if (quickAdd)
        arguments.append(QStringLiteral("--quick-add"));
    m_program.setArguments(arguments << logPath());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted());
    m_pid = m_program.processId();
}

void SessionEndTest::startProgram(Start start, bool quickAdd)
{
    if (start != Start::Unchanged)
        leaveOrphan();
    launch(quickAdd);
    if (QTest::currentTestFailed())
        return;
    const QString quickAddTitle = QStringLiteral("^.*クイック入力$");
    if (start == Start::Unchanged) {
        QVERIFY(!waitForWindow(quickAdd ? quickAddTitle : QStringLiteral("^s\\.pmr - Pomari$")).isEmpty());
        return;
    }
    const QString offer = waitForWindow(QStringLiteral("^Pomari$"));
    QVERIFY(!offer.isEmpty());
    if (start == Start::RestoreOffered)
        return;
    // Yes is the offer's default button.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), offer,
             QStringLiteral("key"), QStringLiteral("Return")});
    if (quickAdd) {
        // Opened once the offer is answered and the copy taken.
        QVERIFY(!waitForWindow(quickAddTitle).isEmpty());
        return;
    }
    // This run's own copy of the changes it took.
    QVERIFY(waitUntil([this] {
        return !QDir(stateFolder())
                    .entryList({QStringLiteral("recovery-%1-*.pmr").arg(m_pid)})
                    .isEmpty();
    }, 10000));
}

QString SessionEndTest::xdotool(const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString SessionEndTest::waitForWindow(const QString &title)
{
    QString window;
    waitUntil([&] {
        window = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(m_pid),
                          QStringLiteral("--name"), title})
                     .section(u'\n', 0, 0);
        return !window.isEmpty() || m_program.state() == QProcess::NotRunning;
    }, 20000);
    return window;
}

bool SessionEndTest::programEnds(int timeoutMs)
{
    if (m_program.waitForFinished(timeoutMs))
        return true;
    m_program.kill();
    m_program.waitForFinished();
    return false;
}

void SessionEndTest::verifyLeftBehind(Start start)
{
    QVERIFY(!QFile::exists(DocumentLock::lockPathFor(logPath())));
    if (start == Start::Unchanged) {
        QCOMPARE(QDir(stateFolder()).entryList(QDir::Files), QStringList());
        return;
    }
    {
        const QList<CrashRecovery::Orphan> orphans = CrashRecovery::findOrphans(stateFolder());
        QVERIFY(!orphans.isEmpty());
        if (start == Start::RestoreOffered) {
            // The unanswered offer's copy, as it was.
            QCOMPARE(orphans.size(), 1);
            QCOMPARE(orphans[0].copyPath, stateFolder() + QStringLiteral("/recovery-1-dead.pmr"));
        } else {
            // The changes, this run's copy first.
            QVERIFY(orphans[0].copyPath.contains(QStringLiteral("recovery-%1-").arg(m_pid)));
            QCOMPARE(orphans[0].originalPath, logPath());
            CPomariDoc restored;
            QVERIFY(restored.RestoreDocument(orphans[0].copyPath, logPath()).ok());
            QCOMPARE(restored.log().m_lunch.FindMealList(kToday)->toList(),
                     ItemList{QStringLiteral("ごはん")});
        }
    }
    // The next start offers it.
    launch(false);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!waitForWindow(QStringLiteral("^Pomari$")).isEmpty());
}

void SessionEndTest::sessionEndsWithoutAQuestion_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("quickAdd");
    QTest::newRow("unsaved changes") << Start::Changed << false;
    QTest::newRow("unsaved changes, quick add open") << Start::Changed << true;
    QTest::newRow("nothing to save") << Start::Unchanged << false;
}

void SessionEndTest::sessionEndsWithoutAQuestion()
{
    QFETCH(Start, start);
    QFETCH(bool, quickAdd);
    SessionManager manager;
    QString error;
    QVERIFY2(manager.listen(&error), qPrintable(error));
    m_manager = &manager;
    startProgram(start, quickAdd);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(manager.registered);
    // Log-out: the program may not ask, and does not stop it.
    manager.saveYourselfWithoutInteraction();
    QVERIFY(waitUntil([&] { return manager.saveDone; }, 10000));
    QVERIFY(manager.saveSucceeded);
    manager.die();
    QVERIFY2(waitUntil([this] { return m_program.waitForFinished(0); }, 5000),
             "still running: asking a question no one can answer?");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    verifyLeftBehind(start);
}

void SessionEndTest::signalEndsAtOnceWhateverIsOpen_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<Start>("start");
    const std::pair<const char *, int> kinds[] = {
        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    const std::pair<const char *, Start> starts[] = {
        {"unsaved changes, quick add open", Start::Changed},
        {"no changes, quick add open", Start::Unchanged},
        {"restore offer open", Start::RestoreOffered}};
    for (const auto &[signalName, signal] : kinds) {
        for (const auto &[startName, start] : starts)
            QTest::addRow("%s, %s", signalName, startName) << signal << start;
    }
}

void SessionEndTest::signalEndsAtOnceWhateverIsOpen()
{
    QFETCH(int, signal);
    QFETCH(Start, start);
    startProgram(start);
    if (QTest::currentTestFailed())
        return;
    ::kill(pid_t(m_pid), signal);
    // Shut-down kills what is left a few seconds after the signal.
    QVERIFY2(programEnds(3000), "still running after the signal");
    // Ended by the signal, as without a handler for it.
    QCOMPARE(m_program.exitStatus(), QProcess::CrashExit);
    verifyLeftBehind(start);
}

void SessionEndTest::signalIgnoredAtStartStaysIgnored()
{
    // Started as nohup starts it: a closed terminal must not end it.
    m_program.setChildProcessModifier([] { std::signal(SIGHUP, SIG_IGN); });
    startProgram(Start::Unchanged);
    if (QTest::currentTestFailed())
        return;
    ::kill(pid_t(m_pid), SIGHUP);
    QVERIFY2(!m_program.waitForFinished(1000), "ended by an ignored signal");
    ::kill(pid_t(m_pid), SIGTERM);
    QVERIFY(programEnds(3000));
    verifyLeftBehind(Start::Unchanged);
}

QTEST_MAIN(SessionEndTest)

#include "test_sessionend.moc"
