/*
 * Runs widget tests against a throwaway environment and drives the modal dialogs that would
 * otherwise block them. Before main, the process's home, settings and cache locations move into a
 * temporary folder; a SettingsSandbox then narrows the settings to a folder of its own and hands
 * them back when it ends. MainWindowRig builds the real window from its parts. Dialog handling
 * rests on polling the active modal widget from timers, which keep firing inside a dialog's own
 * exec() loop, so an expectation must be set up before the call that opens the dialog. A watchdog
 * timer shared by the process backs all this up.
 */
#include "guitestsupport.h"

#include "calendarcursor.h"
#include "foodcatalog.h"
#include "pomariapp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace GuiTest {

namespace {

// One folder for the whole process that stands in for the user's home
// configuration, data and cache folders.
QTemporaryDir &processSandbox()
{
    // Made on the first call, which isolateProcess makes during static initialization, and removed
    // at process exit. The X's become random characters, so test programs running side by side get
    // separate folders.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pomari-guitest-XXXXXX"));
    return dir;
}

QString sandboxConfigDir()
{
    return processSandbox().path() + QStringLiteral("/config");
}

// Runs before main, so before QApplication: nothing the program or Qt does
// can reach the real user's home, settings or files.
void isolateProcess()
{
    const QString root = processSandbox().path();
    for (const char *name : {"config", "data", "cache", "state", "runtime"})
        QDir(root).mkpath(QLatin1String(name));
    // The XDG rules want the runtime folder accessible to its owner alone, and Qt complains about
    // one that is not.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/state")));
    QStandardPaths::setTestModeEnabled(true);
    // setPath affects only QSettings objects created afterwards, so it has to come before the
    // program makes its first one.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, sandboxConfigDir());
}
// Runs during static initialization, when globals of other source files may not be constructed
// yet; isolateProcess therefore relies on literals and the function-local folder only.
Q_CONSTRUCTOR_FUNCTION(isolateProcess)

// The last line of defence against a hang: a modal widget that stays on top
// this long with nothing driving it (say, a message box that a click opened
// unexpectedly inside a handler) fails the test and is closed, with every
// modal widget under it, so that the test function gets control back.
constexpr int kLeftOpenMs = 20000;

// Arms one timer per process. Without a qApp it does nothing, and a later call gets another
// chance. The timer belongs to qApp, so the QPointer turns null if the application goes and a new
// one can be armed.
void ensureModalWatchdog()
{
    static QPointer<QTimer> watchdog;
    if (watchdog || !qApp)
        return;
    watchdog = new QTimer(qApp);
    watchdog->setInterval(250);
    struct Top
    {
        // A QPointer, so that a new dialog allocated at a destroyed one's address is not taken for
        // the same widget and does not inherit its time.
        QPointer<QWidget> widget;
        QElapsedTimer since;
    };
    auto top = std::make_shared<Top>();
    QObject::connect(watchdog, &QTimer::timeout, qApp, [top] {
        QWidget *modal = QApplication::activeModalWidget();
        // Each change of the top widget restarts the clock, so an outer dialog gets a full 20 s
        // again once an inner one has closed.
        if (modal != top->widget) {
            top->widget = modal;
            top->since.start();
            return;
        }
        // The null test comes first: before any modal widget has been seen the clock was never
        // started.
        if (!modal || top->since.elapsed() < kLeftOpenMs)
            return;
        const QString message = QStringLiteral("\"%1\" stayed open for %2 s with nothing driving it")
                                    .arg(activeModalName())
                                    .arg(kLeftOpenMs / 1000);
        // Forgets the widget before closing it, so that one that refuses to go is timed afresh
        // instead of failing the test again at every 250 ms tick.
        top->widget = nullptr;
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        closeAllModals();
    });
    watchdog->start();
}

bool writeUtf8(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    // write() may only fill the buffer; flush() brings out an error such as a full disk while it
    // can still be returned.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

SettingsSandbox::SettingsSandbox()
{
    ensureModalWatchdog();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.path());
}

// Goes back to the process folder, not to whatever was set before, so sandboxes must not be
// nested. This body runs before m_dir is destroyed, so the settings path never names a removed
// folder.
SettingsSandbox::~SettingsSandbox()
{
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, sandboxConfigDir());
}

QString SettingsSandbox::programStoreFile() const
{
    return m_dir.path() + u'/' + CPomariApp::kOrganization + u'/' + CPomariApp::kApplication
           + QStringLiteral(".conf");
}

