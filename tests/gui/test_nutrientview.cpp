// Nutrients where the user sees them, through the real window: the salt
// pane beside the target pane, 設定's salt target and energy-share ranges,
// the overview's three charts and its table, and the CSV export's check box.
// The catalog's lines give the values; some are unknown.

#include "../filefixture.h"
#include "guitestsupport.h"

#include "../docfixture.h"
#include "dailytarget.h"
#include "overviewwindow.h"
#include "pomariapp.h"
#include "quickadddialog.h"
#include "selectitemdialog.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLineSeries>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

using namespace GuiTest;

namespace {

// The same day twice, as the date the window is opened on and as the yyyyMMdd key the log is
// filled by. Change them together, and with them the index 14 that the chart and table checks use
// for the 15th.
const QDate kShownDay(2026, 12, 15);
const QString kShownKey = QStringLiteral("20261215");

// One list for a category; a line reads name, kcal, protein, fat, carbohydrate and salt, parted by
// colons. A figure that is missing, empty or "-" is unknown, which is not the same as 0: ごはん has a
// known 0 g of salt, パン gives nothing beyond its kcal, and 漬物 leaves fat and carbohydrate open.
// The sums in the tests are worked out from these figures, so a change here changes the expected
// texts too.
const CatalogLines &nutrientCatalog()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CatalogLines lines = {
        QStringList{QStringLiteral("ごはん:234:3.8:0.5:55.7:0"), QStringLiteral("パン:158")},
        QStringList{QStringLiteral("焼き魚:130:22.4:4.1:0.1:1.4")},
        QStringList{QStringLiteral("漬物:10:0.3:-::1.2")},
        QStringList{QStringLiteral("みそ汁:30:2.2:0.7:3.0:1.5")},
    };
    return lines;
}

// The shown day: salt 4.1 g and more, as パン and ケーキ do not say.
void recordShownDay(CPomariDoc &document)
{
    // Known salt of the day: 0 + 1.5 + 1.2 here and 1.4 from 焼き魚 at dinner, 4.1 g in all. 漬物 gives
    // salt but no fat or carbohydrate, so those two have three unknown foods where salt and
    // protein have two.
    setMeal(document, kShownKey, Meal::Breakfast,
            {QStringLiteral("ごはん"), QStringLiteral("みそ汁"), QStringLiteral("漬物")});
    // ケーキ is in no catalog line, so it counts as unknown and adds no kcal; パン adds its 158 kcal
    // and is unknown for the nutrients alone.
    setMeal(document, kShownKey, Meal::Dinner,
            {QStringLiteral("焼き魚"), QStringLiteral("パン"), QStringLiteral("ケーキ")});
}

QLabel *saltPane(const MainWindowRig &rig)
{
    return rig.frame->findChild<QLabel *>(QStringLiteral("saltIndicator"));
}

// Looks through the chart's current series at each call, so callers ask again after a change of
// mode or log instead of keeping an old pointer. Null means that no series has the name or that
// the one found is not of the type asked for.
template <typename Series>
Series *seriesNamed(QChart *chart, const char *objectName)
{
    for (QAbstractSeries *series : chart->series()) {
        if (series->objectName() == QLatin1String(objectName))
            return qobject_cast<Series *>(series);
    }
    return nullptr;
}

// Copies the values in index order. In a chart with one bar a day of the month, index 0 is the 1st
// and index 14 the 15th.
QList<qreal> valuesOf(const QBarSet *set)
{
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a test starts with
// fresh settings, a fresh window and an empty log. The folder and its catalog are made once and
// shared by the whole run.
class TestNutrientView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saltPaneFollowsTheShownDay();
    void settingsStoreSaltTargetAndRanges();
    void overviewChartsAndTableShowNutrients();
    void pickerAndQuickAddToolTipsShowSalt();
    void csvExportAddsNutrientColumnsWhenChecked_data();
    void csvExportAddsNutrientColumnsWhenChecked();

private:
    OverviewWindow *openOverview();

    // Declared first and so destroyed last, after the window that was given a catalog inside it.
    QTemporaryDir m_dir;
    QString m_catalogDir;
    // Declared before the rig for the same reason: should cleanup not run, the window still goes
    // before the settings sandbox.
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestNutrientView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir, nutrientCatalog()));
}

void TestNutrientView::init()
{
    // The sandbox has to stand before the main window is built, so that a window does not start
    // without it; cleanup takes them down the other way round.
    m_settings = std::make_unique<SettingsSandbox>();
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->showActive());
}

