// The daily target and the CSV export through the real window: 設定 in
// ツール with its spin box, the status pane that compares the shown day with
// the target, the target kept between runs; ファイル → CSV export with its
// range and save dialogs, and a write that fails.

#include "../filefixture.h"
#include "askedquestions.h"
#include "guitestsupport.h"

#include "../docfixture.h"
#include "csvexport.h"
#include "failingdisk.h"
#include "pomariapp.h"
#include "recordfile.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <cerrno>

using namespace GuiTest;

namespace {

// Drives the daily target and the CSV export through a real main window showing 15 December 2026.
// The catalog folder is written once for the whole run, while the settings sandbox and the window
// are built anew for each test. Dialogs are met by callbacks in ModalExpectation objects, which
// have to be set up before the key or action that opens the dialog and are finished before the
// results are checked. Results are read where a user would see them, in the status pane, the
// status bar and the written file, and also from the target and the exported bytes themselves.
const QDate kShownDay(2026, 12, 15);
const QString kShownKey = QStringLiteral("20261215");

QString paneText(const MainWindowRig &rig)
{
    return rig.frame->findChild<QLabel *>(QStringLiteral("targetIndicator"))->text();
}

// Types kcal into the settings dialog's spin box and presses key there
// (Return: OK, Escape: cancel).
void typeTarget(QWidget *dialog, const QString &kcal, Qt::Key key)
{
    auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("dailyTargetSpin"));
    QVERIFY(spin);
    spin->setFocus();
    // Ctrl+A selects the old number, so the typed digits replace it instead of being added to it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, kcal);
    QTest::keyClick(spin, key);
}

} // namespace

class TestTargetAndExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paneComparesTheShownDay_data();
    void paneComparesTheShownDay();
    void settingsDialogSetsTheTarget_data();
    void settingsDialogSetsTheTarget();
    void targetIsKeptBetweenRuns();
    void commandsHaveTextsAndPlaces();

    void exportWritesTheChosenRange();
    void exportThatFailsOrMayNotLastSaysSo_data();
    void exportThatFailsOrMayNotLastSaysSo();

private:
    QTemporaryDir m_dir;
    QString m_catalogDir;
    // Declared before the window, so the window is destroyed first even if cleanup() has not run.
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

// Runs once before the tests. If a check fails here, Qt Test runs none of them, so they may rely
// on the catalog being in place.
void TestTargetAndExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
}

// The sandbox comes before the window, so that whatever the window does with settings while it is
// built happens inside the sandbox. cleanup() takes the two down in the opposite order.
void TestTargetAndExport::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->showActive());
}

// Runs after a failed test too. The window may already be gone, as targetIsKeptBetweenRuns() drops
// it itself; resetting an empty pointer does nothing.
void TestTargetAndExport::cleanup()
{
    dropScript();
    m_rig.reset();
    m_settings.reset();
}

void TestTargetAndExport::paneComparesTheShownDay_data()
{
    QTest::addColumn<ItemList>("dinner");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty day") << ItemList{} << 2000 << QStringLiteral("目標まで 2000 kcal");
    // ごはん 252 + ハンバーグ 450 + an unknown food that counts 0.
    QTest::newRow("below") << ItemList{QStringLiteral("ごはん"), QStringLiteral("ハンバーグ"),
                                       QStringLiteral("手作りケーキ")}
                           << 800 << QStringLiteral("目標まで 98 kcal");
    // 450 + 450 = 900 meets the target exactly, which still reads as "0 left"; the wording for an
    // excess starts above the target.
    QTest::newRow("exactly") << ItemList{QStringLiteral("ハンバーグ"), QStringLiteral("ハンバーグ")}
                             << 900 << QStringLiteral("目標まで 0 kcal");
    // 3 × 450 = 1350, which is 350 over the target of 1000.
    QTest::newRow("above") << ItemList{QStringLiteral("ハンバーグ"), QStringLiteral("ハンバーグ"),
                                       QStringLiteral("ハンバーグ")}
                           << 1000 << QStringLiteral("目標を 350 kcal 超過");
}

