#pragma once

#include "calendarcursor.h"
#include "daysummary.h"
#include "foodcatalog.h"
#include "quickadddialog.h"

#include <QFont>
#include <QWidget>

class CPomariDoc;
class EditHistory;
class QLabel;
class QListWidget;

// The day view: one day's three meals with their calories, the date line
// and the total line. It holds nothing it shows: every refresh composes the
// summary afresh from the cursor, the document and the catalog. It changes
// the log only through steps of the edit history.
class CPomariView : public QWidget
{
    Q_OBJECT

public:
    // Starts at today's local date. The document, the catalog and the
    // history must outlive the view.
    CPomariView(CPomariDoc &document, const FoodCatalog &catalog, EditHistory &history,
                QWidget *parent = nullptr, const CalendarCursor &cursor = CalendarCursor());

    EditHistory &history() const { return m_history; }
    const FoodCatalog &catalog() const { return m_catalog; }

    QString GetDateKey() const { return m_cursor.GetDateKey(); }
    const CalendarCursor &cursor() const { return m_cursor; }
    // Shows date (within the cursor's range).
    void showDate(QDate date);
    // How Quick add registers a food that nothing matches; it must reload
    // the catalog the view holds.
    void setFoodRegistration(QuickAddDialog::FoodRegistration registration)
    {
        m_foodRegistration = std::move(registration);
    }

public slots:
    // Shows the current summary; called whenever it may have changed.
    void refresh();
    // Edits the shown day's meals in the meal entry dialog.
    void OnInput();
    void OnNextDay();
    void OnPrevDay();
    // Adds foods to the shown day one at a time in the Quick add dialog,
    // each as one step of the history.
    void OnQuickAdd();

    // Appends the previous day's three lists to the shown day, one step.
    void OnCopyPreviousDay();
    // Puts the shown day's lists on the clipboard, with its summary as text.
    void OnCopy();
    // Appends the lists on the clipboard to the shown day, one step.
    void OnPaste();

    // Shows the date chosen in the 日付を指定 calendar.
    void OnGoToDate();
    void OnToday();

signals:
    // A note for the status bar.
    void statusMessage(const QString &text);
    // Where the records of a log just opened are, when the day shown has
    // none; empty when it has some or the log has none.
    void recordRangeNote(const QString &note);
    // The day shown and its total, after every refresh.
    void dayShown(QDate date, qint64 total);
    // What the shown day's foods give of each nutrient, after every refresh.
    void nutrientsShown(const NutrientTotals &nutrients);

private:
    // Removes the entry selected in meal's list from the shown day, one step.
    void removeSelectedEntry(Meal meal);
    // Appends other to the shown day as one step named what.
    void appendToShownDay(const DayEntries &other, const QString &what);

    CPomariDoc &m_document;
    const FoodCatalog &m_catalog;
    EditHistory &m_history;
    QuickAddDialog::FoodRegistration m_foodRegistration;
    CalendarCursor m_cursor;
    PerMeal<QListWidget *> m_lists;
    QLabel *m_dateLabel;
    QLabel *m_totalLabel;
    QFont m_labelFont;
    // Whether the status bar has said that quick add searches without
    // readings.
    bool m_toldReadingsOff = false;
};
