/*
 * Copies the opener's item lists into one list box per meal when the dialog is first shown, and
 * copies the rows back only when it is accepted. In between, adding and deleting touch the list
 * boxes alone, so cancelling leaves the opener's lists as they were. Picking a food only sets
 * m_item; a meal's add button then puts that item into its list.
 */
#include "inputdialog.h"

#include "formtemplate.h"
#include "selectitemdialog.h"
#include "shownitem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

ItemList entriesOf(const QListWidget *list)
{
    ItemList items;
    items.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        items.append(entryOfRow(list->item(row)));
    return items;
}

// The form names each meal's controls after the meal: breakfastList,
// addBreakfastButton, deleteBreakfastButton.
QString controlName(QLatin1String prefix, Meal meal, QLatin1String suffix)
{
    QString name = mealJsonName(meal);
    if (!prefix.isEmpty())
        name[0] = name[0].toUpper();
    return prefix + name + suffix;
}

} // namespace

CInputDialog::CInputDialog(const FoodCatalog &catalog, QWidget *parent)
    : QDialog(parent)
    , m_catalog(catalog)
{
    setObjectName(QStringLiteral("inputDialog"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/input.json"), this);
    setFixedSize(form.size());
    m_itemEdit = form.control<QLineEdit>(QStringLiteral("itemEdit"));
    const auto button = [&form](const QString &name) { return form.control<QPushButton>(name); };
    // The list box numbers do not follow the meals; the names do.
    for (const Meal meal : kMeals) {
        QListWidget *list = form.control<QListWidget>(controlName({}, meal, QLatin1String("List")));
        m_listBoxes[meal] = list;
        // The pointer is captured by value because the loop's variable is gone by the time of a
        // click.
        connect(button(controlName(QLatin1String("add"), meal, QLatin1String("Button"))),
                &QPushButton::clicked, this, [this, list] { addPickedItem(list); });
        connect(button(controlName(QLatin1String("delete"), meal, QLatin1String("Button"))),
                &QPushButton::clicked, this, [list] { deleteSelectedEntry(list); });
    }
    connect(button(QStringLiteral("pickButton")), &QPushButton::clicked, this,
            &CInputDialog::OnBnClickedPickItem);
    connect(button(QStringLiteral("okButton")), &QPushButton::clicked, this, &CInputDialog::accept);
    connect(button(QStringLiteral("cancelButton")), &QPushButton::clicked, this,
            &CInputDialog::reject);
}

ItemList &CInputDialog::items(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return m_breakfastItems;
    case Meal::Lunch: return m_lunchItems;
    case Meal::Dinner: break;
    }
    return m_dinnerItems;
}

void CInputDialog::showEvent(QShowEvent *event)
{
    // A dialog can be shown more than once, and filling it again would double the rows. The
    // constructor is too early, as the opener sets the lists after it.
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CInputDialog::OnInitDialog()
{
    m_itemEdit->setText(m_item);
    for (const Meal meal : kMeals) {
        for (const QString &item : items(meal))
            m_listBoxes[meal]->addItem(newEntryRow(item));
    }
}

void CInputDialog::OnBnClickedPickItem()
{
    CSelectItemDialog picker(m_catalog, this);
    if (picker.exec() != QDialog::Accepted)
        return;
    m_item = picker.m_selection;
    m_itemEdit->setText(m_item);
}

void CInputDialog::addPickedItem(QListWidget *list)
{
    // The picked item stays after being added, so another click adds it again, to this meal or
    // another.
    if (!m_item.isEmpty())
        list->addItem(newEntryRow(m_item));
}

void CInputDialog::deleteSelectedEntry(QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem hands the row over to the caller, who has to delete it.
    delete list->takeItem(list->row(selected.first()));
    // The list would move the selection to the next entry; a second 削除
    // must not delete that one too.
    list->clearSelection();
}

void CInputDialog::accept()
{
    // The lists must be filled before QDialog::accept, which ends exec() and tells listeners that
    // the result is ready.
    for (const Meal meal : kMeals)
        items(meal) = entriesOf(m_listBoxes[meal]);
    QDialog::accept();
}