void TestNutrientView::cleanup()
{
    // Does nothing when the test has already dropped its rig, as the settings test does.
    m_rig.reset();
    m_settings.reset();
}

// QVERIFY returns without a value, so it cannot be used in a function that returns a pointer. A
// window that is missing or does not get exposed is reported as null instead, and the callers
// check for that.
OverviewWindow *TestNutrientView::openOverview()
{
    m_rig->action("actionOverview")->trigger();
    OverviewWindow *window = m_rig->frame->overviewWindow();
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

void TestNutrientView::saltPaneFollowsTheShownDay()
{
    MainWindowRig &rig = *m_rig;
    QLabel *pane = saltPane(rig);
    QVERIFY(pane);
    // A day without entries has a known sum of 0, so the text has neither 以上 nor a count of
    // unknown foods.
    QCOMPARE(pane->text(), QStringLiteral("塩分 0.0 g"));
    // Beside the target pane, left of CAP.
    QVERIFY(rig.frame->findChild<QLabel *>(QStringLiteral("targetIndicator"))->geometry().right()
            < pane->geometry().left());
    QVERIFY(pane->geometry().right()
            < rig.frame->findChild<QLabel *>(QStringLiteral("capIndicator"))->geometry().left());

    DayEntries day;
    day[Meal::Breakfast] = {QStringLiteral("ごはん"), QStringLiteral("みそ汁"), QStringLiteral("漬物")};
    day[Meal::Dinner] = {QStringLiteral("焼き魚"), QStringLiteral("パン"), QStringLiteral("ケーキ")};
    // The second argument is the day before the change, here without any meal, and the third the
    // day after it. Going through the history makes this a step that the undo at the end can take
    // back.
    rig.history.changeDay(kShownDay, {}, day, QStringLiteral("食事入力"));
    // The pane's sum is a lower bound as soon as one food's salt is unknown: 4.1 g, with パン and
    // ケーキ as the 2 品.
    QCOMPARE(pane->text(), QStringLiteral("塩分 4.1 g 以上（2 品は不明）"));
    // P 28.7 g, F 5.3 g, C 58.8 g: 114.8, 47.7 and 235.2 kcal.
    QCOMPARE(pane->toolTip(),
             QStringLiteral("たんぱく質 28.7 g 以上（2 品は不明）　エネルギーの 29 %　目標 13〜20 %　高め\n"
                            "脂質 5.3 g 以上（3 品は不明）　エネルギーの 12 %　目標 20〜30 %　低め\n"
                            "炭水化物 58.8 g 以上（3 品は不明）　エネルギーの 59 %　目標 50〜65 %　範囲内\n"
                            "食塩相当量 4.1 g 以上（2 品は不明）　目標 7.5 g 未満"));
    // The day view's own texts stay as they are.
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：562 kcal"));

    // Other goals show at once.
    NutrientGoals goals;
    // In tenths of a gram: 65 is 6.5 g.
    goals.saltTenths = 65;
    // The first share is protein's. Its 29 % was above 13〜20 and now lies within 25〜35, so the
    // word after it changes from 高め to 範囲内 though the day stays the same.
    goals.shares[0] = {25, 35};
    rig.dailyTarget.setNutrientGoals(goals);
    QVERIFY(pane->toolTip().startsWith(
        QStringLiteral("たんぱく質 28.7 g 以上（2 品は不明）　エネルギーの 29 %　目標 25〜35 %　範囲内\n")));
    QVERIFY(pane->toolTip().endsWith(QStringLiteral("目標 6.5 g 未満")));

    // All known: no lower bound.
    rig.history.changeDay(kShownDay, day, {{QStringList{QStringLiteral("みそ汁")}, std::nullopt, std::nullopt}},
                          QStringLiteral("食事入力"));
    // みそ汁 is the only food left, and its 1.5 g is known.
    QCOMPARE(pane->text(), QStringLiteral("塩分 1.5 g"));
    rig.action("actionNextDay")->trigger();
    QCOMPARE(pane->text(), QStringLiteral("塩分 0.0 g"));
    rig.action("actionPrevDay")->trigger();
    // Takes back the change to みそ汁 alone, so the six foods and their two unknowns return.
    rig.history.stack().undo();
    QCOMPARE(pane->text(), QStringLiteral("塩分 4.1 g 以上（2 品は不明）"));
}

void TestNutrientView::settingsStoreSaltTargetAndRanges()
{
    // The application object below builds a main window of its own, so the rig's goes first. The
    // settings sandbox stays, and both application objects work on the same store.
    m_rig.reset();
    const QStringList arguments = {QStringLiteral("pomari"), QStringLiteral("--catalog"), m_catalogDir};
    {
        // In a block of its own, so that the first application is gone before the second one reads
        // the settings.
        CPomariApp app(arguments);
        // False is the expected result here: the main frame is there and is used right after it.
        QVERIFY(!app.InitInstance());
        QCOMPARE(app.dailyTarget().nutrientGoals(), NutrientGoals());
        // Set up before the action is triggered, as the callback has to be waiting when the dialog
        // appears. GUITEST_FINISH_MODAL then ends the expectation.
        ModalExpectation expectation(QStringLiteral("settingsDialog"), [](QWidget *dialog) {
            auto *salt = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("saltTargetSpin"));
            QVERIFY(salt);
            QCOMPARE(salt->value(), 7.5);
            QCOMPARE(salt->minimum(), 3.0);
            QCOMPARE(salt->maximum(), 15.0);
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("saltTargetNote"))
                        ->text()
                        .contains(QStringLiteral("女性の目標量は 6.5 g 未満")));
            salt->setFocus();
            // Selects the old value, so the typed digits replace it instead of being added to it.
            QTest::keyClick(salt, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(salt, QStringLiteral("6.5"));

            auto *proteinLow = dialog->findChild<QSpinBox *>(QStringLiteral("proteinLowSpin"));
            auto *proteinHigh = dialog->findChild<QSpinBox *>(QStringLiteral("proteinHighSpin"));
            auto *fatHigh = dialog->findChild<QSpinBox *>(QStringLiteral("fatHighSpin"));
            QVERIFY(proteinLow && proteinHigh && fatHigh);
            QCOMPARE(proteinLow->value(), 13);
            QCOMPARE(proteinHigh->value(), 20);
            // A range's low end cannot pass its high end, nor the high end
            // fall below the low end.
            QCOMPARE(proteinLow->maximum(), 20);
            proteinLow->setFocus();
            QTest::keyClick(proteinLow, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(proteinLow, QStringLiteral("15"));
            // The limits follow while typing, before the dialog is accepted: with 15 as the low
            // end, the high end can go no lower than 15.
            QCOMPARE(proteinHigh->minimum(), 15);
            fatHigh->setFocus();
            QTest::keyClick(fatHigh, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(fatHigh, QStringLiteral("25"));
            // Return in the last field accepts the dialog, which stores the values typed into the
            // other fields as well.
            QTest::keyClick(fatHigh, Qt::Key_Return);
        });
        app.mainFrame()->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
        GUITEST_FINISH_MODAL(expectation);
        QCOMPARE(app.dailyTarget().nutrientGoals().saltTenths, 65);
        app.ExitInstance(0);
    }
    // Kept in the settings store beside the calorie target.
    CPomariApp again(arguments);
    QVERIFY(!again.InitInstance());
    NutrientGoals expected;
    expected.saltTenths = 65;
    // In the order protein, fat, carbohydrate. The dialog changed protein's low end and fat's high
    // end; the other four ends are still the defaults.
    expected.shares = {{{15, 20}, {20, 25}, {50, 65}}};
    QCOMPARE(again.dailyTarget().nutrientGoals(), expected);
    QCOMPARE(again.dailyTarget().kcal(), DailyTarget::kDefault);
}

void TestNutrientView::overviewChartsAndTableShowNutrients()
{
    MainWindowRig &rig = *m_rig;
    recordShownDay(rig.document);
    // Salt of the 1st: 1.5 twice and 1.2 make 4.2 g. A food listed twice counts twice.
    setMeal(rig.document, QStringLiteral("20261201"), Meal::Lunch,
            {QStringLiteral("みそ汁"), QStringLiteral("みそ汁"), QStringLiteral("漬物")});
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    auto *modes = window->findChild<QComboBox *>(QStringLiteral("chartModeCombo"));
    QVERIFY(modes);
    QCOMPARE(modes->count(), 3);
    QCOMPARE(modes->itemText(0), QStringLiteral("カロリー"));
    QCOMPARE(modes->itemText(1), QStringLiteral("塩分"));
    QCOMPARE(modes->itemText(2), QStringLiteral("PFC バランス"));
    auto *view = window->findChild<QChartView *>(QStringLiteral("overviewChartView"));

    // カロリー: the meals' bars as before.
    QVERIFY(seriesNamed<QAbstractBarSeries>(view->chart(), "mealBars"));
    QVERIFY(!seriesNamed<QAbstractBarSeries>(view->chart(), "saltBars"));

    // 塩分: a bar a day of December, the target line at 7.5 g.
    modes->setCurrentIndex(1);
    QCOMPARE(window->chartMode(), ChartMode::Salt);
    auto *salt = seriesNamed<QAbstractBarSeries>(view->chart(), "saltBars");
    QVERIFY(salt);
    QVERIFY(!seriesNamed<QAbstractBarSeries>(view->chart(), "mealBars"));
    // The salt chart has a single bar set, as salt is not split by meal.
    const QList<qreal> grams = valuesOf(salt->barSets().first());
    QCOMPARE(grams.size(), 31);
    QCOMPARE(grams[0], 4.2);
    QCOMPARE(grams[14], 4.1);
    // A day without entries keeps its place with a bar of 0, so the index stays the day of the
    // month less one.
    QCOMPARE(grams[1], 0.0);
    auto *target = seriesNamed<QLineSeries>(view->chart(), "saltTargetLine");
    QVERIFY(target);
    QCOMPARE(target->at(0).y(), 7.5);
    QCOMPARE(target->name(), QStringLiteral("目標 7.5 g 未満"));

    // PFC バランス: each day's shares stacked, the bands of the ranges.
    modes->setCurrentIndex(2);
    auto *shares = seriesNamed<QAbstractBarSeries>(view->chart(), "shareBars");
    QVERIFY(shares);
    QCOMPARE(shares->count(), 3);
    // The 15th: 114.8, 47.7 and 235.2 kcal of 397.7.
    QCOMPARE(qRound(shares->barSets()[0]->at(14) * 10), 289);
    QCOMPARE(qRound(shares->barSets()[1]->at(14) * 10), 120);
    QCOMPARE(qRound(shares->barSets()[2]->at(14) * 10), 591);
    // Without entries there is no energy to divide by; the share is then 0.
    QCOMPARE(shares->barSets()[0]->at(1), 0.0);
    auto *protein = seriesNamed<QAreaSeries>(view->chart(), "proteinBand");
    auto *carbohydrate = seriesNamed<QAreaSeries>(view->chart(), "carbohydrateBand");
    QVERIFY(protein && carbohydrate);
    QCOMPARE(protein->lowerSeries()->at(0).y(), 13.0);
    QCOMPARE(protein->upperSeries()->at(0).y(), 20.0);
    // C from the top: 50–65 % of the bar is its top 35–50 %.
    QCOMPARE(carbohydrate->lowerSeries()->at(0).y(), 35.0);
    QCOMPARE(carbohydrate->upperSeries()->at(0).y(), 50.0);
    // The chart chosen stays through a refresh.
    setMeal(rig.document, QStringLiteral("20261202"), Meal::Lunch, {QStringLiteral("みそ汁")});
    QVERIFY(seriesNamed<QAbstractBarSeries>(view->chart(), "shareBars"));

    // The table: 塩分, P, F, C before the marks.
    const QAbstractItemModel *table = window->findChild<QTableView *>(QStringLiteral("overviewTable"))->model();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers.append(table->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{QStringLiteral("日付"), QStringLiteral("朝食"), QStringLiteral("昼食"),
                                   QStringLiteral("夕食"), QStringLiteral("合計"),
                                   QStringLiteral("目標との差"), QStringLiteral("塩分 (g)"),
                                   QStringLiteral("P (g)"), QStringLiteral("F (g)"),
                                   QStringLiteral("C (g)"), QStringLiteral("一汁三菜")}));
    QStringList fifteenth;
    // Columns 6 to 9 are the four nutrients. Row 14 is the 15th, as the month's table has a row
    // for each day from the 1st.
    for (int column = 6; column <= 9; ++column)
        fifteenth.append(table->index(14, column).data().toString());
    QCOMPARE(fifteenth, (QStringList{QStringLiteral("4.1"), QStringLiteral("28.7"),
                                     QStringLiteral("5.3"), QStringLiteral("58.8")}));
    // The summary under it: the days at or above the target, the shares.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("saltSummaryLabel"))->text(),
             QStringLiteral("塩分 (食塩相当量): 1日平均 3.3 g（目標 7.5 g 未満）　目標以上の日 0 日 (記録 3 日)"
                            "　塩分の分からない食品 2 品"));
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("balanceSummaryLabel"))
                ->text()
                .startsWith(QStringLiteral("PFC バランス (エネルギー比):　P ")));
}

