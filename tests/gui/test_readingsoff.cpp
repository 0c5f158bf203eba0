// Quick add when MeCab's dictionary cannot be opened: the search goes by the
// names as written, and the status bar says so once. A process of its own,
// as the program opens the dictionary once.

#include "guitestsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeWidget>

using namespace GuiTest;

// Runs quick add against an empty MeCab dictionary folder and checks both the search results and
// the status bar message. Qt Test calls initTestCase first, so the environment variable is in
// place before the test builds its main window. The test then opens the dialog twice in the same
// window, expecting the message only the first time.
class TestReadingsOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchByNamesAndSayItOnce();

private:
    // A member rather than a local, because QTemporaryDir deletes its folder on destruction and
    // the variable must stay valid throughout the run.
    QTemporaryDir m_emptyDictionary;
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestReadingsOff::initTestCase()
{
    QVERIFY(m_emptyDictionary.isValid());
    qputenv("POMARI_MECAB_DICDIR", QFile::encodeName(m_emptyDictionary.path()));
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestReadingsOff::searchByNamesAndSayItOnce()
{
    MainWindowRig rig(QDate(2026, 12, 15), QStringLiteral(POMARI_SOURCE_CATALOG_DIR));
    QVERIFY(rig.catalogLoaded);
    QStatusBar *bar = rig.frame->statusBar();
    const QString readingsOff = QStringLiteral("読みの辞書がないため、読みとローマ字では検索できません");

    for (int opening = 0; opening < 2; ++opening) {
        QVERIFY(rig.showActive());
        // Drops any message left from the first opening, so that an empty bar in the second round
        // proves it was not shown again.
        bar->clearMessage();
        ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
            auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
            auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
            QVERIFY(query && results);
            QCOMPARE(bar->currentMessage(), opening == 0 ? readingsOff : QString());
            query->setText(QStringLiteral("ご飯"));
            // ご飯 and ごはん share a reading but no spelling, so without readings the item must not be
            // listed.
            QVERIFY(results->findItems(QStringLiteral("ごはん（茶碗1杯）"), Qt::MatchExactly).isEmpty());
            // These characters begin the item's written name, so plain name matching finds it.
            query->setText(QStringLiteral("ごはん（茶"));
            QVERIFY(results->currentItem());
            QCOMPARE(results->currentItem()->text(0), QStringLiteral("ごはん（茶碗1杯）"));
            QTest::keyClick(query, Qt::Key_Escape);
            QTRY_VERIFY(!dialog->isVisible());
        });
        QTest::keyClick(rig.frame.get(), Qt::Key_K, Qt::ControlModifier);
        GUITEST_FINISH_MODAL(quickAdd);
    }
}

QTEST_MAIN(TestReadingsOff)
#include "test_readingsoff.moc"
