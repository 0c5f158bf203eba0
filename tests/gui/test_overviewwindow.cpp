// The overview window (集計) through the real main window: its command and
// button, the chart's series and the table's rows for a small log, the
// range selector, double-clicks that move the main window, following the
// log and the target, its remembered place, and its print and PDF.

#include "askedquestions.h"
#include "guitestsupport.h"

#include "dailytarget.h"
#include "../filefixture.h"
#include "overviewprint.h"
#include "overviewsheet.h"
#include "overviewwindow.h"
#include "systemfixtures.h"

#include "overviewchart.h"
#include "windowplacement.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <QValueAxis>

using namespace GuiTest;

namespace {

// A Wednesday. Its month, 1 to 31 December, is what the window opens on, and its week, Sunday 13
// to Saturday 19, is what the week button chooses.
const QDate kShownDay(2026, 12, 16);

// The week of 2026-12-13: Monday 14th has a ○ lunch and a ◎ dinner,
// Wednesday 16th a breakfast with a food the catalog does not know; October
// has one dinner, for the monthly form.
MealLog fixtureLog()
{
    // Day sums with the test catalog: the 14th has 302, 328 and 492 kcal, the 16th 158 for パン
    // alone, and 5 October 450. The expected figures below are built from these five numbers.
    MealLog log;
    log.m_breakfast.ReplaceMealList(QStringLiteral("20261214"),
                                    {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
    log.m_lunch.ReplaceMealList(QStringLiteral("20261214"),
                                {QStringLiteral("パン"), QStringLiteral("焼き魚"), QStringLiteral("サラダ")});
    log.m_dinner.ReplaceMealList(QStringLiteral("20261214"),
                                 {QStringLiteral("ごはん"), QStringLiteral("焼き魚"),
                                  QStringLiteral("おひたし"), QStringLiteral("サラダ"),
                                  QStringLiteral("みそ汁")});
    log.m_breakfast.ReplaceMealList(QStringLiteral("20261216"),
                                    {QStringLiteral("納豆"), QStringLiteral("パン")});
    log.m_dinner.ReplaceMealList(QStringLiteral("20261005"), {QStringLiteral("ハンバーグ")});
    return log;
}

// A cell without text gives an empty string, so the list has one entry for each column and
// positions stay fixed: 0 is the date, 3 dinner, 4 the total, 5 the difference from the target.
QStringList rowTexts(const QTableView *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts.append(table->model()->index(row, column).data().toString());
    return texts;
}

// Searches the chart afresh at each call, as a change to the log or the range may leave the chart
// with other series. Null when there is no such series.
QAbstractBarSeries *mealBars(const QChartView *view)
{
    return view->chart()->findChild<QAbstractBarSeries *>(QStringLiteral("mealBars"));
}

// meal is the position in the stack: 0 breakfast, 1 lunch, 2 dinner. The bar series has to exist,
// since it is used without a check.
QList<double> barValues(const QChartView *view, int meal)
{
    QList<double> values;
    const QBarSet *set = mealBars(view)->barSets().at(meal);
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

// Gives the height of a horizontal line. A line that is missing, has other than two points or is
// not level gives -1, which no expected kcal value equals, so the caller's comparison fails with a
// readable number.
double lineLevel(const QChartView *view, const char *name)
{
    const auto *line = view->chart()->findChild<QLineSeries *>(QLatin1String(name));
    if (!line || line->count() != 2 || line->at(0).y() != line->at(1).y())
        return -1;
    return line->at(0).y();
}

// A copy of what was drawn, which stays valid when the chart's items are replaced.
struct DrawnText
{
    QString text;
    QRectF rect; // in the scene
};

// The texts the chart draws under its plot area: the bars' labels, then
// the date axis's title.
std::pair<QList<DrawnText>, std::optional<DrawnText>> drawnDateAxis(const QChart *chart,
                                                                  const OverviewSheet &sheet)
{
    QStringList labels;
    for (const OverviewBar &bar : sheet.bars)
        labels.append(bar.label);
    // The plot area is in the chart's own coordinates and the text items are compared in the
    // scene's, so it is mapped first.
    const double plotBottom = chart->mapToScene(chart->plotArea()).boundingRect().bottom();
    QList<DrawnText> drawn;
    std::optional<DrawnText> title;
    // The scene is searched because the chart gives no access to its axis labels. Items come in
    // stacking order and not from left to right, so callers must not take neighbours in the list
    // for neighbours on the axis.
    for (const QGraphicsItem *item : chart->scene()->items()) {
        const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item);
        // The centre decides, so a label whose box reaches slightly into the plot area still
        // counts. Labels the axis has hidden are left out, and so are the texts above, such as
        // those of the vertical axis.
        if (!text || !text->isVisible() || text->sceneBoundingRect().center().y() < plotBottom)
            continue;
        const DrawnText shown{text->toPlainText(), text->sceneBoundingRect()};
        // The title is told from the labels by its text. Any other text in that region is ignored,
        // and the title stays empty if it was not drawn.
        if (shown.text == QStringLiteral("日付"))
            title = shown;
        else if (labels.contains(shown.text))
            drawn.append(shown);
    }
    return {drawn, title};
}

// Types path into the PDF save dialog and accepts it.
void answerPdfDialog(QWidget *widget, const QString &path)
{
    // A failed check here returns from this helper alone; the test is marked as failed but its
    // caller goes on.
    auto *dialog = qobject_cast<QFileDialog *>(widget);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("PDF に書き出す"));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("pdf"));
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    // The dialog has to propose a name with the suffix before anything is typed.
    QVERIFY2(nameEdit->text().endsWith(QStringLiteral(".pdf")), qPrintable(nameEdit->text()));
    nameEdit->setFocus();
    // The commit below replaces the selection; without it the path would be put into the proposed
    // name.
    nameEdit->selectAll();
    QInputMethodEvent input;
    // The whole path arrives in one input event, so its characters need not exist as keys.
    input.setCommitString(path);
    QApplication::sendEvent(nameEdit, &input);
    QTest::keyClick(nameEdit, Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
}

// The text pdftotext reads from the PDF, with its options; pages end in a
// form feed.
QString pdfText(const QByteArray &pdf, const QStringList &options)
{
    // An empty result stands for several things: the tool is not installed, the file could not be
    // written, or the tool failed or took longer than 30 seconds. Callers skip the check when they
    // get it.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    // Declared before the process, so a process still running after the time limit is ended before
    // its folder is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing writes out what is still buffered; the other process would otherwise read a file
    // that is cut short.
    file.close();
    QProcess extract;
    // The caller's options go before the file name, and the final "-" sends the text to standard
    // output.
    extract.start(pdftotext, options + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                   QStringLiteral("-")});
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0)
        return {};
    return QString::fromUtf8(extract.readAllStandardOutput());
}

