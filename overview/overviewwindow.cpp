/*
 * Shows the totals of a week, a month or a free period as a chart above a table, with notes below.
 * The buttons, the date fields and showAround all end in setRange, which stores the range, brings
 * the controls in line with it and calls refresh. There the log is aggregated afresh and the
 * resulting sheet goes into the table model, from which the chart and the labels are filled too,
 * so that all of them show the same data. Changes of the document or the daily target lead to
 * refresh as well. While the window is hidden refresh does nothing, and showEvent makes up for it.
 */
#include "overviewwindow.h"

#include "calendarcursor.h"
#include "dailytarget.h"
#include "overviewchart.h"
#include "overviewtablemodel.h"
#include "pomaridoc.h"
#include "windowplacement.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Shared by readGeometry and writeGeometry. With another key, a position stored earlier would no
// longer be found.
const QString OverviewWindow::kGeometryKey = QStringLiteral("Overview/Geometry");

namespace {

QDateEdit *makeDateEdit(const char *objectName, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // Holds both ends of a period to the dates CalendarCursor allows.
    edit->setDateRange(CalendarCursor::firstDate(), CalendarCursor::lastDate());
    return edit;
}

// Wrapping keeps a long note from forcing the window wider, and its text can be selected with the
// mouse to be copied.
QLabel *makeNote(const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

OverviewWindow::OverviewWindow(const CPomariDoc &document, const FoodCatalog &catalog,
                                 const DailyTarget &target, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_document(document)
    , m_catalog(catalog)
    , m_target(target)
{
    setObjectName(QStringLiteral("overviewWindow"));
    setWindowTitle(QStringLiteral("集計"));

    m_weekButton = new QRadioButton(QStringLiteral("週(&W)"), this);
    m_weekButton->setObjectName(QStringLiteral("weekButton"));
    m_monthButton = new QRadioButton(QStringLiteral("月(&M)"), this);
    m_monthButton->setObjectName(QStringLiteral("monthButton"));
    m_periodButton = new QRadioButton(QStringLiteral("期間(&P)"), this);
    m_periodButton->setObjectName(QStringLiteral("periodButton"));
    m_fromEdit = makeDateEdit("fromEdit", this);
    m_toEdit = makeDateEdit("toEdit", this);
    m_fromEdit->setAccessibleName(QStringLiteral("期間の始め"));
    m_toEdit->setAccessibleName(QStringLiteral("期間の終わり"));
    auto *previous = new QPushButton(QStringLiteral("←"), this);
    previous->setObjectName(QStringLiteral("previousRangeButton"));
    previous->setToolTip(QStringLiteral("前の期間"));
    previous->setAccessibleName(previous->toolTip());
    auto *next = new QPushButton(QStringLiteral("→"), this);
    next->setObjectName(QStringLiteral("nextRangeButton"));
    next->setToolTip(QStringLiteral("次の期間"));
    next->setAccessibleName(next->toolTip());
    // Both buttons are measured with the same arrow, so that they come out equally wide.
    for (QPushButton *button : {previous, next})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("→")) + 24);

    auto *selector = new QHBoxLayout;
    selector->addWidget(m_weekButton);
    selector->addWidget(m_monthButton);
    selector->addWidget(m_periodButton);
    selector->addSpacing(8);
    selector->addWidget(m_fromEdit);
    selector->addWidget(new QLabel(QStringLiteral("〜"), this));
    selector->addWidget(m_toEdit);
    selector->addSpacing(8);
    selector->addWidget(previous);
    selector->addWidget(next);
    selector->addStretch(1);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_titleLabel->setFont(titleFont);

    m_chartModeCombo = new QComboBox(this);
    m_chartModeCombo->setObjectName(QStringLiteral("chartModeCombo"));
    // The mode travels as item data, so the order and wording of the items can change without
    // touching the handler. The items are added before the handler is connected, because the first
    // one changes the current index and would otherwise call it during construction.
    m_chartModeCombo->addItem(QStringLiteral("カロリー"), int(ChartMode::Calories));
    m_chartModeCombo->addItem(QStringLiteral("塩分"), int(ChartMode::Salt));
    m_chartModeCombo->addItem(QStringLiteral("PFC バランス"), int(ChartMode::Balance));
    auto *chartModeLabel = new QLabel(QStringLiteral("グラフ(&G):"), this);
    chartModeLabel->setBuddy(m_chartModeCombo);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_titleLabel, 1);
    titleRow->addWidget(chartModeLabel);
    titleRow->addWidget(m_chartModeCombo);

