#pragma once

#include "calendarcursor.h"
#include "daysummary.h"
#include "foodcatalog.h"

#include <QFont>
#include <QWidget>

#include <optional>

class CPomariDoc;
class QLabel;
class QListWidget;

// The day view: one day's three meals with their calories, the date line
// and the total line. It holds nothing it shows: every refresh composes the
// summary afresh from the cursor, the document and the catalog.
class CPomariView : public QWidget
{
    Q_OBJECT

public:
    // Starts at today's local date; the catalog is loaded separately.
    explicit CPomariView(CPomariDoc *document, QWidget *parent = nullptr,
                         const CalendarCursor &cursor = CalendarCursor());

    std::optional<CatalogError> LoadFoodCatalog(const QString &dir);

    QString GetDateKey() const { return m_cursor.GetDateKey(); }
    const CalendarCursor &cursor() const { return m_cursor; }

public slots:
    // Shows the current summary; called whenever it may have changed.
    void refresh();
    // Edits the shown day's meals in the meal entry dialog.
    void OnInput();
    void OnNextDay();
    void OnPrevDay();

private:
    CPomariDoc *m_document;
    CalendarCursor m_cursor;
    FoodCatalog m_catalog;
    QListWidget *m_breakfastList;
    QListWidget *m_lunchList;
    QListWidget *m_dinnerList;
    QLabel *m_dateLabel;
    QLabel *m_totalLabel;
    QFont m_labelFont;
};