// A log of the day with those foods for dinner, none of them in the catalog.
OverviewSheet unknownFoodsSheet(const DateRange &range, const QStringList &dinner)
{
    // The dinner is put on the first day of the range, so the sheet has one recorded day if there
    // are foods. The empty catalog makes them unknown, and 2000 is the target in kcal.
    MealLog log;
    log.m_dinner.ReplaceMealList(range.first.toString(QStringLiteral("yyyyMMdd")), dinner);
    return overviewSheet(aggregate(log, FoodCatalog(), range), 2000);
}

} // namespace

// The catalog and the log file are written once; init opens that file in a new window for each
// test and data row. The helpers table, chartView, choose and choosePeriod look the overview
// window up through the rig and use it without a check, so openOverview has to come before them.
class TestOverviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandAndButtonOpenIt();
    void opensBesideTheMainWindowOnTheScreen();
    void savedPlaceOffTheScreenIsMovedOntoIt();
    void chartGrowsWithTheWindow();
    void dateLabelsStandApart_data();
    void dateLabelsStandApart();
    void chartHoldsTheLog_data();
    void chartHoldsTheLog();
    void tableRowsMarksAndNotes();
    void manyUnknownFoodsLeaveTheTableItsRoom();
    void rangeSelector_data();
    void rangeSelector();
    void doubleClickMovesTheMainWindow_data();
    void doubleClickMovesTheMainWindow();
    void monthOpensAtTheDayShown();
    void keysCloseTheWindowAndSkipTheChart_data();
    void keysCloseTheWindowAndSkipTheChart();
    void followsTheLogAndTheTarget();
    void remembersItsPlace();
    void printPreviewShowsThePages();
    void pdfHoldsTheTitleAndTotals_data();
    void pdfHoldsTheTitleAndTotals();
    void printedHeaderFitsItsCells_data();
    void printedHeaderFitsItsCells();
    void linesBreakOnlyBetweenPieces_data();
    void linesBreakOnlyBetweenPieces();
    void pdfPagesAreNumbered_data();
    void pdfPagesAreNumbered();
    void pdfOnAFullDiskKeepsTheOldFile_data();
    void pdfOnAFullDiskKeepsTheOldFile();

private:
    OverviewWindow *openOverview();
    QTableView *table() const;
    QChartView *chartView() const;
    void choose(const char *button);
    void choosePeriod(QDate first, QDate last);

    // Declared first and so destroyed last, after the windows that work with files inside it.
    QTemporaryDir m_dir;
    QString m_catalogDir;
    QString m_file;
    // Outlives the rig: a test may replace the rig and still find the settings that the earlier
    // window stored.
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestOverviewWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    m_file = m_dir.filePath(QStringLiteral("log.pmr"));
    // Tests change the log in memory and do not save to this file, so the next test reads the same
    // entries again.
    QVERIFY(writeLog(m_file, fixtureLog()));
}

void TestOverviewWindow::init()
{
    // The sandbox comes before the window, which could otherwise start with the place an earlier
    // test left behind.
    m_settings = std::make_unique<SettingsSandbox>();
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    // Opened before the window is shown, so the log is already there when a test first looks at
    // it. Rigs that a test builds later skip this step and have an empty log.
    QVERIFY(m_rig->commands.openPath(m_file));
    QVERIFY(m_rig->showActive());
}

void TestOverviewWindow::cleanup()
{
    dropScript();
    // The window goes before the sandbox, so what it stores while closing still ends up there.
    m_rig.reset();
    m_settings.reset();
}

// Can be called again to bring back a hidden window. Null stands for a window that was not made or
// did not get exposed in time; QVERIFY cannot be used in a function that returns a value, so the
// callers check.
OverviewWindow *TestOverviewWindow::openOverview()
{
    m_rig->action("actionOverview")->trigger();
    OverviewWindow *window = m_rig->frame->overviewWindow();
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

QTableView *TestOverviewWindow::table() const
{
    return m_rig->frame->overviewWindow()->findChild<QTableView *>(QStringLiteral("overviewTable"));
}

QChartView *TestOverviewWindow::chartView() const
{
    return m_rig->frame->overviewWindow()->findChild<QChartView *>(QStringLiteral("overviewChartView"));
}

// Clicks with the mouse as a user would, so the button has to be visible and enabled for the range
// to change. A failed check returns from here alone, not from the test.
void TestOverviewWindow::choose(const char *button)
{
    auto *radio = m_rig->frame->overviewWindow()->findChild<QRadioButton *>(QLatin1String(button));
    QVERIFY(radio);
    QTest::mouseClick(radio, Qt::LeftButton);
}

void TestOverviewWindow::commandAndButtonOpenIt()
{
    MainWindowRig &rig = *m_rig;
    QAction *command = rig.action("actionOverview");
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("集計(&S)...\tCtrl+M"));
    const auto *menu = rig.frame->findChild<QMenu *>(QStringLiteral("operationMenu"));
    // After quick add; only the food editor follows it.
    const QList<QAction *> items = menu->actions();
    // value() gives null past the end of the list, so a menu without an entry after quick add
    // fails the comparison instead of stopping the program.
    QCOMPARE(items.value(items.indexOf(rig.action("actionQuickAdd")) + 1), command);
    QCOMPARE(items.constLast(), rig.action("actionFoodEditor"));
    auto *toolBar = rig.frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QCOMPARE(toolBar->actions().constLast(), command);
    // The icon is read from the button, not from the action, as the button is what shows it.
    QVERIFY(!toolBar->widgetForAction(command)->property("icon").value<QIcon>().isNull());

    // Ctrl+M opens it over the main window, without blocking it.
    QTest::keyClick(rig.frame.get(), Qt::Key_M, Qt::ControlModifier);
    OverviewWindow *window = rig.frame->overviewWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // It has a parent but must still be a window of its own, and not a pane inside the main one.
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(window->windowTitle(), QStringLiteral("集計"));
    QCOMPARE(window->kind(), RangeKind::Month);
    // The month of the day shown, from its first to its last day, both included.
    QCOMPARE(window->range(), (DateRange{QDate(2026, 12, 1), QDate(2026, 12, 31)}));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
             QStringLiteral("2026年12月"));
    // Resizable: no fixed size.
    QVERIFY(window->minimumSize() != window->maximumSize());

    // The button raises the same window again.
    window->hide();
    // The pointer is compared as well: the button has to show the existing window again, not make
    // a second one.
    QTest::mouseClick(toolBar->widgetForAction(command), Qt::LeftButton);
    QCOMPARE(rig.frame->overviewWindow(), window);
    QVERIFY(window->isVisible());
}