void TestNutrientView::pickerAndQuickAddToolTipsShowSalt()
{
    // Salt next to kcal where the line gives it; as before where it does not.
    const QStringList expected{QStringLiteral("ごはん 234 kcal　塩分 0 g"), QStringLiteral("パン 158 kcal")};
    CSelectItemDialog picker(m_rig->catalog);
    int result = -1;
    // The callback runs while the dialog's exec is blocking, so it has to close the dialog itself;
    // cancelling leads to the Rejected checked below.
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        auto *items = dialog->findChild<QListWidget *>(QStringLiteral("itemList"));
        QVERIFY(items);
        // The picker opens on the catalog's first list, which has two foods.
        QCOMPARE(items->count(), 2);
        QCOMPARE((QStringList{items->item(0)->toolTip(), items->item(1)->toolTip()}), expected);
        dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));

    const FoodSearch search(m_rig->catalog);
    QuickAddDialog quickAdd(search, m_rig->document.log(), kShownDay, Meal::Breakfast,
                            QStringLiteral("クイック入力"));
    quickAdd.show();
    auto *query = quickAdd.findChild<QLineEdit *>();
    // Typed through the input method, as keystrokes cannot spell kana.
    query->insert(QStringLiteral("みそ"));
    auto *results = quickAdd.findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
    QCOMPARE(results->topLevelItemCount(), 1);
    QCOMPARE(results->topLevelItem(0)->toolTip(0), QStringLiteral("みそ汁 30 kcal　塩分 1.5 g"));
    query->clear();
    query->insert(QStringLiteral("パン"));
    // Another column than in the check above: the tool tip belongs to the whole row and not to the
    // name alone.
    QCOMPARE(results->topLevelItem(0)->toolTip(2), QStringLiteral("パン 158 kcal"));
}