    m_chartView = new QChartView(this);
    m_chartView->setObjectName(QStringLiteral("overviewChartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // Small enough to leave the window on a small or scaled screen.
    m_chartView->setMinimumHeight(120);
    // The table reaches every day of the chart by keyboard.
    m_chartView->setFocusPolicy(Qt::NoFocus);
    m_chartView->viewport()->setAccessibleName(QStringLiteral("グラフ"));

    m_tableModel = new OverviewTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("overviewTable"));
    m_table->setAccessibleName(QStringLiteral("集計表"));
    m_table->setModel(m_tableModel);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_completeLabel = makeNote("completeMealsLabel", this);
    m_saltLabel = makeNote("saltSummaryLabel", this);
    m_balanceLabel = makeNote("balanceSummaryLabel", this);
    m_unknownLabel = makeNote("unknownFoodsLabel", this);
    QLabel *legend = makeNote("balanceLegendLabel", this);
    legend->setText(balanceLegend());

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_table, 1);
    lowerLayout->addWidget(m_completeLabel);
    lowerLayout->addWidget(m_saltLabel);
    lowerLayout->addWidget(m_balanceLabel);
    lowerLayout->addWidget(m_unknownLabel);
    lowerLayout->addWidget(legend);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_splitter = splitter;
    splitter->setObjectName(QStringLiteral("overviewSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_chartView);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Remembers the chart's part of the height after the handle is moved: 240 above 360 gives 0.4.
    // resizeEvent applies it with setSizes, which does not emit this signal, so rounding there
    // does not creep into the share. The lower bound of 1 avoids a division by zero while both
    // heights are 0.
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_splitter->sizes();
        m_chartShare = double(sizes[0]) / std::max(1, sizes[0] + sizes[1]);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(selector);
    layout->addLayout(titleRow);
    layout->addWidget(splitter, 1);
    // A larger system font gets a larger window, so that the chart keeps
    // room for its axes' texts; readGeometry keeps it on the screen.
    resize(QSize(780, 640) * std::max(1.0, logicalDpiY() / 96.0));

    // clicked, unlike toggled, is not emitted by setChecked, so setRange can set the three buttons
    // without being called again from here.
    connect(m_weekButton, &QRadioButton::clicked, this,
            [this] { setRange(RangeKind::Week, weekOf(anchor())); });
    connect(m_monthButton, &QRadioButton::clicked, this,
            [this] { setRange(RangeKind::Month, monthOf(anchor())); });
    // The dates stay as they are. The new kind matters to the arrow buttons, which pass it to
    // shiftedRange.
    connect(m_periodButton, &QRadioButton::clicked, this,
            [this] { setRange(RangeKind::Period, m_range); });
    connect(previous, &QPushButton::clicked, this,
            [this] { setRange(m_kind, shiftedRange(m_range, m_kind, -1)); });
    connect(next, &QPushButton::clicked, this,
            [this] { setRange(m_kind, shiftedRange(m_range, m_kind, 1)); });
    connect(m_chartModeCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_chartMode = ChartMode(m_chartModeCombo->currentData().toInt());
        refresh();
    });
    connect(m_fromEdit, &QDateEdit::dateChanged, this, &OverviewWindow::periodEdited);
    connect(m_toEdit, &QDateEdit::dateChanged, this, &OverviewWindow::periodEdited);
    // Enter and a double-click on a row, as the style activates items.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        // The total and the average lie past the sheet's rows and have no date to open. A month or
        // year row sends its first day inside the range.
        if (size_t(index.row()) < sheet().rows.size())
            emit dayActivated(sheet().rows[size_t(index.row())].date);
    });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    connect(&document, &CPomariDoc::contentsChanged, this, &OverviewWindow::refresh);
    connect(&document, &CPomariDoc::logReplaced, this, &OverviewWindow::refresh);
    connect(&target, &DailyTarget::changed, this, &OverviewWindow::refresh);

    // Comes last, since setRange writes to the controls made above. Nothing is aggregated yet,
    // because refresh returns while the window is not visible.
    showAround(CalendarCursor().date());
}