// The expected lists have one value for each bar, so a day or month without entries needs its 0.
// The average line counts recorded days only: 1280 / 2 = 640 for the week.
void TestOverviewWindow::chartHoldsTheLog_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("breakfast");
    QTest::addColumn<QList<double>>("lunch");
    QTest::addColumn<QList<double>>("dinner");
    QTest::addColumn<double>("average");

    // 14th: 302 / 328 / 492 (1122); 16th: 158 (納豆 counts nothing).
    QTest::newRow("week: one bar a day")
        << QStringLiteral("2026-12-13") << QStringLiteral("2026-12-19")
        << QStringList{QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
                       QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"),
                       QStringLiteral("19")}
        << QList<double>{0, 302, 0, 158, 0, 0, 0} << QList<double>{0, 328, 0, 0, 0, 0, 0}
        << QList<double>{0, 492, 0, 0, 0, 0, 0} << (1122.0 + 158.0) / 2;
    // 92 days: one bar per month, each the average of its recorded days.
    QTest::newRow("three months: one bar a month")
        << QStringLiteral("2026-10-01") << QStringLiteral("2026-12-31")
        << QStringList{QStringLiteral("2026/10"), QStringLiteral("2026/11"), QStringLiteral("2026/12")}
        << QList<double>{0, 0, (302 + 158) / 2.0} << QList<double>{0, 0, 328 / 2.0}
        << QList<double>{450, 0, 492 / 2.0} << (450.0 + 1122.0 + 158.0) / 3;
}

void TestOverviewWindow::chartHoldsTheLog()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, breakfast);
    QFETCH(QList<double>, lunch);
    QFETCH(QList<double>, dinner);
    QFETCH(double, average);

    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // Typed into the two date fields as a period.
    choosePeriod(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
    // Editing the dates also changes the kind of range, without a click on the period button.
    QCOMPARE(window->kind(), RangeKind::Period);

    QChartView *view = chartView();
    QAbstractBarSeries *bars = mealBars(view);
    QVERIFY(bars);
    // Stacked, so that the top of a bar is the day's total, the height at which the target and
    // average lines have to be compared with it.
    QCOMPARE(bars->type(), QAbstractSeries::SeriesTypeStackedBar);
    QCOMPARE(bars->barSets().size(), 3);
    // The order of the sets is the order of the stack from the bottom, which barValues and the
    // double-click test rely on.
    QCOMPARE(bars->barSets()[0]->label(), QStringLiteral("朝食"));
    QCOMPARE(bars->barSets()[1]->label(), QStringLiteral("昼食"));
    QCOMPARE(bars->barSets()[2]->label(), QStringLiteral("夕食"));
    QCOMPARE(barValues(view, 0), breakfast);
    QCOMPARE(barValues(view, 1), lunch);
    QCOMPARE(barValues(view, 2), dinner);
    QVERIFY(view->chart()->legend()->isVisible());

    QCOMPARE(lineLevel(view, "targetLine"), 2000.0);
    QCOMPARE(lineLevel(view, "averageLine"), average);

    auto *dates = view->chart()->findChild<QCategoryAxis *>(QStringLiteral("dateAxis"));
    QVERIFY(dates);
    // The labels go by the kind of bar: the day of the month alone for days, year and month for
    // months.
    QCOMPARE(dates->categoriesLabels(), labels);
    QCOMPARE(dates->titleText(), QStringLiteral("日付"));
    const auto *kcal = view->chart()->findChild<QValueAxis *>(QStringLiteral("kcalAxis"));
    QVERIFY(kcal);
    QCOMPARE(kcal->titleText(), QStringLiteral("kcal"));
    // The axis has to reach the target even when no bar does; the highest bar here is 1122, and
    // the line at 2000 would be cut off.
    QVERIFY(kcal->max() >= 2000);
}

// Setting the end first works as long as it is not before the start already shown. The callers use
// 19 and 31 December on a window that opened at 1 December.
void TestOverviewWindow::choosePeriod(QDate first, QDate last)
{
    OverviewWindow *window = m_rig->frame->overviewWindow();
    // The end first: the start then never passes it.
    window->findChild<QDateEdit *>(QStringLiteral("toEdit"))->setDate(last);
    window->findChild<QDateEdit *>(QStringLiteral("fromEdit"))->setDate(first);
    // Both dates have to be taken as given; a field that had corrected one of them would show here
    // and not later as wrong bars.
    QCOMPARE(window->range(), (DateRange{first, last}));
}

void TestOverviewWindow::opensBesideTheMainWindowOnTheScreen()
{
    const QRect screen = m_rig->frame->screen()->availableGeometry();
    // Taken before the overview opens. Frame geometry includes the title bar and borders, which
    // have to be on the screen too.
    const QRect main = m_rig->frame->frameGeometry();
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    const QRect placed = window->frameGeometry();
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("(%1, %2, %3×%4) off the screen")
                                                    .arg(placed.x()).arg(placed.y())
                                                    .arg(placed.width()).arg(placed.height())));
    // Beside the main window where there is room, else over its right part.
    if (screen.right() - main.right() >= placed.width())
        QVERIFY(placed.left() > main.right());
    else
        QVERIFY(placed.right() >= main.right());
    QCOMPARE(placed.top(), main.top());
}

void TestOverviewWindow::savedPlaceOffTheScreenIsMovedOntoIt()
{
    // Left on a larger screen, or one that is gone: kept as saved.
    const QRect screen = m_rig->frame->screen()->availableGeometry();
    // Past both the right and the bottom edge, and 300 wider than the screen. Moving alone would
    // not do: the window has to be made narrower as well to lie within the screen.
    const QRect saved(screen.right() + 200, screen.bottom() + 100, screen.width() + 300, screen.height());
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    window->setGeometry(saved);
    // Waited for, as the window system may apply a new geometry later; closing earlier could store
    // another place than the one meant.
    QTRY_COMPARE(window->geometry(), saved);
    window->close();

    // The new rig is built first and the old one destroyed after that. The window pointer belongs
    // to the old rig and must not be used until it is set again below.
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->showActive());
    window = openOverview();
    QVERIFY(window);
    QVERIFY(screen.contains(window->frameGeometry()));
}

void TestOverviewWindow::chartGrowsWithTheWindow()
{
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // The least height the layout asks for, so the extra 200 below are real room to share out. The
    // width stays the same, which leaves the height as the one cause of a change.
    const QSize small(640, window->minimumSizeHint().height());
    window->resize(small);
    // The size has to be reached before the chart is measured, or the first height could belong to
    // the size before it.
    QTRY_COMPARE(window->size(), small);
    const int before = chartView()->height();
    window->resize(small + QSize(0, 200));
    QTRY_COMPARE(window->size(), small + QSize(0, 200));
    QTRY_VERIFY2(chartView()->height() > before, qPrintable(QString::number(chartView()->height())));
}

