/*
 * Fills a category box and an item list from the catalog and hands back the entry of the selected
 * row. The constructor builds and wires the controls but leaves them empty; the first show fills
 * them, and each later category change rebuilds the list. Nothing is selected after a rebuild, a
 * state that both the key handling and accept test for. Accepting stores the entry before the
 * dialog closes.
 */
#include "selectitemdialog.h"

#include "foodcatalog.h"
#include "formtemplate.h"
#include "shownitem.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

CSelectItemDialog::CSelectItemDialog(const FoodCatalog &catalog, QWidget *parent)
    : QDialog(parent)
    , m_catalog(catalog)
{
    setObjectName(QStringLiteral("selectItemDialog"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/selectitem.json"), this);
    setFixedSize(form.size());
    m_categoryCombo = form.control<QComboBox>(QStringLiteral("categoryCombo"));
    m_itemListBox = form.control<QListWidget>(QStringLiteral("itemList"));
    // Only the selected position chooses a category: typed text must never
    // select one, so the edit field gets no completion and no matching.
    m_categoryCombo->setCompleter(nullptr);
    // Needs a form that makes the combo box editable, since lineEdit() is null otherwise.
    disconnect(m_categoryCombo->lineEdit(), &QLineEdit::editingFinished, m_categoryCombo, nullptr);
    m_itemListBox->installEventFilter(this);
    connect(form.control<QPushButton>(QStringLiteral("okButton")), &QPushButton::clicked, this,
            &CSelectItemDialog::accept);
    connect(form.control<QPushButton>(QStringLiteral("cancelButton")), &QPushButton::clicked,
            this, &CSelectItemDialog::reject);
}

void CSelectItemDialog::showEvent(QShowEvent *event)
{
    // A dialog hidden and shown again gets another show event; the flag keeps the categories from
    // being added twice.
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSelectItemDialog::OnInitDialog()
{
    for (const QString &name : FoodCatalog::categoryNames())
        m_categoryCombo->addItem(name);
    m_categoryCombo->setCurrentIndex(0);
    OnCbnSelchangeCategory();
    // Connected only after the box is filled, so adding the categories does not rebuild the list;
    // the direct call above fills it once.
    connect(m_categoryCombo, &QComboBox::currentIndexChanged, this,
            &CSelectItemDialog::OnCbnSelchangeCategory);
}

void CSelectItemDialog::OnCbnSelchangeCategory()
{
    m_itemListBox->clear();
    const int category = m_categoryCombo->currentIndex();
    // The index is -1 when no category is current. The list was cleared first, so it stays empty
    // instead of showing the previous category's items.
    if (category < 0 || category >= FoodCatalog::kCategoryCount)
        return;
    for (const QString &item : m_catalog.GetCategoryItems(category)) {
        QListWidgetItem *row = newEntryRow(item);
        // Calories while choosing: the same figure the day view will count.
        const std::optional<Food> food = m_catalog.findFood(item);
        // An entry the catalog cannot find shows 0 kcal. Salt is appended only when the food has a
        // value for it, so a food of 250 kcal without one ends at "250 kcal".
        row->setToolTip(QStringLiteral("%1 %2 kcal").arg(row->text()).arg(food ? food->calories : 0)
                        + (food && food->nutrients.salt
                               ? QStringLiteral("　塩分 %1 g").arg(gramsText(*food->nutrients.salt))
                               : QString()));
        // The list takes ownership of the row, and clear() deletes it at the next rebuild.
        m_itemListBox->addItem(row);
    }
    m_itemListBox->clearSelection();
}

bool CSelectItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The list's current row is the first one before anything is selected,
    // so Down would step past it: with nothing selected, Down and Home
    // select the first row.
    if (watched == m_itemListBox && event->type() == QEvent::KeyPress
        && m_itemListBox->selectedItems().isEmpty() && m_itemListBox->count() > 0) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys on the numeric keypad carry KeypadModifier, so it is masked out; Shift+Down
        // and the like still go to the list.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Home)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_itemListBox->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            // Consumes the key: passed on, Down would move from row 0 to row 1.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSelectItemDialog::accept()
{
    const QList<QListWidgetItem *> selected = m_itemListBox->selectedItems();
    if (selected.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Pomari"),
                        QStringLiteral("アイテムを選択してください"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("selectItemMessage"));
        box.exec();
        return;
    }
    // Read through entryOfRow, not from the text the row shows, and stored before
    // QDialog::accept() ends the dialog.
    m_selection = entryOfRow(selected.first());
    QDialog::accept();
}