void OverviewWindow::showAround(QDate date)
{
    m_anchor = date;
    // Stays set until a refresh of the visible window uses it, so a day asked for while the window
    // is hidden is still scrolled to once it is shown.
    m_revealAnchor = true;
    switch (m_kind) {
    case RangeKind::Week:
        setRange(m_kind, weekOf(date));
        break;
    case RangeKind::Month:
        setRange(m_kind, monthOf(date));
        break;
    case RangeKind::Period:
        // A free period keeps its length and starts at the given day: ten days moved to 14
        // December run from the 14th to the 23rd. An empty range counts as one day.
        setRange(m_kind, {date, date.addDays(std::max<qint64>(m_range.dayCount(), 1) - 1)});
        break;
    }
}

void OverviewWindow::setRange(RangeKind kind, const DateRange &range)
{
    m_kind = kind;
    m_range = range;
    // setDate emits dateChanged. Without this flag the first of the two calls would enter
    // periodEdited with one new and one old end, and a week or month would turn into a period.
    m_settingRange = true;
    m_weekButton->setChecked(kind == RangeKind::Week);
    m_monthButton->setChecked(kind == RangeKind::Month);
    m_periodButton->setChecked(kind == RangeKind::Period);
    m_fromEdit->setDate(range.first);
    m_toEdit->setDate(range.last);
    m_settingRange = false;
    refresh();
}

// Decides which week or month a click on those buttons leads to. With 14 December as the anchor
// and December shown, it is the week of the 14th; after moving on to January, it is the week of 1
// January. m_anchor itself is left alone, so going back to December finds the 14th again.
QDate OverviewWindow::anchor() const
{
    // The day shown when the window opened, until the range leaves it.
    return m_anchor >= m_range.first && m_anchor <= m_range.last ? m_anchor : m_range.first;
}

void OverviewWindow::periodEdited()
{
    if (m_settingRange)
        return;
    // sender() tells which field was edited, so this has to run as a slot of the two fields. With
    // 5 December at both ends, moving the start to the 10th gives 10 to 10, and moving the end to
    // the 1st gives 1 to 1. An edit also turns a week or month into a period.
    const QDate from = m_fromEdit->date();
    // A period ends no earlier than it starts: the other end follows.
    const QDate to = sender() == m_fromEdit ? std::max(from, m_toEdit->date()) : m_toEdit->date();
    setRange(RangeKind::Period, {std::min(from, to), to});
}

void OverviewWindow::refresh()
{
    // A hidden window catches up when it is shown again.
    if (!isVisible())
        return;
    // Has to come first: sheet() refers into the model, so everything below reads what is stored
    // here.
    m_tableModel->setSheet(overviewSheet(aggregate(m_document.log(), m_catalog, m_range),
                                         m_target.kcal(), m_target.nutrientGoals()));
    const OverviewSheet &shown = sheet();
    m_titleLabel->setText(shown.title);

    QChart *old = m_chartView->chart();
    QChart *chart = overviewChart(shown, m_chartMode);
    m_chartView->setChart(chart);
    // setChart leaves the previous chart to the caller, so it is deleted here, after the view has
    // let go of it.
    delete old;
    // The series belong to the new chart, so the double-click is connected anew on each refresh.
    // Series that are not bars are passed over.
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            connect(bars, &QAbstractBarSeries::doubleClicked, this, &OverviewWindow::activateBar);
    }

    // Done once per showAround, so that later refreshes do not scroll the table away from where
    // the user is. It has to follow setSheet, whose model reset clears the current row. A month or
    // year row is found when the anchor is its first day inside the range; with no match the
    // selection is left alone.
    if (m_revealAnchor) {
        m_revealAnchor = false;
        const auto anchorRow = std::ranges::find(shown.rows, m_anchor, &OverviewRow::date);
        if (anchorRow != shown.rows.end()) {
            const QModelIndex index = m_tableModel->index(int(anchorRow - shown.rows.begin()), 0);
            m_table->setCurrentIndex(index);
            m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
    }
    // The date and the marks as wide as they need, measured once per
    // refresh; the kcal columns share the rest.
    QHeaderView *header = m_table->horizontalHeader();
    const int columns = m_tableModel->columnCount();
    for (int column = 0; column < columns; ++column) {
        // Of 11 columns, 1 to 9 stretch, while 0 and 10 are fitted to their contents. The mode is
        // set before the fitting, because a stretched section does not take a width given to it.
        const bool figures = column > 0 && column < columns - 1;
        header->setSectionResizeMode(column, figures ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!figures)
            m_table->resizeColumnToContents(column);
    }

    m_completeLabel->setText(shown.completeMeals);
    m_saltLabel->setText(shown.saltSummary);
    m_balanceLabel->setText(shown.balanceSummary);
    // The short note leaves the table its room; the whole list is in the
    // tool tip (a paragraph, so that it wraps) and read to screen readers.
    m_unknownLabel->setText(shown.unknownFoodsShort);
    // The names are escaped because the tool tip is rich text, where a less-than sign in a name
    // would be read as the start of a tag.
    m_unknownLabel->setToolTip(shown.unknownFoods.isEmpty()
                                   ? QString()
                                   : QStringLiteral("<p>%1</p>").arg(shown.unknownFoods.toHtmlEscaped()));
    m_unknownLabel->setAccessibleDescription(shown.unknownFoods);
    m_unknownLabel->setVisible(!shown.unknownFoods.isEmpty());
}

