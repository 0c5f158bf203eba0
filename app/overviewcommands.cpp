/*
 * Shows one overview window for the log and turns a range of it into a print preview, a PDF or a
 * CSV file. Print and PDF both start from printedSheet, which aggregates the range into a sheet;
 * CSV asks for its range in a dialog instead. Both exports pass DocumentCommands::exportTo a
 * callback that makes the bytes. The window exists only after the first showOverview, so the
 * methods that use it test m_overview first.
 */
#include "overviewcommands.h"

#include "csvexport.h"
#include "dailytarget.h"
#include "documentcommands.h"
#include "overviewprint.h"
#include "overviewsheet.h"
#include "overviewwindow.h"
#include "pomariapp.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "rangedialog.h"

#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>

OverviewCommands::OverviewCommands(const CPomariDoc &document, const FoodCatalog &catalog,
                                   const DailyTarget &dailyTarget, CPomariView &view,
                                   DocumentCommands &commands, QWidget *window)
    : m_document(document)
    , m_catalog(catalog)
    , m_dailyTarget(dailyTarget)
    , m_view(view)
    , m_commands(commands)
    , m_window(window)
{
}

void OverviewCommands::showOverview()
{
    if (!m_overview) {
        m_overview = new OverviewWindow(m_document, m_catalog, m_dailyTarget, m_window);
        m_overview->readGeometry(QSettings(CPomariApp::kOrganization, CPomariApp::kApplication));
        // The overview may cover the main window, so choosing a day there also brings the main
        // window forward.
        connect(m_overview, &OverviewWindow::dayActivated, this, [this](QDate date) {
            m_view.showDate(date);
            m_window->raise();
            m_window->activateWindow();
        });
        connect(m_overview, &OverviewWindow::hidden, this, [this] {
            QSettings settings(CPomariApp::kOrganization, CPomariApp::kApplication);
            m_overview->writeGeometry(settings);
        });
    }
    // A window already on screen keeps its range and is only brought forward.
    if (!m_overview->isVisible())
        m_overview->showAround(m_view.cursor().date());
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

OverviewSheet OverviewCommands::printedSheet() const
{
    // A hidden window's range is ignored: with the cursor on 15 March and the overview closed, the
    // sheet covers March.
    const DateRange range = m_overview && m_overview->isVisible()
                                ? m_overview->range()
                                : monthOf(m_view.cursor().date());
    return overviewSheet(aggregate(m_document.log(), m_catalog, range), m_dailyTarget.kcal(),
                         m_dailyTarget.nutrientGoals());
}

void OverviewCommands::printOverview()
{
    // Taken once, so that each repaint of the preview, as after a change of page settings, draws
    // the same figures. Sheet and printer are declared before the dialog and so outlive it.
    const OverviewSheet sheet = printedSheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("集計 ") + sheet.title);
    QPrintPreviewDialog dialog(&printer, m_window);
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&sheet](QPrinter *target) { paintOverview(*target, sheet); });
    dialog.exec();
}

void OverviewCommands::exportOverviewPdf()
{
    // Made whole in memory and written atomically: a failed write leaves
    // an existing file as it was, never half a PDF.
    const OverviewSheet sheet = printedSheet();
    m_commands.exportTo(QStringLiteral("PDF に書き出す"),
                        {QStringLiteral("PDF ファイル (*.pdf)"), QStringLiteral("pdf")},
                        QStringLiteral("集計 %1.pdf").arg(sheet.title),
                        [&sheet] { return overviewPdf(sheet); });
}

void OverviewCommands::exportCsv()
{
    // Unlike print and PDF, this starts from the cursor's month even while the overview shows
    // another range.
    RangeDialog dialog(QStringLiteral("CSV ファイルにエクスポート"), monthOf(m_view.cursor().date()),
                       m_window);
    const QCheckBox *nutrients =
        dialog.addOption("nutrientsCheck", QStringLiteral("栄養素の列を加える(&N)"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DateRange range = dialog.range();
    // For 1 to 31 March 2024 the proposed name is pomari-20240301-20240331.csv. The callback holds
    // range by reference, so exportTo has to run it before returning.
    m_commands.exportTo(QStringLiteral("CSV ファイルにエクスポート"),
                        {QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral("csv")},
                        QStringLiteral("pomari-%1-%2.csv")
                            .arg(range.first.toString(u"yyyyMMdd"), range.last.toString(u"yyyyMMdd")),
                        [this, &range, withNutrients = nutrients->isChecked()] {
                            // The leading :: reaches the free function; the member of the same
                            // name would otherwise hide it.
                            return ::exportCsv(m_document.log(), m_catalog, range, withNutrients).bytes;
                        });
}

void OverviewCommands::refresh()
{
    if (m_overview)
        m_overview->refresh();
}

void OverviewCommands::closeOverview()
{
    if (m_overview)
        m_overview->close();
}
