/*
 * Builds a Qt chart from a sheet's bars in one of three modes. The function for the mode adds its
 * series and returns a Scale, from which overviewChart makes the value axis. Both axes are then
 * attached to every series in the chart, so the series have to be added before that. Bars stand at
 * whole positions on the date axis, and lines, bands and labels are placed in the same units. The
 * date labels are chosen again whenever the plot area changes.
 */
#include "overviewchart.h"

#include "axislabels.h"
#include "overviewsheet.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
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
    // Seven bars give a line from -0.5 to 6.5. Without bars it still spans one place, -0.5 to 0.5,
    // like the date axis.
    line->append(double(std::max<qsizetype>(bars, 1)) - 0.5, kcal);
    line->setPen(pen);
    return line;
}

// A band across every bar from low to high.
QAreaSeries *levelBand(const char *objectName, const QString &name, double low, double high,
                       qsizetype bars, const QColor &colour)
{
    QLineSeries *upper = levelLine("", QString(), high, bars, QPen());
    QLineSeries *lower = levelLine("", QString(), low, bars, QPen());
    auto *band = new QAreaSeries(upper, lower);
    // As children of the band, the edge lines are deleted with it.
    upper->setParent(band);
    lower->setParent(band);
    band->setObjectName(QLatin1String(objectName));
    band->setName(name);
    QColor fill = colour;
    // Alpha 60 of 255 keeps bars and band visible together.
    fill.setAlpha(60);
    band->setBrush(fill);
    band->setPen(QPen(colour, 1, Qt::DotLine));
    return band;
}

// What a mode says about its value axis: object name, title, printf-style label format and upper
// end. The lower end is 0 in each mode.
struct Scale
{
    const char *objectName;
    QString title;
    QString format;
    double top;
};

// Adds the calorie series; the scale they need.
Scale addCalories(QChart *chart, const OverviewSheet &sheet)
{
    auto *bars = new QStackedBarSeries;
    bars->setObjectName(QStringLiteral("mealBars"));
    double highest = 0;
    // The meals are stacked, so a bar is as high as their sum, not as the largest of them.
    for (const OverviewBar &bar : sheet.bars)
        highest = std::max(highest, bar.calories[Meal::Breakfast] + bar.calories[Meal::Lunch]
                                        + bar.calories[Meal::Dinner]);
    // One set per meal, holding one value per bar in bar order: a value's index in the set is its
    // position on the date axis.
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
    const qsizetype count = qsizetype(sheet.bars.size());
    chart->addSeries(levelLine("targetLine", QStringLiteral("目標 %1 kcal").arg(sheet.target),
                               sheet.target, count, targetPen));
    // The legend shows the average rounded, while the line stands at the exact value.
    chart->addSeries(levelLine("averageLine",
                               QStringLiteral("平均 %1 kcal").arg(std::llround(sheet.average)),
                               sheet.average, count, averagePen));
    // Leaves a tenth of headroom above the highest of bars, target and average: 1800, 2000 and
    // 1700 give 2200. The 100 keeps the axis from collapsing when all are 0.
    return {"kcalAxis", QStringLiteral("kcal"), QStringLiteral("%d"),
            std::max({highest, double(sheet.target), sheet.average, 100.0}) * 1.1};
}

// Works as addCalories does, in grams and with a single set, so the highest bar is simply the
// largest value.
Scale addSalt(QChart *chart, const OverviewSheet &sheet)
{
    auto *bars = new QBarSeries;
    bars->setObjectName(QStringLiteral("saltBars"));
    auto *set = new QBarSet(QStringLiteral("塩分"));
    const QColor colour(0x4a, 0x8a, 0xb0);
    set->setColor(colour);
    set->setBorderColor(colour.darker(140));
    double highest = 0;
    for (const OverviewBar &bar : sheet.bars) {
        set->append(bar.salt);
        highest = std::max(highest, bar.salt);
    }
    bars->append(set);
    bars->setBarWidth(0.7);
    chart->addSeries(bars);

    // The goal is kept in tenths of a gram: 65 puts the line at 6.5.
    const double target = sheet.goals.saltTenths / 10.0;
    const qsizetype count = qsizetype(sheet.bars.size());
    chart->addSeries(levelLine("saltTargetLine",
                               QStringLiteral("目標 %1 g 未満").arg(shownGrams(sheet.goals.saltTenths)),
                               target, count, QPen(QColor(0xd0, 0x10, 0x10), 2, Qt::DashLine)));
    chart->addSeries(levelLine("saltAverageLine",
                               QStringLiteral("平均 %1 g").arg(sheet.averageSalt, 0, 'f', 1),
                               sheet.averageSalt, count, QPen(QColor(0x7a, 0x4f, 0xa0), 2)));
    return {"gramsAxis", QStringLiteral("g"), QStringLiteral("%.1f"),
            std::max({highest, target, sheet.averageSalt, 1.0}) * 1.1};
}

