// Opening the overview window (集計) on a month of a 100-year log against
// opening it on an empty log: construct, show and let it paint, in-process
// on the offscreen platform. Pairs are interleaved (empty, full, empty,
// ...) so that a change of machine load hits both sides; the report is the
// median of the pairs' ratios, against the target of 1.3x. A third side,
// a month of the same log past its last record, separates what the size of
// the log costs from what drawing a full month costs.
//
// Then refreshing the shown window (as a change to the log does) on a
// 100-year period and on one month of the same log: wall time and the
// process's CPU time (every thread), each repeated, with the load average.
//
//   overviewwindow_bench CATALOG_DIR [PAIRS] [REFRESHES]   (default 40 pairs, 20 refreshes)

#include "benchstats.h"
#include "dailytarget.h"
#include "foodcatalog.h"
#include "overviewwindow.h"
#include "pomaridoc.h"
#include "savelog.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QDateEdit>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

using benchstats::median;

// Every day of the century from 2000-01-01: three meals of three foods of
// the catalog, one in ten a name it does not know.
MealLog centuryLog(const FoodCatalog &catalog)
{
    QStringList names;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category)
        names += catalog.GetCategoryItems(category);
    std::mt19937 random(20261216);
    MealLog log;
    const QDate first(2000, 1, 1);
    const QDate last = first.addYears(100).addDays(-1);
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        const QString key = date.toString(QStringLiteral("yyyyMMdd"));
        for (const Meal meal : kMeals) {
            ItemList items;
            for (int i = 0; i < 3; ++i) {
                const unsigned pick = random() % unsigned(names.size() + names.size() / 9);
                items.append(pick < unsigned(names.size()) ? names[qsizetype(pick)]
                                                           : QStringLiteral("未登録の品%1").arg(pick));
            }
            log.table(meal).ReplaceMealList(key, items);
        }
    }
    return log;
}

// Milliseconds from construction to the window painted and closed.
double openOnce(const CPomariDoc &document, const FoodCatalog &catalog, const DailyTarget &target,
                QDate month)
{
    QElapsedTimer timer;
    timer.start();
    {
        OverviewWindow window(document, catalog, target);
        window.showAround(month);
        window.show();
        QApplication::processEvents();
        window.repaint();
        QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArrayLiteral("unknown");
}

struct RefreshTimes
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Shows range as a typed period, then times one more refresh of it (as a
// change to the log brings) until painted.
void timeRefresh(OverviewWindow &window, const DateRange &range, RefreshTimes &times)
{
    window.findChild<QDateEdit *>(QStringLiteral("toEdit"))->setDate(range.last);
    window.findChild<QDateEdit *>(QStringLiteral("fromEdit"))->setDate(range.first);
    QApplication::processEvents();
    QElapsedTimer timer;
    const double cpuStart = processCpuMs();
    timer.start();
    window.refresh();
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    times.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    times.cpu.push_back(processCpuMs() - cpuStart);
}

void printRefresh(const char *what, const RefreshTimes &times, double goal)
{
    const double wall = median(times.wall);
    std::printf("  %-30s wall median %7.2f ms (min %7.2f, max %7.2f), process CPU median %7.2f ms  (goal <= %.0f ms: %s)\n",
                what, wall, *std::min_element(times.wall.begin(), times.wall.end()),
                *std::max_element(times.wall.begin(), times.wall.end()), median(times.cpu), goal,
                wall <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: overviewwindow_bench CATALOG_DIR [PAIRS] [REFRESHES]\n");
        return 2;
    }
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const int refreshes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    FoodCatalog catalog;
    if (catalog.LoadFoodCatalog(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot read the catalog in %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("century.pmr"));
    if (!saveLog(path, centuryLog(catalog)).ok()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    CPomariDoc empty;
    CPomariDoc century;
    if (!century.OnOpenDocument(path).ok()) {
        std::fprintf(stderr, "cannot read %s back\n", qPrintable(path));
        return 1;
    }
    const DailyTarget target;
    const QDate month(2050, 6, 15);
    std::printf("load average at the start: %s\n", loadAverage().constData());

    // One of each first: fonts, styles and the chart's first use.
    openOnce(empty, catalog, target, month);
    openOnce(century, catalog, target, month);
    const QDate unrecorded(2150, 6, 15);
    std::vector<double> emptyTimes, centuryTimes, unrecordedTimes, ratios, unrecordedRatios;
    for (int i = 0; i < pairs; ++i) {
        emptyTimes.push_back(openOnce(empty, catalog, target, month));
        centuryTimes.push_back(openOnce(century, catalog, target, month));
        unrecordedTimes.push_back(openOnce(century, catalog, target, unrecorded));
        ratios.push_back(centuryTimes.back() / emptyTimes.back());
        unrecordedRatios.push_back(unrecordedTimes.back() / emptyTimes.back());
    }
    const double ratio = median(ratios);
    std::printf("opening the overview on June 2050, %d interleaved runs\n", pairs);
    std::printf("  empty log:                         median %.2f ms\n", median(emptyTimes));
    std::printf("  100-year log, a recorded month:    median %.2f ms\n", median(centuryTimes));
    std::printf("  100-year log, June 2150 (no data): median %.2f ms\n", median(unrecordedTimes));
    std::printf("  ratio, recorded month / empty log (median of pairs): %.3fx  (target <= 1.3x: %s)\n",
                ratio, ratio <= 1.3 ? "met" : "NOT met");
    std::printf("  ratio, month without data / empty log:               %.3fx\n",
                median(unrecordedRatios));

    OverviewWindow window(century, catalog, target);
    window.show();
    QApplication::processEvents();
    const DateRange century100{QDate(2000, 1, 1), QDate(2099, 12, 31)};
    const DateRange june{QDate(2050, 6, 1), QDate(2050, 6, 30)};
    // Warm both once, then alternate so that load hits both alike.
    RefreshTimes warmUp, centuryRefresh, monthRefresh;
    timeRefresh(window, century100, warmUp);
    timeRefresh(window, june, warmUp);
    for (int i = 0; i < refreshes; ++i) {
        timeRefresh(window, century100, centuryRefresh);
        timeRefresh(window, june, monthRefresh);
    }
    std::printf("refreshing the shown overview on the 100-year log, %d interleaved runs each\n", refreshes);
    printRefresh("2000/01/01-2099/12/31:", centuryRefresh, 100);
    printRefresh("June 2050:", monthRefresh, 30);
    std::printf("load average at the end: %s\n", loadAverage().constData());
    return 0;
}