void TestTargetAndExport::paneComparesTheShownDay()
{
    QFETCH(ItemList, dinner);
    QFETCH(int, target);
    QFETCH(QString, text);
    MainWindowRig &rig = *m_rig;
    // The target changes while the window is open, and the pane has to follow without the window
    // being rebuilt.
    rig.dailyTarget.setKcal(target);
    // Through the history, as the dialogs change a day; undo goes back.
    DayEntries day;
    day[Meal::Dinner] = dinner;
    rig.history.changeDay(kShownDay, {}, day, QStringLiteral("食事入力"));
    QCOMPARE(paneText(rig), text);
    // Left of CAP, and the day view itself unchanged.
    QWidget *cap = rig.frame->findChild<QLabel *>(QStringLiteral("capIndicator"));
    QVERIFY(rig.frame->findChild<QLabel *>(QStringLiteral("targetIndicator"))->geometry().right()
            < cap->geometry().left());
    // Undo empties the day again, so the pane goes back to the whole target: the "above" row turns
    // from 350 over into 1000 left.
    rig.history.stack().undo();
    QCOMPARE(paneText(rig), QStringLiteral("目標まで %1 kcal").arg(target));
    // Redo puts the dinner back on the shown day. Without it both days would be empty, and the
    // next check would pass even if the pane ignored the change of day.
    rig.history.stack().redo();
    // Another day shows that day's total.
    rig.action("actionNextDay")->trigger();
    // 16 December has no meals, so the whole target is left.
    QCOMPARE(paneText(rig), QStringLiteral("目標まで %1 kcal").arg(target));
}

void TestTargetAndExport::settingsDialogSetsTheTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("kcal");
    QTest::newRow("OK") << QStringLiteral("1800") << Qt::Key_Return << 1800;
    // 1800 is typed here as well, but Escape must drop it and leave the 2000 the test started
    // with.
    QTest::newRow("cancelled") << QStringLiteral("1800") << Qt::Key_Escape << 2000;
    QTest::newRow("lowest") << QStringLiteral("800") << Qt::Key_Return << 800;
    QTest::newRow("highest") << QStringLiteral("5000") << Qt::Key_Return << 5000;
}

void TestTargetAndExport::settingsDialogSetsTheTarget()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(int, kcal);
    MainWindowRig &rig = *m_rig;
    // Nothing is stored in the new sandbox yet, so this is the default; the "cancelled" row relies
    // on it.
    QCOMPARE(rig.dailyTarget.kcal(), 2000);
    ModalExpectation expectation(QStringLiteral("settingsDialog"), [&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("設定"));
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("dailyTargetSpin"))->value(), 2000);
        typeTarget(dialog, typed, key);
    });
    // Alt+T opens ツール, O its 設定 item.
    QTest::keyClick(rig.frame.get(), Qt::Key_T, Qt::AltModifier);
    auto *tools = rig.frame->findChild<QMenu *>(QStringLiteral("toolsMenu"));
    // The menu has to be on screen before it gets the O key, which is sent to the menu itself and
    // not to the frame.
    QTRY_VERIFY(tools->isVisible());
    QTest::keyClick(tools, Qt::Key_O);
    GUITEST_FINISH_MODAL(expectation);
    QCOMPARE(rig.dailyTarget.kcal(), kcal);
    // The shown day is empty, so the pane shows the new target in full.
    QCOMPARE(paneText(rig), QStringLiteral("目標まで %1 kcal").arg(kcal));
}