// Rows and bars are built in the same order, so a bar leads to the same date as the row with its
// index. An index outside the sheet is ignored.
void OverviewWindow::activateBar(int index)
{
    if (index >= 0 && size_t(index) < sheet().bars.size())
        emit dayActivated(sheet().bars[size_t(index)].date);
}

const OverviewSheet &OverviewWindow::sheet() const
{
    return m_tableModel->sheet();
}

void OverviewWindow::readGeometry(const QSettings &settings)
{
    const QWidget *main = parentWidget();
    // The main window's screen is used where there is one, so this window opens on the same
    // display. The frame widths are the gaps between its outer and inner rectangle: an inner left
    // edge at 108 and an outer one at 100 give 8.
    const QRect screen = (main ? main : this)->screen()->availableGeometry();
    // The window manager frames this window as it frames the main window.
    const QMargins frame = main ? QMargins(main->geometry().left() - main->frameGeometry().left(),
                                           main->geometry().top() - main->frameGeometry().top(),
                                           main->frameGeometry().right() - main->geometry().right(),
                                           main->frameGeometry().bottom() - main->geometry().bottom())
                                : QMargins();
    // Fails while nothing is stored. A restored place is still fitted to the screen, which may be
    // another or a smaller one by now; without a stored place the window goes beside the main
    // window, if there is one.
    const bool restored = restoreGeometry(settings.value(kGeometryKey).toByteArray());
    // Placing works with the outer size, frame included, while setGeometry takes the area inside
    // the frame. The margins are therefore added here and removed again at the end.
    const QRect wanted = geometry().marginsAdded(frame);
    const QRect placed = restored || !main ? fittedOnScreen(screen, wanted)
                                           : placeBeside(screen, main->frameGeometry(), wanted.size());
    setGeometry(placed.marginsRemoved(frame));
}

void OverviewWindow::writeGeometry(QSettings &settings) const
{
    // These are the bytes that restoreGeometry reads back in readGeometry.
    settings.setValue(kGeometryKey, saveGeometry());
}

void OverviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window already counts as visible at this point, so refresh does not return early and
    // takes in all changes made while it was hidden.
    refresh();
}

void OverviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The chart keeps the share of the height it had: left alone, the
    // splitter hands all of a change to the table.
    const QList<int> sizes = m_splitter->sizes();
    // The chart gets the rounded part and the lower half the remainder, so the two add up to the
    // full height: 505 at a share of 0.4 gives 202 and 303.
    const int total = sizes[0] + sizes[1];
    const int chart = int(std::lround(total * m_chartShare));
    m_splitter->setSizes({chart, total - chart});
}

void OverviewWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closing the window hides it too, so this one signal covers both ways.
    emit hidden();
}
