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

} // namespace

CInputDialog::CInputDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("inputDialog"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/input.json"), this);
    setFixedSize(form.size());
    m_itemEdit = form.control<QLineEdit>(QStringLiteral("itemEdit"));
    // The list box numbers do not follow the meals; the names do.
    m_breakfastListBox = form.control<QListWidget>(QStringLiteral("breakfastList"));
    m_lunchListBox = form.control<QListWidget>(QStringLiteral("lunchList"));
    m_dinnerListBox = form.control<QListWidget>(QStringLiteral("dinnerList"));

    const auto button = [&form](const char *name) {
        return form.control<QPushButton>(QLatin1String(name));
    };
    connect(button("pickButton"), &QPushButton::clicked, this, &CInputDialog::OnBnClickedPickItem);
    const std::pair<const char *, QListWidget *> adds[] = {{"addBreakfastButton", m_breakfastListBox},
                                                           {"addLunchButton", m_lunchListBox},
                                                           {"addDinnerButton", m_dinnerListBox}};
    for (const auto &[name, list] : adds)
        connect(button(name), &QPushButton::clicked, this, [this, list = list] { addPickedItem(list); });
    const std::pair<const char *, QListWidget *> deletes[] = {
        {"deleteBreakfastButton", m_breakfastListBox},
        {"deleteLunchButton", m_lunchListBox},
        {"deleteDinnerButton", m_dinnerListBox}};
    for (const auto &[name, list] : deletes)
        connect(button(name), &QPushButton::clicked, this, [list = list] { deleteSelectedEntry(list); });
    connect(button("okButton"), &QPushButton::clicked, this, &CInputDialog::accept);
    connect(button("cancelButton"), &QPushButton::clicked, this, &CInputDialog::reject);
}

void CInputDialog::showEvent(QShowEvent *event)
{
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CInputDialog::OnInitDialog()
{
    m_itemEdit->setText(m_item);
    const std::pair<QListWidget *, const ItemList *> lists[] = {
        {m_breakfastListBox, &m_breakfastItems},
        {m_lunchListBox, &m_lunchItems},
        {m_dinnerListBox, &m_dinnerItems}};
    for (const auto &[list, items] : lists) {
        for (const QString &item : *items)
            list->addItem(newEntryRow(item));
    }
}

void CInputDialog::OnBnClickedPickItem()
{
    CSelectItemDialog picker(this);
    picker.m_pCatalog = m_pCatalog;
    if (picker.exec() != QDialog::Accepted)
        return;
    m_item = picker.m_selection;
    m_itemEdit->setText(m_item);
}

void CInputDialog::addPickedItem(QListWidget *list)
{
    if (!m_item.isEmpty())
        list->addItem(newEntryRow(m_item));
}

void CInputDialog::deleteSelectedEntry(QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    delete list->takeItem(list->row(selected.first()));
    // The list would move the selection to the next entry; a second 削除
    // must not delete that one too.
    list->clearSelection();
}

void CInputDialog::accept()
{
    m_breakfastItems = entriesOf(m_breakfastListBox);
    m_lunchItems = entriesOf(m_lunchListBox);
    m_dinnerItems = entriesOf(m_dinnerListBox);
    QDialog::accept();
}