void TestOverviewWindow::dateLabelsStandApart_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("printed");
    // Periods with very different numbers of bars, as the labels get crowded in different ways: 31
    // short day numbers, 12 months, 84 months from seven years, and a whole century.
    const struct
    {
        const char *name;
        QDate first;
        QDate last;
    } periods[] = {
        {"31 days", QDate(2026, 12, 1), QDate(2026, 12, 31)},
        {"12 months", QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"84 months", QDate(2020, 1, 1), QDate(2026, 12, 31)},
        {"100 years", QDate(1927, 1, 1), QDate(2026, 12, 31)},
    };
    for (const auto &period : periods) {
        // Each period gives two rows, as the window and the print lay the chart out at different
        // widths and by different ways.
        QTest::addRow("%s in the window", period.name) << period.first << period.last << false;
        QTest::addRow("%s printed", period.name) << period.first << period.last << true;
    }
}

void TestOverviewWindow::dateLabelsStandApart()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, printed);
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    choosePeriod(first, last);
    // A reference into the window; it holds what is shown after the period was chosen, so it is
    // taken after choosePeriod.
    const OverviewSheet &sheet = window->sheet();

    // The print draws the chart 680 wide through a scene of its own, at once.
    QGraphicsScene printScene;
    QChart *chart = chartView()->chart();
    if (printed) {
        chart = overviewChart(sheet);
        printScene.addItem(chart);
        chart->setGeometry(QRectF(0, 0, 680, 300));
    } else {
        // Gives the window's chart the chance to lay itself out again after the change of period.
        // The printed chart gets no such turn, so its labels have to be right as soon as its
        // geometry is set.
        QApplication::processEvents();
    }

    const auto [labels, title] = drawnDateAxis(chart, sheet);
    QVERIFY(!labels.isEmpty());
    QStringList texts;
    for (const DrawnText &label : labels)
        texts.append(label.text);
    // The axis may leave labels out to make room, but the first and the last have to stay, since
    // they show where the period begins and ends.
    QVERIFY2(texts.contains(sheet.bars.front().label), qPrintable(texts.join(u' ')));
    QVERIFY2(texts.contains(sheet.bars.back().label), qPrintable(texts.join(u' ')));
    double labelsBottom = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        labelsBottom = std::max(labelsBottom, labels[i].rect.bottom());
        // Every pair is compared and not just neighbours, because the list is in no order from
        // left to right.
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!labels[i].rect.intersects(labels[j].rect),
                     qPrintable(labels[i].text + QStringLiteral(" / ") + labels[j].text));
    }
    QVERIFY(title);
    // One unit of overlap is allowed, as text boxes have some empty space around the letters.
    QVERIFY2(title->rect.top() >= labelsBottom - 1, qPrintable(QString::number(title->rect.top())));
}

