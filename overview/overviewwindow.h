#pragma once

#include "overview.h"
#include "overviewchart.h"
#include "overviewsheet.h"

#include <QDate>
#include <QWidget>

class CPomariDoc;
class DailyTarget;
class FoodCatalog;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSettings;
class QSplitter;
class QTableView;
class OverviewTableModel;

// The overview window (集計): a week, a month or a period of the log as a
// chart and a table, with the 一汁三菜 marks. Non-modal; it reads the log and
// follows its changes and the target's while it is shown.
class OverviewWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString kGeometryKey;

    // The document, the catalog and the target must outlive the window.
    OverviewWindow(const CPomariDoc &document, const FoodCatalog &catalog,
                    const DailyTarget &target, QWidget *parent = nullptr);

    // The range of the chosen kind around date (a period keeps its length
    // and starts at date). Choosing another kind keeps date while the
    // range holds it.
    void showAround(QDate date);
    RangeKind kind() const { return m_kind; }
    DateRange range() const { return m_range; }
    // What the window shows.
    const OverviewSheet &sheet() const;
    ChartMode chartMode() const { return m_chartMode; }

    void readGeometry(const QSettings &settings);
    void writeGeometry(QSettings &settings) const;

signals:
    // The user double-clicked a day (or a month: its first day in the range).
    void dayActivated(QDate date);
    void hidden();

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setRange(RangeKind kind, const DateRange &range);
    // The day a newly chosen kind is built around.
    QDate anchor() const;
    void periodEdited();
    void activateBar(int index);

    const CPomariDoc &m_document;
    const FoodCatalog &m_catalog;
    const DailyTarget &m_target;
    RangeKind m_kind = RangeKind::Month;
    DateRange m_range;
    QDate m_anchor;
    // The next refresh brings the anchor's row into view, once.
    bool m_revealAnchor = false;
    bool m_settingRange = false;
    ChartMode m_chartMode = ChartMode::Calories;

    QRadioButton *m_weekButton;
    QRadioButton *m_monthButton;
    QRadioButton *m_periodButton;
    QDateEdit *m_fromEdit;
    QDateEdit *m_toEdit;
    QLabel *m_titleLabel;
    QComboBox *m_chartModeCombo;
    QSplitter *m_splitter;
    // The chart's part of the splitter's height, as the user last set it.
    double m_chartShare = 0.5;
    QChartView *m_chartView;
    OverviewTableModel *m_tableModel;
    QTableView *m_table;
    QLabel *m_completeLabel;
    QLabel *m_saltLabel;
    QLabel *m_balanceLabel;
    QLabel *m_unknownLabel;
};