void TestTargetAndExport::targetIsKeptBetweenRuns()
{
    // The application objects below bring their own main window, so the fixture's goes first. The
    // settings sandbox stays, and both runs share it.
    m_rig.reset();
    const QStringList arguments = {QStringLiteral("pomari"), QStringLiteral("--catalog"), m_catalogDir};
    {
        // The inner block ends the first run completely before the second begins, so the 1650
        // found later can only come from what was stored, not from an object still in memory.
        CPomariApp app(arguments);
        QVERIFY(!app.InitInstance());
        QCOMPARE(app.dailyTarget().kcal(), 2000);
        ModalExpectation expectation(QStringLiteral("settingsDialog"), [](QWidget *dialog) {
            typeTarget(dialog, QStringLiteral("1650"), Qt::Key_Return);
        });
        app.mainFrame()->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
        GUITEST_FINISH_MODAL(expectation);
        app.ExitInstance(0);
    }
    CPomariApp again(arguments);
    QVERIFY(!again.InitInstance());
    QCOMPARE(again.dailyTarget().kcal(), 1650);
    QCOMPARE(again.mainFrame()->findChild<QLabel *>(QStringLiteral("targetIndicator"))->text(),
             QStringLiteral("目標まで 1650 kcal"));
    again.ExitInstance(0);
}

void TestTargetAndExport::commandsHaveTextsAndPlaces()
{
    MainWindowRig &rig = *m_rig;
    verifyCommands(rig, {
        {"actionSettings", "toolsMenu", QStringLiteral("設定(&O)..."),
         QStringLiteral("1 日の目標カロリーを設定")},
        {"actionExportCsv", "fileMenu", QStringLiteral("CSV ファイルにエクスポート(&E)..."),
         QStringLiteral("期間の食事を表計算ソフトで読める CSV ファイルに書き出す")},
    });
    // A failed check inside verifyCommands() returns only from that helper, so the test has to ask
    // for the failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    // Export comes after the original items of ファイル, exit included.
    const QList<QAction *> fileItems = rig.frame->findChild<QMenu *>(QStringLiteral("fileMenu"))->actions();
    QVERIFY(fileItems.indexOf(rig.action("actionExportCsv")) > fileItems.indexOf(rig.action("actionExit")));
    // ツール sits between 操作 and ヘルプ.
    QStringList titles;
    for (QAction *menu : rig.frame->menuBar()->actions())
        titles.append(menu->text());
    // Compares the whole menu bar in order, so adding, renaming or moving a menu means changing
    // this list too.
    QCOMPARE(titles, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"),
                                  QStringLiteral("操作(&M)"), QStringLiteral("ツール(&T)"),
                                  QStringLiteral("ヘルプ(&H)")}));
}

