#include "gotodatedialog.h"

#include "calendarcursor.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

GoToDateDialog::GoToDateDialog(QDate shown, const QList<QDate> &recorded, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("goToDateDialog"));
    setWindowTitle(QStringLiteral("日付を指定"));
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(CalendarCursor::firstDate(), CalendarCursor::lastDate());
    m_calendar->setSelectedDate(shown);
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
    m_calendar->setFocus();
}

QDate GoToDateDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}