void TestOverviewWindow::tableRowsMarksAndNotes()
{
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    choose("weekButton");
    QCOMPARE(window->range(), (DateRange{QDate(2026, 12, 13), QDate(2026, 12, 19)}));

    QTableView *shown = table();
    // Seven days, then the total in row 7 and the average in row 8.
    QCOMPARE(shown->model()->rowCount(), 7 + 2);
    QStringList headers;
    for (int column = 0; column < shown->model()->columnCount(); ++column)
        headers.append(shown->model()->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{QStringLiteral("日付"), QStringLiteral("朝食"), QStringLiteral("昼食"),
                                   QStringLiteral("夕食"), QStringLiteral("合計"),
                                   QStringLiteral("目標との差"), QStringLiteral("塩分 (g)"),
                                   QStringLiteral("P (g)"), QStringLiteral("F (g)"),
                                   QStringLiteral("C (g)"), QStringLiteral("一汁三菜")}));
    // A day without entries has ten blank cells after its date. This differs from a recorded day
    // with a meal left out, such as the 16th, whose lunch and dinner read 0.
    const QStringList empty{QString(), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString(), QString(), QString()};
    QCOMPARE(rowTexts(shown, 0), QStringList{QStringLiteral("2026/12/13 (日)")} + empty);
    QCOMPARE(rowTexts(shown, 1),
             (QStringList{QStringLiteral("2026/12/14 (月)"), QStringLiteral("302"), QStringLiteral("328"),
                          QStringLiteral("492"), QStringLiteral("1122"), QStringLiteral("-878"),
                          QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                          QStringLiteral("— ○ ◎")}));
    // 納豆 is unknown and adds nothing, so the day is パン alone: 158, which is 1842 under the target.
    QCOMPARE(rowTexts(shown, 3),
             (QStringList{QStringLiteral("2026/12/16 (水)"), QStringLiteral("158"), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("158"), QStringLiteral("-1842"),
                          QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                          QStringLiteral("— — —")}));
    // The difference is left blank, since a week's sum cannot be set against a target for one day.
    // In place of three marks it counts the complete meals.
    QCOMPARE(rowTexts(shown, 7),
             (QStringList{QStringLiteral("合計"), QStringLiteral("460"), QStringLiteral("328"),
                          QStringLiteral("492"), QStringLiteral("1280"), QString(),
                          QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                          QStringLiteral("◎ 1")}));
    // Divided by the 2 recorded days and not by 7: 460 / 2 = 230, 1280 / 2 = 640, and 640 - 2000 =
    // -1360.
    QCOMPARE(rowTexts(shown, 8),
             (QStringList{QStringLiteral("平均 (記録 2 日)"), QStringLiteral("230"),
                          QStringLiteral("164"), QStringLiteral("246"), QStringLiteral("640"),
                          QStringLiteral("-1360"),
                          QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                          QString()}));

    // The date on the left, the figures on the right, the marks in the
    // middle; the total and the average in bold.
    const auto alignment = [shown](int row, int column) {
        return Qt::Alignment(shown->model()->index(row, column).data(Qt::TextAlignmentRole).toInt());
    };
    QCOMPARE(alignment(1, 0), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(alignment(1, 4), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(alignment(8, 10), Qt::AlignHCenter | Qt::AlignVCenter);
    const auto bold = [shown](int row) {
        return shown->model()->index(row, 1).data(Qt::FontRole).value<QFont>().bold();
    };
    QVERIFY(!bold(1));
    QVERIFY(bold(7));
    QVERIFY(bold(8));

    const auto label = [window](const char *name) {
        return window->findChild<QLabel *>(QLatin1String(name));
    };
    QCOMPARE(label("completeMealsLabel")->text(), QStringLiteral("一汁三菜 (◎) の食事: 1 回"));
    // The count after the name is how often the food was entered.
    QCOMPARE(label("unknownFoodsLabel")->text(), QStringLiteral("未登録: 納豆 ×1"));
    QVERIFY(label("unknownFoodsLabel")->isVisible());
    QCOMPARE(label("balanceLegendLabel")->text(), balanceLegend());

    // A week without unknown foods hides the line.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("nextRangeButton")), Qt::LeftButton);
    QCOMPARE(label("unknownFoodsLabel")->text(), QString());
    QVERIFY(!label("unknownFoodsLabel")->isVisible());
}

void TestOverviewWindow::manyUnknownFoodsLeaveTheTableItsRoom()
{
    // 120 names of a home cook's dishes, none in the catalog, on one day.
    QStringList dishes;
    // Numbered so that each is a food of its own; equal names would be counted together in one
    // entry.
    for (int i = 1; i <= 120; ++i)
        dishes.append(QStringLiteral("自家製のおかず その%1").arg(i));
    MealLog log;
    log.m_dinner.ReplaceMealList(QStringLiteral("20261214"), dishes);
    const QString path = m_dir.filePath(QStringLiteral("homecooking.pmr"));
    QVERIFY(writeLog(path, log));
    QVERIFY(m_rig->commands.openPath(path));

    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // The table keeps at least half the pane it shares with the notes.
    auto *rows = window->findChild<QAbstractItemView *>(QStringLiteral("overviewTable"));
    // Climbs from the table to the widget that sits directly in the splitter, which is the pane
    // the table shares with the notes. The splitter itself would be too high up, as it also holds
    // the chart.
    QWidget *pane = rows;
    while (pane->parentWidget() && !qobject_cast<QSplitter *>(pane->parentWidget()))
        pane = pane->parentWidget();
    // Tried again for a while, as the layout settles after the window is exposed. Doubling the
    // table's height avoids rounding an odd half.
    QTRY_VERIFY2(rows->height() * 2 >= pane->height(),
                 qPrintable(QStringLiteral("table %1 of %2").arg(rows->height()).arg(pane->height())));
    auto *note = window->findChild<QLabel *>(QStringLiteral("unknownFoodsLabel"));
    QVERIFY(note->text().endsWith(QStringLiteral("ほか 110 品")));
    // Ten names and the rest as a number: 10 + 110 = 120.
    QCOMPARE(note->text().count(QStringLiteral("自家製のおかず")), 10);
    // The whole list, for the mouse and for screen readers.
    for (const QString &dish : dishes) {
        // The count is part of the search so that a short number is not found in a longer one:
        // "その1 ×1" is not contained in "その11 ×1", while "その1" would be.
        QVERIFY2(note->toolTip().contains(dish + QStringLiteral(" ×1")), qPrintable(dish));
        QVERIFY2(note->accessibleDescription().contains(dish + QStringLiteral(" ×1")), qPrintable(dish));
    }
}

// The rows start from the week of 13 to 19 December. A week moves by seven days and a month to the
// full neighbouring month, whatever its length: November ends on the 30th, and January belongs to
// the next year.
void TestOverviewWindow::rangeSelector_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("title");

    QTest::newRow("week back") << QStringLiteral("weekButton") << QStringLiteral("previousRangeButton")
                               << QDate(2026, 12, 6) << QDate(2026, 12, 12)
                               << QStringLiteral("2026年12月6日〜2026年12月12日");
    QTest::newRow("week forward")
        << QStringLiteral("weekButton") << QStringLiteral("nextRangeButton") << QDate(2026, 12, 20)
        << QDate(2026, 12, 26) << QStringLiteral("2026年12月20日〜2026年12月26日");
    QTest::newRow("month back") << QStringLiteral("monthButton") << QStringLiteral("previousRangeButton")
                                << QDate(2026, 11, 1) << QDate(2026, 11, 30)
                                << QStringLiteral("2026年11月");
    QTest::newRow("month forward") << QStringLiteral("monthButton") << QStringLiteral("nextRangeButton")
                                   << QDate(2027, 1, 1) << QDate(2027, 1, 31)
                                   << QStringLiteral("2027年1月");
    // 期間 keeps the week it was chosen on and moves by its 7 days.
    QTest::newRow("period forward") << QStringLiteral("periodButton") << QStringLiteral("nextRangeButton")
                                    << QDate(2026, 12, 20) << QDate(2026, 12, 26)
                                    << QStringLiteral("2026年12月20日〜2026年12月26日");
}

void TestOverviewWindow::rangeSelector()
{
    QFETCH(QString, kind);
    QFETCH(QString, arrow);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, title);

    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // The week is chosen first in each row, so that the period row has seven days to keep; without
    // it the period would begin as the whole month. For the week rows the second click changes
    // nothing.
    choose("weekButton");
    choose(qPrintable(kind));
    QTest::mouseClick(window->findChild<QPushButton *>(arrow), Qt::LeftButton);
    QCOMPARE(window->range(), (DateRange{first, last}));
    // The date fields have to follow the arrows too, or the next edit of one field would start
    // from a range no longer shown.
    QCOMPARE(window->findChild<QDateEdit *>(QStringLiteral("fromEdit"))->date(), first);
    QCOMPARE(window->findChild<QDateEdit *>(QStringLiteral("toEdit"))->date(), last);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(), title);
    // daysTo leaves out one end, so 1 is added for it and 2 for the total and the average: 20 to
    // 26 December gives 6 + 1 + 2 = 9 rows.
    QCOMPARE(table()->model()->rowCount(), int(first.daysTo(last)) + 1 + 2);
}

void TestOverviewWindow::doubleClickMovesTheMainWindow_data()
{
    QTest::addColumn<bool>("onChart");
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("table row") << false << false;
    QTest::newRow("chart bar") << true << false;
    QTest::newRow("Enter on a table row") << false << true;
}