// Colours and names are picked by the index into kEnergyNutrients, so the three must keep the same
// order. The sets stack in that order too, which puts C on top.
Scale addBalance(QChart *chart, const OverviewSheet &sheet)
{
    static const QColor colours[] = {QColor(0xd9, 0x5f, 0x5f), QColor(0xe8, 0xb5, 0x3c),
                                     QColor(0x6a, 0xa8, 0x5c)};
    static const QString names[] = {QStringLiteral("たんぱく質 (P)"), QStringLiteral("脂質 (F)"),
                                    QStringLiteral("炭水化物 (C)")};
    auto *bars = new QStackedBarSeries;
    bars->setObjectName(QStringLiteral("shareBars"));
    for (size_t i = 0; i < kEnergyNutrients.size(); ++i) {
        auto *set = new QBarSet(names[i]);
        set->setColor(colours[i]);
        set->setBorderColor(colours[i].darker(140));
        // A bar without shares adds 0 to each set; skipping it would move the later bars one place
        // to the left.
        for (const OverviewBar &bar : sheet.bars)
            set->append(bar.shares ? (*bar.shares)[i] : 0.0);
        bars->append(set);
    }
    bars->setBarWidth(0.7);
    chart->addSeries(bars);

    const qsizetype count = qsizetype(sheet.bars.size());
    const ShareRange protein = sheet.goals.shares[0];
    const ShareRange carbohydrate = sheet.goals.shares[2];
    chart->addSeries(levelBand("proteinBand",
                               QStringLiteral("P の目標 %1〜%2 %").arg(protein.low).arg(protein.high),
                               protein.low, protein.high, count, colours[0].darker(150)));
    // C fills the stack from the top, so its band is measured down from 100: a goal of 50 to 65 %
    // covers the heights 35 to 50.
    chart->addSeries(levelBand(
        "carbohydrateBand",
        QStringLiteral("C の目標 %1〜%2 %").arg(carbohydrate.low).arg(carbohydrate.high),
        100 - carbohydrate.high, 100 - carbohydrate.low, count, colours[2].darker(150)));
    return {"shareAxis", QStringLiteral("エネルギー比 %"), QStringLiteral("%d"), 100};
}

// Labels as many bars as fit side by side along axisLength.
void labelDates(QChart *chart, QCategoryAxis *axis, const QStringList &labels, double labelWidth,
                double axisLength)
{
    const QList<int> shown = labelledBars(int(labels.size()), labelWidth, axisLength);
    QStringList wanted;
    for (const int bar : shown)
        wanted.append(labels[bar]);
    // Besides saving work, this ends the round when the layout step below changes the plot area
    // and so calls this function again.
    if (axis->categoriesLabels() == wanted)
        return;
    // categoriesLabels returns a copy, so removing labels inside the loop does not disturb it.
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    // QCategoryAxis takes a category only if its end value is above the previous one's, so the old
    // labels are gone first and the bars come in ascending order.
    for (const int bar : shown)
        axis->append(labels[bar], bar);
    // Laid out now, not on the next turn of the event loop: a print
    // renders the chart as soon as it has its size.
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();
}

} // namespace

QChart *overviewChart(const OverviewSheet &sheet, ChartMode mode)
{
    auto *chart = new QChart;
    chart->setObjectName(QStringLiteral("overviewChart"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    Scale scale;
    switch (mode) {
    case ChartMode::Calories:
        scale = addCalories(chart, sheet);
        break;
    case ChartMode::Salt:
        scale = addSalt(chart, sheet);
        break;
    case ChartMode::Balance:
        scale = addBalance(chart, sheet);
        break;
    }

    QStringList labels;
    for (const OverviewBar &bar : sheet.bars)
        labels.append(bar.label);
    // Bars stand at 0, 1, ...; a label names the bar it stands under, and
    // only as many bars are labelled as the axis has room for.
    auto *dates = new QCategoryAxis;
    dates->setObjectName(QStringLiteral("dateAxis"));
    dates->setTitleText(QStringLiteral("日付"));
    dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dates->setRange(-0.5, double(std::max<qsizetype>(labels.size(), 1)) - 0.5);
    dates->setGridLineVisible(false);
    // Labels are shown whole; labelDates keeps them from colliding by leaving some out.
    dates->setTruncateLabels(false);
    const QFontMetricsF metrics(dates->labelsFont());
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The widest label sets the room for each, with two average characters as a gap.
    const double labelWidth = widest + metrics.averageCharWidth() * 2;
    labelDates(chart, dates, labels, labelWidth, chart->plotArea().width());
    // The labels are captured by value, as the sheet need not outlive this call. With dates as the
    // context object, the connection ends when the axis is deleted.
    QObject::connect(chart, &QChart::plotAreaChanged, dates,
                     [chart, dates, labels, labelWidth](const QRectF &plotArea) {
                         labelDates(chart, dates, labels, labelWidth, plotArea.width());
                     });
    auto *values = new QValueAxis;
    values->setObjectName(QLatin1String(scale.objectName));
    values->setTitleText(scale.title);
    values->setLabelFormat(scale.format);
    values->setRange(0, scale.top);
    // Works on the range set just before, and may move its ends to round numbers. Shares skip it
    // so that the axis ends at exactly 100.
    if (mode != ChartMode::Balance)
        values->applyNiceNumbers();
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // attachAxis needs axes the chart already has, so this follows both addAxis calls. It is what
    // ties lines and bars to one common scale.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(dates);
        series->attachAxis(values);
    }
    return chart;
}