const CatalogLines &sampleCatalog()
{
    static const CatalogLines lines = {
        QStringList{QStringLiteral("ごはん:252"), QStringLiteral("パン:158"),
                    QStringLiteral("おかゆ:142"), QStringLiteral("ごはん:300")},
        QStringList{QStringLiteral("焼き魚:130"), QStringLiteral("ハンバーグ:450"),
                    QStringLiteral("から揚げ:300")},
        QStringList{QStringLiteral("サラダ:40"), QStringLiteral("おひたし:20")},
        QStringList{QStringLiteral("みそ汁:50"), QStringLiteral("スープ:60")},
    };
    return lines;
}

// dir must exist already, since nothing here creates it. The first file that fails ends the loop
// and leaves the earlier ones written.
bool writeCatalog(const QString &dir, const CatalogLines &lines)
{
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        const QString path = dir + u'/' + FoodCatalog::fileNames()[size_t(category)];
        if (!writeUtf8(path, lines[size_t(category)]))
            return false;
    }
    return true;
}

MainWindowRig::MainWindowRig(QDate date, const QString &catalogDir)
{
    ensureModalWatchdog();
    // A value in the result counts as a failure. The window is built either way, so a test has to
    // check catalogLoaded itself.
    catalogLoaded = !catalog.LoadFoodCatalog(catalogDir).has_value();
    view = new CPomariView(document, catalog, history, nullptr, CalendarCursor(date));
    frame = std::make_unique<CMainFrame>(document, view, catalog, commands, recentFiles, dailyTarget);
}

// Members go in reverse order of declaration, so the frame is destroyed before the document,
// catalog and history its constructor and the view's were given.
MainWindowRig::~MainWindowRig() = default;

QAction *MainWindowRig::action(const char *objectName) const
{
    return frame->findChild<QAction *>(QLatin1String(objectName));
}

bool MainWindowRig::showActive()
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    return QTest::qWaitForWindowActive(frame.get());
}

QStringList MainWindowRig::viewEntries(const char *listName) const
{
    QStringList texts;
    const auto *list = view->findChild<QListWidget *>(QLatin1String(listName));
    // A marker instead of an empty list, so that a comparison fails with the misspelled name in
    // its output rather than passing where no entries are expected.
    if (!list)
        return {QStringLiteral("<no list %1>").arg(QLatin1String(listName))};
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

QString MainWindowRig::viewText(const char *labelName) const
{
    const auto *label = view->findChild<QLabel *>(QLatin1String(labelName));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(labelName));
}

// The first mismatch returns, leaving later commands unchecked. An action has to sit directly in
// the named menu; one inside a submenu does not count.
void verifyCommands(const MainWindowRig &rig, const QList<CommandPlace> &commands)
{
    for (const CommandPlace &command : commands) {
        QAction *action = rig.action(command.action);
        QVERIFY2(action, command.action);
        QCOMPARE(action->text(), command.text);
        QCOMPARE(action->statusTip(), command.prompt);
        auto *menu = rig.frame->findChild<QMenu *>(QLatin1String(command.menu));
        QVERIFY2(menu, command.menu);
        QVERIFY2(menu->actions().contains(action), command.action);
    }
}

QString activeModalName()
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return QStringLiteral("(none)");
    // A box without an object name is reported by its class, for example QMessageBox.
    return modal->objectName().isEmpty() ? QLatin1String(modal->metaObject()->className())
                                         : modal->objectName();
}

// Looks before it checks the clock, so a dialog that is already up is returned at once, even with
// a timeout of 0.
QWidget *waitForModal(const QString &objectName, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == objectName && modal->isVisible())
            return modal;
        if (clock.elapsed() > timeoutMs)
            return nullptr;
        QTest::qWait(10);
    }
}