void TestOverviewWindow::doubleClickMovesTheMainWindow()
{
    QFETCH(bool, onChart);
    QFETCH(bool, byKeyboard);
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    choose("weekButton");
    const QDate monday(2026, 12, 14);
    if (onChart) {
        QChartView *view = chartView();
        // The middle of Monday's lunch, the second of the seven bars.
        const QPointF value(1, 302 + 328 / 2.0);
        // Three steps lead from a value to a pixel: from value to chart, from chart to scene, and
        // from scene to the view. The mouse event then goes to the viewport, which is what
        // mapFromScene's result refers to.
        const QPointF inChart = view->chart()->mapToPosition(value, mealBars(view));
        const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    } else if (byKeyboard) {
        QTableView *shown = table();
        shown->setFocus();
        // Enter acts on the current row, so the row has to be set first; focus alone does not say
        // which day is meant.
        shown->setCurrentIndex(shown->model()->index(1, 0));
        QTest::keyClick(shown, Qt::Key_Return);
    } else {
        QTableView *shown = table();
        // The cell is Monday's lunch, away from the date column: a double-click anywhere in the
        // row should do.
        const QRect cell = shown->visualRect(shown->model()->index(1, 2));
        // QTest's double-click alone reaches the view as the double-click
        // event only; the click before it is the press the view pairs it with.
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(shown->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The window began on Wednesday the 16th, so standing on Monday proves the move.
    QTRY_COMPARE(m_rig->view->cursor().date(), monday);
    // Monday's lunch has three foods, so the lists were filled again and not just the cursor
    // moved.
    QCOMPARE(m_rig->viewEntries("lunchList").size(), 3);
    // The day is shown where the user can see it.
    QTRY_COMPARE(QApplication::activeWindow(), m_rig->frame.get());
}

void TestOverviewWindow::monthOpensAtTheDayShown()
{
    // A day far down the month's table.
    const QDate shown(2026, 12, 30);
    // Before the overview is made, as it takes the day shown at the moment it opens.
    m_rig->view->showDate(shown);
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    QTableView *rows = table();
    // Row 0 is the 1st, so the 30th is row 29.
    const int row = shown.day() - 1;
    QCOMPARE(rows->currentIndex().row(), row);
    // Being current is not enough: the row has to be scrolled into the part of the table that can
    // be seen, which may take a moment after the window is exposed.
    QTRY_VERIFY(rows->viewport()->rect().contains(rows->visualRect(rows->model()->index(row, 0))));
    // Only on opening: a change to the log refreshes the table without
    // going back to that day.
    rows->setCurrentIndex(rows->model()->index(2, 0));
    // Clears the 14th. The state before it is read from the log itself, so that the step matches
    // what is really there.
    m_rig->history.changeDay(QDate(2026, 12, 14), m_rig->document.log().day(QStringLiteral("20261214")),
                             {}, QStringLiteral("テスト"));
    QVERIFY(rows->currentIndex().row() != row);
}

void TestOverviewWindow::keysCloseTheWindowAndSkipTheChart_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::CTRL | Qt::Key_W);
}

void TestOverviewWindow::keysCloseTheWindowAndSkipTheChart()
{
    QFETCH(QKeyCombination, keys);
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // Focus and shortcuts work in the active window, so the keys below must wait until this one
    // is.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Tab goes round every control but the chart.
    QVERIFY(!(chartView()->focusPolicy() & Qt::TabFocus));
    // The key goes to the table and not to the window, as the table could otherwise swallow it
    // unnoticed; Escape and Ctrl+W have to work while a child has the focus.
    table()->setFocus();
    QTest::keyClick(table(), keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(!window->isVisible());
}

void TestOverviewWindow::followsTheLogAndTheTarget()
{
    MainWindowRig &rig = *m_rig;
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    choose("weekButton");
    // Reads the row anew at each call, so one name serves for the state after every step below.
    const auto monday = [this] { return rowTexts(table(), 1); };
    QCOMPARE(monday().at(4), QStringLiteral("1122"));

    // One step of the history: a ハンバーグ more for Monday's dinner.
    const QDate date(2026, 12, 14);
    const DayEntries before = rig.document.log().day(QStringLiteral("20261214"));
    DayEntries after = before;
    // Each meal of a day is optional, and the arrow needs one that is there. The 14th has a
    // dinner; for a meal not recorded this would have to be set first.
    after[Meal::Dinner]->append(QStringLiteral("ハンバーグ"));
    rig.history.changeDay(date, before, after, QStringLiteral("テスト"));
    // 492 + 450 = 942 for dinner and 1122 + 450 = 1572 for the day. Nothing is waited for, so the
    // window has to follow within the call that changes the log.
    QCOMPARE(monday().at(3), QStringLiteral("942"));
    QCOMPARE(monday().at(4), QStringLiteral("1572"));
    QCOMPARE(barValues(chartView(), 2).at(1), 942.0);

    rig.action("actionUndo")->trigger();
    QCOMPARE(monday().at(4), QStringLiteral("1122"));
    rig.action("actionRedo")->trigger();
    QCOMPARE(monday().at(4), QStringLiteral("1572"));

    // The target moves the differences and the line.
    rig.dailyTarget.setKcal(1500);
    // 1572 - 1500 = +72. The plus sign is part of the text, so a day over the target can be told
    // from one under it at a glance.
    QCOMPARE(monday().at(5), QStringLiteral("+72"));
    QCOMPARE(lineLevel(chartView(), "targetLine"), 1500.0);

    // A hidden window catches up when it comes back.
    window->hide();
    // Undone while the window is hidden, so the old 1572 could still be in the table when it is
    // opened again.
    rig.action("actionUndo")->trigger();
    QVERIFY(openOverview());
    QCOMPARE(monday().at(4), QStringLiteral("1122"));

    // Opening another log replaces what it shows.
    const QString other = m_dir.filePath(QStringLiteral("other.pmr"));
    QVERIFY(writeLog(other, MealLog()));
    QVERIFY(rig.commands.openPath(other));
    // The day has no entries in the new log and turns blank, while the total of the week is a 0:
    // the total row keeps its figures even when nothing was recorded. The chosen week stays
    // through the change of log.
    QCOMPARE(monday().at(4), QString());
    QCOMPARE(rowTexts(table(), 7).at(4), QStringLiteral("0"));
}

void TestOverviewWindow::remembersItsPlace()
{
    OverviewWindow *window = openOverview();
    QVERIFY(window);
    // Not the place the window would choose itself, so finding it again later proves that it was
    // stored.
    const QRect placed(120, 90, 700, 560);
    window->setGeometry(placed);
    QTRY_COMPARE(window->size(), placed.size());
    window->close();
    {
        // Read straight from the store's file through a second settings object, in a block so that
        // it is closed before the next window starts.
        QSettings stored(m_settings->programStoreFile(), QSettings::IniFormat);
        QVERIFY(stored.contains(OverviewWindow::kGeometryKey));
    }

    // A new main window opens it where it was left.
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->showActive());
    window = openOverview();
    QVERIFY(window);
    QCOMPARE(window->size(), placed.size());
    QCOMPARE(window->geometry().topLeft(), placed.topLeft());

    // Closing the main window closes it too, remembering where it is.
    window->move(150, 100);
    // Read back instead of worked out: move() places the frame, while geometry() leaves the frame
    // out, so the two can differ by the title bar and borders.
    const QRect moved = window->geometry();
    QVERIFY(moved != placed);
    // The main window alone is closed here. It stays alive until the rig is replaced, so the
    // overview can still be asked whether it is visible.
    QVERIFY(m_rig->frame->close());
    QVERIFY(!window->isVisible());
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->showActive());
    window = openOverview();
    QVERIFY(window);
    QCOMPARE(window->geometry(), moved);
}

