#pragma once

#include "overview.h"

#include <QDialog>

class QDateEdit;

// Asks for a span of days, both ends included; the last day is never
// before the first.
class RangeDialog : public QDialog
{
    Q_OBJECT

public:
    RangeDialog(const QString &title, const DateRange &proposed, QWidget *parent = nullptr);

    DateRange range() const;

private:
    QDateEdit *m_first;
    QDateEdit *m_last;
};
