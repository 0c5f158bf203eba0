#include "overviewwindow.h"

#include "calendarcursor.h"
#include "dailytarget.h"
#include "overviewchart.h"
#include "pomaridoc.h"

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
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

const QString OverviewWindow::kGeometryKey = QStringLiteral("Overview/Geometry");

namespace {

QDateEdit *makeDateEdit(const char *objectName, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setDateRange(CalendarCursor::firstDate(), CalendarCursor::lastDate());
    return edit;
}

QLabel *makeNote(const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void fillRow(QTableWidget *table, int row, const QStringList &cells, bool emphasised)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells[column]);
        item->setTextAlignment(Qt::AlignVCenter
                               | (column == 0 ? Qt::AlignLeft
                                  : column == cells.size() - 1 ? Qt::AlignHCenter
                                                               : Qt::AlignRight));
        if (emphasised) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        table->setItem(row, column, item);
    }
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
    m_chartView->setMinimumHeight(200);
    // The table reaches every day of the chart by keyboard.
    m_chartView->setFocusPolicy(Qt::NoFocus);
    m_chartView->viewport()->setAccessibleName(QStringLiteral("グラフ"));

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("overviewTable"));
    m_table->setAccessibleName(QStringLiteral("日ごとの集計"));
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
    splitter->setObjectName(QStringLiteral("overviewSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_chartView);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(selector);
    layout->addLayout(titleRow);
    layout->addWidget(splitter, 1);
    resize(780, 640);

    connect(m_weekButton, &QRadioButton::clicked, this,
            [this] { setRange(RangeKind::Week, weekOf(anchor())); });
    connect(m_monthButton, &QRadioButton::clicked, this,
            [this] { setRange(RangeKind::Month, monthOf(anchor())); });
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
    connect(m_table, &QTableWidget::activated, this, [this](const QModelIndex &index) {
        if (size_t(index.row()) < m_sheet.rows.size())
            emit dayActivated(m_sheet.rows[size_t(index.row())].date);
    });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    connect(&document, &CPomariDoc::contentsChanged, this, &OverviewWindow::refresh);
    connect(&document, &CPomariDoc::logReplaced, this, &OverviewWindow::refresh);
    connect(&target, &DailyTarget::changed, this, &OverviewWindow::refresh);

    showAround(CalendarCursor().date());
}

void OverviewWindow::showAround(QDate date)
{
    m_anchor = date;
    m_revealAnchor = true;
    switch (m_kind) {
    case RangeKind::Week:
        setRange(m_kind, weekOf(date));
        break;
    case RangeKind::Month:
        setRange(m_kind, monthOf(date));
        break;
    case RangeKind::Period:
        setRange(m_kind, {date, date.addDays(std::max<qint64>(m_range.dayCount(), 1) - 1)});
        break;
    }
}

void OverviewWindow::setRange(RangeKind kind, const DateRange &range)
{
    m_kind = kind;
    m_range = range;
    m_settingRange = true;
    m_weekButton->setChecked(kind == RangeKind::Week);
    m_monthButton->setChecked(kind == RangeKind::Month);
    m_periodButton->setChecked(kind == RangeKind::Period);
    m_fromEdit->setDate(range.first);
    m_toEdit->setDate(range.last);
    m_settingRange = false;
    refresh();
}

QDate OverviewWindow::anchor() const
{
    // The day shown when the window opened, until the range leaves it.
    return m_anchor >= m_range.first && m_anchor <= m_range.last ? m_anchor : m_range.first;
}

void OverviewWindow::periodEdited()
{
    if (m_settingRange)
        return;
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
    m_sheet = overviewSheet(aggregate(m_document.log(), m_catalog, m_range), m_target.kcal(),
                            m_target.nutrientGoals());
    m_titleLabel->setText(m_sheet.title);

    QChart *old = m_chartView->chart();
    QChart *chart = overviewChart(m_sheet, m_chartMode);
    m_chartView->setChart(chart);
    delete old;
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            connect(bars, &QAbstractBarSeries::doubleClicked, this, &OverviewWindow::activateBar);
    }

    m_table->clearContents();
    m_table->setColumnCount(int(m_sheet.columns.size()));
    m_table->setHorizontalHeaderLabels(m_sheet.columns);
    const int rows = int(m_sheet.rows.size());
    m_table->setRowCount(rows + 2);
    for (int row = 0; row < rows; ++row)
        fillRow(m_table, row, m_sheet.rows[size_t(row)].cells, false);
    fillRow(m_table, rows, m_sheet.totalRow, true);
    fillRow(m_table, rows + 1, m_sheet.averageRow, true);
    if (m_revealAnchor) {
        m_revealAnchor = false;
        const auto shown = std::ranges::find(m_sheet.rows, m_anchor, &OverviewRow::date);
        if (shown != m_sheet.rows.end()) {
            const int row = int(shown - m_sheet.rows.begin());
            m_table->setCurrentCell(row, 0);
            m_table->scrollToItem(m_table->item(row, 0), QAbstractItemView::PositionAtCenter);
        }
    }
    // The date and the marks as wide as they need, measured once per
    // refresh; the kcal columns share the rest.
    QHeaderView *header = m_table->horizontalHeader();
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const bool figures = column > 0 && column < m_table->columnCount() - 1;
        header->setSectionResizeMode(column, figures ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!figures)
            m_table->resizeColumnToContents(column);
    }

    m_completeLabel->setText(m_sheet.completeMeals);
    m_saltLabel->setText(m_sheet.saltSummary);
    m_balanceLabel->setText(m_sheet.balanceSummary);
    m_unknownLabel->setText(m_sheet.unknownFoods);
    m_unknownLabel->setVisible(!m_sheet.unknownFoods.isEmpty());
}

void OverviewWindow::activateBar(int index)
{
    if (index >= 0 && size_t(index) < m_sheet.bars.size())
        emit dayActivated(m_sheet.bars[size_t(index)].date);
}

void OverviewWindow::readGeometry(const QSettings &settings)
{
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
}

void OverviewWindow::writeGeometry(QSettings &settings) const
{
    settings.setValue(kGeometryKey, saveGeometry());
}

void OverviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void OverviewWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit hidden();
}