void TestOverviewWindow::printPreviewShowsThePages()
{
    MainWindowRig &rig = *m_rig;
    QAction *print = rig.action("actionPrint");
    QCOMPARE(print->text(), QStringLiteral("印刷(&P)...\tCtrl+P"));
    QCOMPARE(rig.action("actionExportPdf")->text(), QStringLiteral("PDF に書き出す..."));

    // The callback closes the preview by rejecting it, so nothing goes to a printer and the key
    // click below can return.
    ModalExpectation preview(QStringLiteral("printPreviewDialog"), [](QWidget *dialog) {
        auto *pages = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(pages);
        // The preview lays its pages out with some delay, so the count is tried again until there
        // is one.
        QTRY_VERIFY(pages->pageCount() >= 1);
        static_cast<QDialog *>(dialog)->reject();
    });
    QTest::keyClick(rig.frame.get(), Qt::Key_P, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(preview);
}

// The first row covers printing without an overview window, which falls back on the month; its
// last date shows that the table is not cut off. The second has the open window's week, so the
// range must be taken from there.
void TestOverviewWindow::pdfHoldsTheTitleAndTotals_data()
{
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");

    // Closed: the month of the day shown.
    QTest::newRow("window closed: the shown month")
        << false << QStringLiteral("集計 2026年12月")
        << QStringList{QStringLiteral("2026/12/14 (月)"), QStringLiteral("1122"),
                       QStringLiteral("未登録: 納豆 ×1"), QStringLiteral("2026/12/31 (木)")};
    QTest::newRow("window open: its week")
        << true << QStringLiteral("集計 2026年12月13日〜2026年12月19日")
        << QStringList{QStringLiteral("2026/12/14 (月)"), QStringLiteral("1122"),
                       QStringLiteral("平均 (記録 2 日)"), QStringLiteral("目標以上の日 0 日"),
                       QStringLiteral("PFC バランス")};
}

void TestOverviewWindow::pdfHoldsTheTitleAndTotals()
{
    QFETCH(bool, windowOpen);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Skipped before any dialog is opened, so no half-finished export is left when the tool is not
    // there.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    if (windowOpen) {
        QVERIFY(openOverview());
        choose("weekButton");
    }
    const QString path = m_dir.filePath(QStringLiteral("overview.pdf"));
    // Both rows write to the same path. A file left by the first would let the second pass without
    // having written anything.
    QFile::remove(path);
    ModalExpectation save(QStringLiteral("saveAsDialog"),
                          [&path](QWidget *dialog) { answerPdfDialog(dialog, path); });
    m_rig->action("actionExportPdf")->trigger();
    GUITEST_FINISH_MODAL(save);

    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The file has to start like a PDF before another program is asked to read it.
    QVERIFY(pdf.read(5) == "%PDF-");
    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    QVERIFY2(text.contains(title), qPrintable(text));
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
}

// The two ranges give different column titles. The months' table shows averages per day and says
// so in its header, which makes for longer texts in the same width.
void TestOverviewWindow::printedHeaderFitsItsCells_data()
{
    QTest::addColumn<DateRange>("range");
    QTest::newRow("days") << DateRange{QDate(2026, 12, 1), QDate(2026, 12, 31)};
    QTest::newRow("months: per-day averages") << DateRange{QDate(2026, 1, 1), QDate(2026, 12, 31)};
}

void TestOverviewWindow::printedHeaderFitsItsCells()
{
    QFETCH(DateRange, range);
    // An empty log and catalog are enough, as the header depends on the range's kind of rows and
    // not on the entries.
    const OverviewSheet sheet = overviewSheet(aggregate(MealLog(), FoodCatalog(), range), 2000);
    const PrintedHeader header = printedHeader(sheet.columns);
    QCOMPARE(header.cells.size(), size_t(sheet.columns.size()));
    // Right edge of the cell before; 0 lets the first cell start at the edge of the page's
    // printable part.
    double right = 0;
    for (size_t column = 0; column < header.cells.size(); ++column) {
        const PrintedHeaderCell &cell = header.cells[column];
        const QString &text = sheet.columns[qsizetype(column)];
        // Nothing left out, nothing cut inside a word, and every line fits.
        QCOMPARE(cell.lines.join(u' '), text);
        const QFontMetricsF metrics(cell.font);
        for (const QString &line : cell.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= cell.text.width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(line).arg(metrics.horizontalAdvance(line))
                                    .arg(cell.text.width())));
        // All the lines together have to fit the height of the cell, and the cell that of the
        // header; a long title in three lines could pass the width check and still run into the
        // first row.
        QVERIFY2(metrics.lineSpacing() * cell.lines.size() <= cell.text.height(), qPrintable(text));
        QVERIFY(cell.text.bottom() <= header.height);
        // Side by side, in order.
        QVERIFY(cell.text.left() >= right);
        right = cell.text.right();
    }

    // Read back from the PDF, column by column: each cell's text whole
    // inside its column (an A4 page, 15 mm margins, 680 units across).
    const QByteArray pdf = overviewPdf(sheet);
    // 210 mm less two margins of 15 mm leaves 180 mm, or about 510 points at 72 to the inch. Over
    // 680 units that is about 0.75 points a unit.
    const double pointsPerUnit = (210.0 - 2 * 15) / 25.4 * 72 / 680;
    const double margin = 15 / 25.4 * 72;
    for (size_t column = 0; column < header.cells.size(); ++column) {
        const PrintedHeaderCell &cell = header.cells[column];
        // Cuts a strip as wide as the cell's text out of page 1, from top to bottom; 842 points is
        // the height of A4. The figures are made whole numbers, as the tool's options take no
        // fractions. Text that ran over into the next column would be cut in its strip.
        const QString inColumn = pdfText(
            pdf, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-x"), QString::number(int(margin + cell.text.left() * pointsPerUnit)),
                  QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                  QString::number(int(cell.text.width() * pointsPerUnit)), QStringLiteral("-H"),
                  QStringLiteral("842")});
        if (inColumn.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // Blanks are taken out on both sides, as the tool may put some between characters that
        // were drawn apart. The line is copied first because it cannot be changed here.
        for (const QString &line : cell.lines)
            QVERIFY2(inColumn.simplified().remove(u' ').contains(QString(line).remove(u' ')),
                     qPrintable(line + QStringLiteral(" in:\n") + inColumn));
    }
}

void TestOverviewWindow::linesBreakOnlyBetweenPieces_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<double>("width"); // in widths of "あ"

    // Names with blanks inside are the tempting case: ordinary word wrap would break "Green Tea
    // Latte ×2" in the middle.
    QTest::newRow("names with blanks")
        << QStringList{QStringLiteral("未登録: "), QStringLiteral("Green Tea Latte ×2、"),
                       QStringLiteral("おばあちゃんの 煮物 ×1、"), QStringLiteral("Caesar salad ×1、"),
                       QStringLiteral("A B C D ×1")}
        << 12.0;
    // The long name has 25 characters before its count and the line has room for about 10, so it
    // has to be split. The short names around it must still stay whole.
    QTest::newRow("a name longer than a line")
        << QStringList{QStringLiteral("未登録: "), QStringLiteral("納豆 ×1、"),
                       QStringLiteral("とても長い名前の手作りのお弁当のおかずの盛り合わせ ×3、"),
                       QStringLiteral("みかん ×1")}
        << 10.0;
    QTest::newRow("everything on one line")
        << QStringList{QStringLiteral("未登録: "), QStringLiteral("納豆 ×1")} << 40.0;
}