void TestTargetAndExport::exportWritesTheChosenRange()
{
    MainWindowRig &rig = *m_rig;
    // Four days around the range 1 to 15 December: one just before it, one on each end, and one in
    // the same month but after it. Both ends belong to the range.
    setMeal(rig.document, QStringLiteral("20261130"), Meal::Lunch, {QStringLiteral("パン")});
    setMeal(rig.document, QStringLiteral("20261201"), Meal::Breakfast,
            {QStringLiteral("ごはん"), QStringLiteral("味噌, \"自家製\"")});
    setMeal(rig.document, kShownKey, Meal::Dinner, {QStringLiteral("焼き魚")});
    setMeal(rig.document, QStringLiteral("20261220"), Meal::Dinner, {QStringLiteral("スープ")});
    const QString target = m_dir.filePath(QStringLiteral("december"));

    // Lives outside the range callback that fills it, because the file dialog opens after that
    // callback has returned. It stays null if a check in the callback fails first, hence the
    // QVERIFY before it is used.
    std::unique_ptr<ModalExpectation> save;
    ModalExpectation range(QStringLiteral("rangeDialog"), [&](QWidget *dialog) {
        auto *first = dialog->findChild<QDateEdit *>(QStringLiteral("firstDateEdit"));
        auto *last = dialog->findChild<QDateEdit *>(QStringLiteral("lastDateEdit"));
        // The month shown is proposed.
        QCOMPARE(first->date(), QDate(2026, 12, 1));
        QCOMPARE(last->date(), QDate(2026, 12, 31));
        // The first half of the month only.
        last->setFocus();
        // With the day section selected, typing 15 changes 31 December to 15 December and leaves
        // month and year alone.
        last->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(last, QStringLiteral("15"));
        QCOMPARE(last->date(), kShownDay);
        // The file dialog comes once this one is closed.
        save = std::make_unique<ModalExpectation>(QStringLiteral("saveAsDialog"), [&](QWidget *fileDialog) {
            QCOMPARE(fileDialog->windowTitle(), QStringLiteral("CSV ファイルにエクスポート"));
            auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The proposed name is built from the range just chosen, not from the whole month
            // first offered.
            QCOMPARE(name->text(), QStringLiteral("pomari-20261201-20261215.csv"));
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(last, Qt::Key_Return);
    });
    rig.action("actionExportCsv")->trigger();
    GUITEST_FINISH_MODAL(range);
    QVERIFY(save);
    GUITEST_FINISH_MODAL(*save);

    // The default suffix is added; the rows are the range's only.
    const QByteArray written = readBytes(target + QStringLiteral(".csv"));
    // The file must equal what exportCsv() gives for the same log and range. The literal checks
    // below do not depend on that function, so they also catch a mistake made inside it.
    QCOMPARE(written, exportCsv(rig.document.log(), rig.catalog,
                                DateRange{QDate(2026, 12, 1), kShownDay})
                          .bytes);
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    // A comma or quote in a name would break the row, so the field is put in quotes and each quote
    // inside it is doubled: 味噌, "自家製" becomes "味噌, ""自家製""".
    QVERIFY(written.contains("\"味噌, \"\"自家製\"\"\""));
    QVERIFY(!written.contains("パン"));
    QVERIFY(!written.contains("スープ"));
    QVERIFY(rig.frame->statusBar()->currentMessage().contains(QStringLiteral("書き出しました")));
}

void TestTargetAndExport::exportThatFailsOrMayNotLastSaysSo_data()
{
    QTest::addColumn<QString>("name");
    // Also serves as the expected outcome: in the row where the folder sync fails, the file exists
    // and the status bar reports it as written; in the other row neither holds.
    QTest::addColumn<bool>("folderSyncFails");
    QTest::addColumn<QString>("said");
    // A folder that is not there (taken away while the dialog was open).
    QTest::newRow("folder gone: nothing written") << QStringLiteral("gone/out.csv") << false << QStringLiteral("gone");
    QTest::newRow("folder not synced: written, may not last")
        << QStringLiteral("out.csv") << true
        << QStringLiteral("out.csv を保存しましたが、フォルダーをディスクに書き込めなかったため、"
                          "停電などで保存した内容が失われる可能性があります。");
}

void TestTargetAndExport::exportThatFailsOrMayNotLastSaysSo()
{
    QFETCH(QString, name);
    QFETCH(bool, folderSyncFails);
    QFETCH(QString, said);
    MainWindowRig &rig = *m_rig;
    setMeal(rig.document, kShownKey, Meal::Dinner, {QStringLiteral("焼き魚")});
    const QString target = m_dir.filePath(name);
    // Has to be armed before the export starts. The failurePending() check further down shows that
    // the export really reached this sync and used the failure up.
    if (folderSyncFails)
        failNextSync(SyncedKind::Folder, EIO);
    // Answers in the order the questions come: the path for the save dialog, then OK for the
    // warning.
    Prompts::setNextAnswers({Prompts::Answer::choosing(target), QMessageBox::Ok});
    // Accepts the range as proposed, the whole of December, which includes the shown day's meal.
    ModalExpectation range(QStringLiteral("rangeDialog"),
                           [](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    rig.action("actionExportCsv")->trigger();
    GUITEST_FINISH_MODAL(range);
    QStringList texts;
    // Comparing the complete list proves there were exactly two questions, so the warning's text
    // can be taken from index 1.
    QCOMPARE(takeAskedNames(&texts), QStringList({QStringLiteral("saveAsDialog"), QStringLiteral("warningBox")}));
    const QString warning = texts[1];
    QVERIFY(!failurePending());
    QVERIFY2(warning.contains(said), qPrintable(warning));
    QCOMPARE(QFileInfo::exists(target), folderSyncFails);
    // A missing folder is reported and must not be created by the export.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("gone"))));
    QCOMPARE(rig.frame->statusBar()->currentMessage().contains(QStringLiteral("書き出しました")), folderSyncFails);
}

QTEST_MAIN(TestTargetAndExport)
#include "test_targetandexport.moc"
