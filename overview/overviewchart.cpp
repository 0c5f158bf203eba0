#include "overviewchart.h"

#include "overviewsheet.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const PerMeal<QColor> kMealColours{QColor(0xf2, 0xb1, 0x34), QColor(0x5f, 0xa5, 0x5a),
                                   QColor(0x3a, 0x6e, 0xa5)};

// A line across every bar at height kcal. Categories sit at 0, 1, ...: the
// line reaches from the left edge of the first to the right edge of the last.
QLineSeries *levelLine(const char *objectName, const QString &name, double kcal, qsizetype bars,
                       const QPen &pen)
{
    auto *line = new QLineSeries;
    line->setObjectName(QLatin1String(objectName));
    line->setName(name);
    line->append(-0.5, kcal);
    line->append(double(std::max<qsizetype>(bars, 1)) - 0.5, kcal);
    line->setPen(pen);
    return line;
}

} // namespace

QChart *overviewChart(const OverviewSheet &sheet)
{
    auto *chart = new QChart;
    chart->setObjectName(QStringLiteral("overviewChart"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    auto *bars = new QStackedBarSeries;
    bars->setObjectName(QStringLiteral("mealBars"));
    QStringList labels;
    double highest = 0;
    for (const OverviewBar &bar : sheet.bars) {
        labels.append(bar.label);
        highest = std::max(highest, bar.calories[Meal::Breakfast] + bar.calories[Meal::Lunch]
                                        + bar.calories[Meal::Dinner]);
    }
    for (const Meal meal : kMeals) {
        auto *set = new QBarSet(mealLabel(meal));
        set->setColor(kMealColours[meal]);
        set->setBorderColor(kMealColours[meal].darker(140));
        for (const OverviewBar &bar : sheet.bars)
            set->append(bar.calories[meal]);
        bars->append(set);
    }
    bars->setBarWidth(0.7);
    chart->addSeries(bars);

    QPen targetPen(QColor(0xd0, 0x10, 0x10), 2, Qt::DashLine);
    QPen averagePen(QColor(0x7a, 0x4f, 0xa0), 2);
    QLineSeries *target =
        levelLine("targetLine", QStringLiteral("目標 %1 kcal").arg(sheet.target), sheet.target,
                  qsizetype(sheet.bars.size()), targetPen);
    QLineSeries *average = levelLine(
        "averageLine", QStringLiteral("平均 %1 kcal").arg(std::llround(sheet.average)),
        sheet.average, qsizetype(sheet.bars.size()), averagePen);
    chart->addSeries(target);
    chart->addSeries(average);

    auto *dates = new QBarCategoryAxis;
    dates->setObjectName(QStringLiteral("dateAxis"));
    dates->setTitleText(QStringLiteral("日付"));
    dates->append(labels);
    // Many long labels stand upright, whole rather than cut to "…".
    qsizetype longest = 0;
    for (const QString &label : labels)
        longest = std::max(longest, label.size());
    dates->setLabelsAngle(labels.size() * (longest + 1) > 100 ? -90 : 0);
    dates->setTruncateLabels(false);
    auto *kcal = new QValueAxis;
    kcal->setObjectName(QStringLiteral("kcalAxis"));
    kcal->setTitleText(QStringLiteral("kcal"));
    kcal->setLabelFormat(QStringLiteral("%d"));
    kcal->setRange(0, std::max({highest, double(sheet.target), sheet.average, 100.0}) * 1.1);
    kcal->applyNiceNumbers();
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(kcal, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(dates);
        series->attachAxis(kcal);
    }
    return chart;
}