void TestOverviewWindow::linesBreakOnlyBetweenPieces()
{
    QFETCH(QStringList, pieces);
    QFETCH(double, width);
    const QFontMetricsF metrics(QApplication::font());
    // Widths are given in characters and turned into the font's own measure here, so the rows work
    // with whatever font the machine has.
    width *= metrics.horizontalAdvance(QStringLiteral("あ"));
    const QStringList lines = fittedLines(pieces, metrics, width);

    // Nothing lost: the lines hold the pieces in order.
    QCOMPARE(lines.join(QString()).remove(u' '), pieces.join(QString()).remove(u' '));
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    // A piece that fits a line is on one line.
    for (const QString &piece : pieces) {
        // A piece wider than the line has to be split and is left out. It is measured without its
        // outer blanks, as the one after "未登録: " takes no room at a line's end.
        if (metrics.horizontalAdvance(piece.trimmed()) > width)
            continue;
        QVERIFY2(std::ranges::any_of(lines, [&](const QString &line) { return line.contains(piece.trimmed()); }),
                 qPrintable(piece + QStringLiteral(" split in:\n") + lines.join(u'\n')));
    }
}

// The page counts are lower bounds, not exact ones, since fonts differ in height. One page is the
// least for a week, two for 61 days in the table, and three when 400 names follow it.
void TestOverviewWindow::pdfPagesAreNumbered_data()
{
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<int>("unknownFoods");
    QTest::addColumn<int>("leastPages");

    QTest::newRow("a week: one page") << DateRange{QDate(2026, 12, 13), QDate(2026, 12, 19)} << 0 << 1;
    QTest::newRow("two months of days: the table goes on")
        << DateRange{QDate(2026, 11, 1), QDate(2026, 12, 31)} << 0 << 2;
    QTest::newRow("many unknown foods: the note goes on")
        << DateRange{QDate(2026, 11, 1), QDate(2026, 12, 31)} << 400 << 3;
}

void TestOverviewWindow::pdfPagesAreNumbered()
{
    QFETCH(DateRange, range);
    QFETCH(int, unknownFoods);
    QFETCH(int, leastPages);
    QStringList dinner;
    // Latin words with blanks followed by Japanese, so a break inside a name would be likely if
    // lines were wrapped at blanks. With 0 foods the list stays empty and the last check has
    // nothing to do.
    for (int i = 1; i <= unknownFoods; ++i)
        dinner.append(QStringLiteral("Home made dish %1 おばあちゃんの煮物").arg(i));
    const OverviewSheet sheet = unknownFoodsSheet(range, dinner);
    // The layout option keeps what stands on one printed line on one line of the text, which the
    // checks of the foot and of the names need.
    const QString text = pdfText(overviewPdf(sheet), {QStringLiteral("-layout")});
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    QStringList shown = text.split(u'\f');
    // Each page ends in a form feed, so two pages split into three parts, the last one empty.
    // Counting it would make the total in each page number wrong by one.
    if (shown.constLast().trimmed().isEmpty())
        shown.removeLast();
    const int pages = int(shown.size());
    QVERIFY(pages >= leastPages);
    for (int page = 1; page <= pages; ++page) {
        const QString &onPage = shown[page - 1];
        // The title on every page: large on the first, then at the top; the
        // number at the foot.
        QVERIFY2(onPage.trimmed().startsWith(QStringLiteral("集計 ") + sheet.title), qPrintable(onPage));
        // The last line that is not blank. Its inner blanks are removed, so "1 / 3" and "1/3" are
        // the same.
        const QString foot = onPage.trimmed().section(u'\n', -1);
        QCOMPARE(foot.simplified().remove(u' '), QStringLiteral("%1/%2").arg(page).arg(pages));
    }
    // Every unknown food's name whole on a line.
    const QStringList lines = text.split(u'\n');
    for (const QString &dish : dinner) {
        const QString entry = dish + QStringLiteral(" ×1");
        QVERIFY2(std::ranges::any_of(lines, [&](const QString &line) { return line.contains(entry); }),
                 qPrintable(entry));
    }
}

// The amounts of free space let the writing fail at different points, at once or after some blocks
// are already down. Each row expects a warning, so the PDF has to need more than the 16384 bytes
// of the largest.
void TestOverviewWindow::pdfOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("free");
    QTest::newRow("nothing free") << qint64(0);
    QTest::newRow("one page free") << qint64(4096);
    QTest::newRow("four pages free") << qint64(4 * 4096);
}

void TestOverviewWindow::pdfOnAFullDiskKeepsTheOldFile()
{
    QFETCH(qint64, free);
    // A disk of 256 KiB of its own, as filling the real one would disturb other programs. Where it
    // cannot be set up, it gives the reason, and the test is skipped.
    SmallDisk disk(m_dir.filePath(QStringLiteral("small")), 256 * 1024);
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    const QString path = disk.filePath(QStringLiteral("overview.pdf"));
    // Not a real PDF; it only has to be told from a new one, byte by byte.
    const QByteArray old = "%PDF-1.4 the old overview";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    // After the old file is written, which needs room itself. This leaves the file named filler on
    // the disk, which the listing at the end expects.
    QVERIFY(disk.fillLeaving(free));

    // The answers are used in order, the path for the save dialog and then Ok for the warning, and
    // have to be set before the action asks.
    Prompts::setNextAnswers({Prompts::Answer::choosing(path), QMessageBox::Ok});
    m_rig->action("actionExportPdf")->trigger();
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    // Exactly these two: the user is told of the failure once, and no further question comes
    // between.
    QCOMPARE(namesOf(asked), QStringList({QStringLiteral("saveAsDialog"), QStringLiteral("warningBox")}));
    QCOMPARE(asked[0].title, QStringLiteral("PDF に書き出す"));
    QVERIFY2(asked[0].proposedFile.endsWith(QStringLiteral(".pdf")), qPrintable(asked[0].proposedFile));
    QVERIFY(!asked[1].text.isEmpty());

    // The old contents have to be whole. A writer that emptied the file first and then ran out of
    // room would fail here.
    QCOMPARE(readBytes(path), old);
    // Hidden files are listed too, so a partly written temporary file left beside the target would
    // show up.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("small"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("filler"), QStringLiteral("overview.pdf")}));
}

QTEST_MAIN(TestOverviewWindow)
#include "test_overviewwindow.moc"
