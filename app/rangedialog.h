#pragma once

#include "overview.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;

// Asks for a span of days, both ends included; the last day is never
// before the first.
class RangeDialog : public QDialog
{
    Q_OBJECT

public:
    RangeDialog(const QString &title, const DateRange &proposed, QWidget *parent = nullptr);

    DateRange range() const;
    // A check box under the dates, unchecked, for a choice of the caller's.
    QCheckBox *addOption(const char *objectName, const QString &text);

private:
    QDateEdit *m_first;
    QDateEdit *m_last;
};
