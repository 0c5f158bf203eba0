// The everyday use from start to end, through the real windows: from the
// main window's 入力 button pick a dish, add it to a meal, see it in the day
// view, and save the log with 名前を付けて保存; then the file's bytes.

#include "guitestsupport.h"
#include "showntitle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace GuiTest;

class TestTypicalEvent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordAMealAndSave_data();
    void recordAMealAndSave();

private:
    QTemporaryDir m_dir;
    QString m_catalogDir;
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestTypicalEvent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
}

void TestTypicalEvent::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestTypicalEvent::cleanup()
{
    closeAllModals();
    m_settings.reset();
}

void TestTypicalEvent::recordAMealAndSave_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kcal");
    QTest::addColumn<int>("meal"); // 0 朝食, 1 昼食, 2 夕食
    QTest::addColumn<QString>("fileName");

    QTest::newRow("主菜 for 昼食") << QDate(2020, 2, 29) << 1 << QStringLiteral("ハンバーグ") << 450
                                 << 1 << QStringLiteral("昼食の記録");
    QTest::newRow("汁物 for 朝食") << QDate(2024, 12, 31) << 3 << QStringLiteral("みそ汁") << 50 << 0
                                 << QStringLiteral("breakfast");
    QTest::newRow("主食 for 夕食") << QDate(1999, 1, 1) << 0 << QStringLiteral("おかゆ") << 142 << 2
                                 << QStringLiteral("夕食");
}

void TestTypicalEvent::recordAMealAndSave()
{
    QFETCH(QDate, date);
    QFETCH(int, category);
    QFETCH(QString, item);
    QFETCH(int, kcal);
    QFETCH(int, meal);
    QFETCH(QString, fileName);

    static const char *const addButtons[] = {"addBreakfastButton", "addLunchButton",
                                             "addDinnerButton"};
    static const char *const lists[] = {"breakfastList", "lunchList", "dinnerList"};

    MainWindowRig rig(date, m_catalogDir);
    QVERIFY(rig.catalogLoaded);
    QVERIFY(rig.showActive());

    // 入力 from the tool bar: "..." → the picker → category and item → OK,
    // then 追加 under the meal and OK.
    ModalExpectation entry(QStringLiteral("inputDialog"), [&](QWidget *dialog) {
        ModalExpectation picker(QStringLiteral("selectItemDialog"), [&](QWidget *widget) {
            auto *combo = widget->findChild<QComboBox *>(QStringLiteral("categoryCombo"));
            auto *itemList = widget->findChild<QListWidget *>(QStringLiteral("itemList"));
            QVERIFY(combo && itemList);
            combo->setCurrentIndex(category);
            const QList<QListWidgetItem *> found = itemList->findItems(item, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            clickRow(itemList, itemList->row(found.constFirst()));
            widget->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("pickButton"))->click();
        GUITEST_FINISH_MODAL(picker);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("itemEdit"))->text(), item);

        dialog->findChild<QPushButton *>(QLatin1String(addButtons[meal]))->click();
        QCOMPARE(dialog->findChild<QListWidget *>(QLatin1String(lists[meal]))->count(), 1);
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
    auto *toolBar = rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QWidget *inputButton = toolBar->widgetForAction(rig.action("actionInput"));
    QVERIFY(inputButton);
    QTest::mouseClick(inputButton, Qt::LeftButton);
    GUITEST_FINISH_MODAL(entry);

    // The day view shows the meal and counts it.
    const QString shown = item + u'(' + QString::number(kcal) + QStringLiteral("kcal)");
    for (int other = 0; other < 3; ++other)
        QCOMPARE(rig.viewEntries(lists[other]), other == meal ? QStringList{shown} : QStringList());
    QCOMPARE(rig.viewText("totalLabel"),
             QStringLiteral("合計カロリー：%1 kcal").arg(kcal));
    QVERIFY(rig.document.IsModified());

    // 名前を付けて保存 in Qt's own file dialog; the name is typed without its
    // extension.
    const QString typed = m_dir.filePath(fileName);
    const QString saved = typed + QStringLiteral(".pmr");
    QFile::remove(saved);
    ModalExpectation saveAs(QStringLiteral("saveAsDialog"), [&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        // The sandbox's home has no documents folder.
        QCOMPARE(nameEdit->text(), QStringLiteral("食事記録.pmr"));
        QCOMPARE(dialog->directory().absolutePath(), QDir::homePath());
        nameEdit->setFocus();
        nameEdit->selectAll();
        QInputMethodEvent input;
        input.setCommitString(typed);
        QApplication::sendEvent(nameEdit, &input);
        QCOMPARE(nameEdit->text(), typed);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
    });
    rig.action("actionSaveAs")->trigger();
    GUITEST_FINISH_MODAL(saveAs);

    QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));
    QCOMPARE(rig.document.GetPathName(), saved);
    QVERIFY(!rig.document.IsModified());
    QCOMPARE(shownTitle(rig.frame.get()), QFileInfo(saved).fileName() + QStringLiteral(" - Pomari"));
    QCOMPARE(rig.recentFiles.paths().value(0), saved);

    // The file: per table (朝食, 昼食, 夕食) one entry for the day; the meal's
    // list holds the item, the others are the empty lists the entry dialog
    // left for the day.
    const QByteArray key = recordText(date.toString(QStringLiteral("yyyyMMdd")));
    QByteArray expected;
    for (int table = 0; table < 3; ++table) {
        expected += le32(1) + key;
        expected += table == meal ? le32(1) + recordText(item) : le32(0);
    }
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

    // And it reads back as the same log.
    CPomariDoc reread;
    QVERIFY(reread.OnOpenDocument(saved).ok());
    QVERIFY(reread.log() == rig.document.log());
}

QTEST_MAIN(TestTypicalEvent)
#include "test_typicalevent.moc"
