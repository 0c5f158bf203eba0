// Opening the overview window (集計) on a month of a 100-year log against
// opening it on an empty log: construct, show and let it paint, in-process
// on the offscreen platform. Pairs are interleaved (empty, full, empty,
// ...) so that a change of machine load hits both sides; the report is the
// median of the pairs' ratios, against the target of 1.3x. A third side,
// a month of the same log past its last record, separates what the size of
// the log costs from what drawing a full month costs.
//
//   overviewwindow_bench CATALOG_DIR [PAIRS]   (default 40 pairs)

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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: overviewwindow_bench CATALOG_DIR [PAIRS]\n");
        return 2;
    }
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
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
    return 0;
}