void closeAllModals()
{
    // Bounded, so that a widget that keeps coming back cannot trap the loop.
    for (int i = 0; i < 16; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // reject() can be overridden and close() refused; hiding the widget still takes it off the
        // modal stack and ends a QDialog's exec().
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

ModalExpectation::ModalExpectation(const QString &objectName, Handler handler, int timeoutMs)
    : m_objectName(objectName)
    , m_handler(std::move(handler))
    , m_timeoutMs(timeoutMs)
{
    ensureModalWatchdog();
    // The zero timer cannot fire until an event loop runs, normally the one in the dialog's
    // exec(), so run() works on top of the blocked call. With this as context, destroying the
    // expectation cancels it.
    QTimer::singleShot(0, this, [this] { run(); });
}

void ModalExpectation::run()
{
    QWidget *dialog = waitForModal(m_objectName, m_timeoutMs);
    if (!dialog) {
        // Composed before closeAllModals(), which would leave no active modal widget to name.
        m_failure = QStringLiteral("no modal widget named \"%1\" opened within %2 ms "
                                   "(active modal widget: %3)")
                        .arg(m_objectName)
                        .arg(m_timeoutMs)
                        .arg(activeModalName());
        closeAllModals();
        m_done = true;
        return;
    }
    // The handler may close and thereby delete the dialog, so it is looked at afterwards only
    // through the guard.
    const QPointer<QWidget> guard(dialog);
    m_handler(dialog);
    // A failed QVERIFY merely returns from the handler, leaving the dialog open and its exec()
    // blocked, so everything is closed here.
    if (QTest::currentTestFailed()) {
        m_failure = QStringLiteral("a check failed while handling \"%1\"").arg(m_objectName);
        closeAllModals();
    } else if (guard && guard->isVisible()) {
        m_failure = QStringLiteral("the handler left \"%1\" open").arg(m_objectName);
        closeAllModals();
    }
    m_done = true;
}

bool ModalExpectation::finish()
{
    // run() may itself spend m_timeoutMs before giving up, so this waits 2 s longer, 7000 ms by
    // default. That lets its more exact message win.
    if (!m_done && !QTest::qWaitFor([this] { return m_done; }, m_timeoutMs + 2000)) {
        m_failure = QStringLiteral("the handler for \"%1\" never ran").arg(m_objectName);
        closeAllModals();
    }
    return m_failure.isEmpty();
}

UnexpectedModalWatch::UnexpectedModalWatch()
    : m_base(QApplication::activeModalWidget())
{
    auto *timer = new QTimer(this);
    timer->setInterval(5);
    // Ticks in whichever event loop is running, including that of the unexpected box. A widget
    // that stays open is recorded again at each tick, so seen() may repeat a name.
    connect(timer, &QTimer::timeout, this, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_base)
            return;
        m_seen.append(activeModalName());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start();
}

// There is no timeout: the timer polls until the widget appears or owner is destroyed, and handled
// must stay valid that long.
void handleLater(QObject *owner, const QString &objectName, std::function<void(QWidget *)> handler,
                 bool *handled)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName)
            return;
        // Stopped before the handler runs, since a nested event loop in there would otherwise fire
        // the timer again on the same widget. deleteLater() because this is the timer's own slot.
        timer->stop();
        timer->deleteLater();
        *handled = true;
        handler(modal);
    });
    timer->start();
}


// A failed check returns with the picker still open; closing it is left to the ModalExpectation
// around the call.
void chooseInPicker(QWidget *picker, int category, const QString &item)
{
    auto *combo = picker->findChild<QComboBox *>(QStringLiteral("categoryCombo"));
    auto *list = picker->findChild<QListWidget *>(QStringLiteral("itemList"));
    auto *ok = picker->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(combo && list && ok);
    combo->setCurrentIndex(category);
    const QList<QListWidgetItem *> matches = list->findItems(item, Qt::MatchExactly);
    QVERIFY2(!matches.isEmpty(), qPrintable(item));
    clickRow(list, list->row(matches.constFirst()));
    QCOMPARE(list->selectedItems().size(), 1);
    ok->click();
}

void pickThroughEntryDialog(QWidget *entryDialog, int category, const QString &item)
{
    auto *pick = entryDialog->findChild<QPushButton *>(QStringLiteral("pickButton"));
    auto *field = entryDialog->findChild<QLineEdit *>(QStringLiteral("itemEdit"));
    QVERIFY(pick && field);
    // Set up before the click, because click() does not return until the picker has closed.
    ModalExpectation picker(QStringLiteral("selectItemDialog"),
                            [&](QWidget *widget) { chooseInPicker(widget, category, item); });
    pick->click();
    GUITEST_FINISH_MODAL(picker);
    QCOMPARE(field->text(), item);
}

void clickRow(QListWidget *list, int row, Qt::KeyboardModifiers modifiers)
{
    QListWidgetItem *entry = list->item(row);
    QVERIFY2(entry, qPrintable(QStringLiteral("no row %1 in %2").arg(row).arg(list->objectName())));
    // An entry scrolled out of sight has its rectangle outside the viewport, and a click at its
    // centre would miss the list.
    list->scrollToItem(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(entry).center());
}

// Shifts rather than copying memory, so the host's byte order does not matter: 300 (0x12C) gives
// 2C 01 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// "ごはん" gives FF FE FF 03 54 30 6F 30 93 30, and an empty text just FF FE FF 00. A character
// outside the basic plane counts as two units.
QByteArray recordText(const QString &text)
{
    Q_ASSERT(text.size() < 0xFF);
    QByteArray bytes("\xFF\xFE\xFF", 3);
    bytes += char(text.size());
    for (const QChar unit : text) {
        bytes += char(unit.unicode() & 0xFF);
        bytes += char(unit.unicode() >> 8);
    }
    return bytes;
}

} // namespace GuiTest