// The unchecked row guards the plain five-column format; the checked one appends four columns and
// leaves the first five alone. ごはん's last figure is a 0 and not blank, as its salt is known.
void TestNutrientView::csvExportAddsNutrientColumnsWhenChecked_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("firstRow");
    QTest::newRow("unchecked: as before") << false << QStringLiteral("日付,食事,品名,カテゴリ,kcal").toUtf8()
                                          << QStringLiteral("2026-12-15,朝食,ごはん,主食,234").toUtf8();
    QTest::newRow("checked")
        << true
        << QStringLiteral("日付,食事,品名,カテゴリ,kcal,たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g)").toUtf8()
        << QStringLiteral("2026-12-15,朝食,ごはん,主食,234,3.8,0.5,55.7,0").toUtf8();
}

void TestNutrientView::csvExportAddsNutrientColumnsWhenChecked()
{
    QFETCH(bool, checked);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, firstRow);
    MainWindowRig &rig = *m_rig;
    recordShownDay(rig.document);
    // The folder outlives the data rows, so each row gets a file name of its own and cannot read
    // the other's export.
    const QString target = m_dir.filePath(QStringLiteral("out-%1.csv").arg(checked));
    // Declared outside the callback, because the save dialog appears after that callback has
    // returned.
    std::unique_ptr<ModalExpectation> save;
    ModalExpectation range(QStringLiteral("rangeDialog"), [&](QWidget *dialog) {
        auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("nutrientsCheck"));
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        if (checked)
            QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), checked);
        // Must be ready before the Return below, which closes this dialog and leads to the save
        // dialog.
        save = std::make_unique<ModalExpectation>(QStringLiteral("saveAsDialog"), [&](QWidget *fileDialog) {
            auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    rig.action("actionExportCsv")->trigger();
    GUITEST_FINISH_MODAL(range);
    // Still null if the callback failed before reaching the save dialog's part, and the next line
    // dereferences it.
    QVERIFY(save);
    GUITEST_FINISH_MODAL(*save);
    const QList<QByteArray> lines = readBytes(target).split('\n');
    QVERIFY(lines.size() > 2);
    // Splitting at the line feed leaves the carriage return of each CRLF on its line. The UTF-8
    // byte order mark stands once, before the header.
    QCOMPARE(lines[0], "\xEF\xBB\xBF" + header + '\r');
    QCOMPARE(lines[1], firstRow + '\r');
}

QTEST_MAIN(TestNutrientView)
#include "test_nutrientview.moc"
