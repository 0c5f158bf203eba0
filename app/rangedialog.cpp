/*
 * Lets the user pick a first and a last day in two linked date edits. Changing either edit pulls
 * the other along when the two would cross, and range() reads both back. Callers may add check
 * boxes, which go into the same form above the buttons.
 */
#include "rangedialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace {

QDateEdit *dateEdit(const char *objectName, QDate date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    // The dates a log's key can name.
    edit->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    return edit;
}

} // namespace

RangeDialog::RangeDialog(const QString &title, const DateRange &proposed, QWidget *parent)
    : QDialog(parent)
    , m_first(dateEdit("firstDateEdit", proposed.first, this))
    , m_last(dateEdit("lastDateEdit", proposed.last, this))
{
    setObjectName(QStringLiteral("rangeDialog"));
    setWindowTitle(title);
    // Each end keeps the other in order, so OK always gives a range.
    connect(m_first, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Moving the other edit fires its dateChanged in turn, but that handler then finds equal
        // dates and stops. With the last day at 2024/05/03, choosing 2024/05/10 as the first moves
        // the last to 2024/05/10.
        if (m_last->date() < date)
            m_last->setDate(date);
    });
    connect(m_last, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (m_first->date() > date)
            m_first->setDate(date);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("開始日(&F):"), m_first);
    layout->addRow(QStringLiteral("終了日(&L):"), m_last);
    layout->addRow(buttons);
}

DateRange RangeDialog::range() const
{
    return {m_first->date(), m_last->date()};
}

QCheckBox *RangeDialog::addOption(const char *objectName, const QString &text)
{
    auto *box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(objectName));
    // The cast relies on the constructor having installed a QFormLayout. The first option goes in
    // at row 2 of three, the next at row 3, so options keep the order they were added.
    auto *form = static_cast<QFormLayout *>(layout());
    // Above the buttons, which stay last.
    form->insertRow(form->rowCount() - 1, box);
    return box;
}
