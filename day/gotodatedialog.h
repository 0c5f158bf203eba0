#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QCalendarWidget;

// 日付を指定: a month calendar in Japanese, weeks starting on Sunday, with
// the days that hold records in bold. Enter or a double-click on a day
// accepts it.
class GoToDateDialog : public QDialog
{
    Q_OBJECT

public:
    // recorded: the dates with records, ascending (see recordedDates).
    GoToDateDialog(QDate shown, const QList<QDate> &recorded, QWidget *parent = nullptr);

    QDate selectedDate() const;

private:
    QCalendarWidget *m_calendar;
};
