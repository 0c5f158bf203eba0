#pragma once

#include <QObject>

class OverviewWindow;
class CPomariDoc;
class CPomariView;
class DailyTarget;
class DocumentCommands;
class FoodCatalog;
class QWidget;
struct OverviewSheet;

// The commands on a range of the log: the overview window (集計), the
// print and PDF of its range, and the CSV export. A range starts as the
// month of the day the view shows.
class OverviewCommands : public QObject
{
    Q_OBJECT

public:
    // window owns the overview window and the dialogs; exports are written
    // through commands. All of them must outlive this object.
    OverviewCommands(const CPomariDoc &document, const FoodCatalog &catalog,
                     const DailyTarget &dailyTarget, CPomariView &view,
                     DocumentCommands &commands, QWidget *window);

    // The overview window once it has been opened, shown or not.
    OverviewWindow *overviewWindow() const { return m_overview; }

    // Opens the overview window (at its remembered place) or brings it up.
    void showOverview();
    // Print and PDF take the overview's range while it is shown.
    void printOverview();
    void exportOverviewPdf();
    void exportCsv();
    // The catalog's figures changed.
    void refresh();
    // Closes the overview window, so that its place is remembered.
    void closeOverview();

private:
    OverviewSheet printedSheet() const;

    const CPomariDoc &m_document;
    const FoodCatalog &m_catalog;
    const DailyTarget &m_dailyTarget;
    CPomariView &m_view;
    DocumentCommands &m_commands;
    QWidget *m_window;
    OverviewWindow *m_overview = nullptr;
};
