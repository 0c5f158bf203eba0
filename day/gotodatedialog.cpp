/*
 * Builds a date picker around QCalendarWidget, with the header rearranged for Japanese and the
 * recorded days in bold. The constructor does all the setup, and some of its steps depend on
 * earlier ones. OK, Enter and a double-click all accept the dialog, after which the caller reads
 * selectedDate.
 */
#include "gotodatedialog.h"

#include "calendarcursor.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <utility>

namespace {

// The calendar's header reads "12月 2026", month first, whatever the
// locale; Japanese writes "2026年12月". The year button shows the year
// field's text, suffix included.
void showYearBeforeMonth(QCalendarWidget *calendar)
{
    // These are the object names of QCalendarWidget's internal parts, not public interface, so
    // each lookup may come back null; the header then stays as Qt lays it out.
    auto *yearField = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    auto *yearButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *monthButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    auto *navigation = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    auto *row = navigation ? qobject_cast<QBoxLayout *>(navigation->layout()) : nullptr;
    if (!yearField || !yearButton || !monthButton || !row)
        return;
    yearField->setSuffix(QStringLiteral("年"));
    row->removeWidget(yearButton);
    // The month button's index is taken after the year button has left the row, so inserting there
    // puts the year directly before the month.
    row->insertWidget(row->indexOf(monthButton), yearButton);
    QWidget::setTabOrder(yearButton, monthButton);
    // Redraws the year button with the suffix.
    const QDate shown = calendar->selectedDate();
    // Turns to another month and back, because asking for the page already shown would change
    // nothing. The detour stays within the year, and so within the date range: July goes through
    // 8, December through 12 % 12 + 1 = 1.
    calendar->setCurrentPage(shown.year(), shown.month() % 12 + 1);
    calendar->setCurrentPage(shown.year(), shown.month());
}

} // namespace

GoToDateDialog::GoToDateDialog(QDate shown, const QList<QDate> &recorded, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("goToDateDialog"));
    setWindowTitle(QStringLiteral("日付を指定"));
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setAccessibleName(QStringLiteral("カレンダー"));
    // The calendar's own parts have no names to speak.
    for (const auto &[part, spoken] : {std::pair{"qt_calendar_prevmonth", "前の月"},
                                       std::pair{"qt_calendar_nextmonth", "次の月"},
                                       std::pair{"qt_calendar_calendarview", "日付"}}) {
        if (auto *widget = m_calendar->findChild<QWidget *>(QLatin1String(part)))
            widget->setAccessibleName(QString::fromUtf8(spoken));
    }
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // Comes after the locale, which brings a first weekday of its own.
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Set before the selected date, which the calendar holds to the range in force at that moment.
    m_calendar->setDateRange(CalendarCursor::firstDate(), CalendarCursor::lastDate());
    m_calendar->setSelectedDate(shown);
    // Needs the selected date in place, since it returns to that date's month after redrawing.
    showYearBeforeMonth(m_calendar);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QDate date : recorded)
        m_calendar->setDateTextFormat(date, bold);
    // Enter on the calendar and a double-click on a day both activate it.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
    // Lets the arrow keys and Enter work on the days as soon as the dialog opens.
    m_calendar->setFocus();
}

QDate GoToDateDialog::selectedDate() const
{
    // Gives the highlighted day even after a cancel, so the caller must check the dialog's result
    // first.
    return m_calendar->selectedDate();
}
