#pragma once

#include "meal.h"
#include "mealtable.h"

#include <QDialog>
#include <QString>

class FoodCatalog;
class QLineEdit;
class QListWidget;

// Edits one day's three meals. The opener fills the three item lists before
// exec(); after the dialog is accepted they hold the lists as edited, in
// the order of entry. The dialog never touches the log itself.
class CInputDialog : public QDialog
{
    Q_OBJECT

public:
    // The item picker shows catalog, which must outlive the dialog.
    explicit CInputDialog(const FoodCatalog &catalog, QWidget *parent = nullptr);

    ItemList m_breakfastItems;
    ItemList m_lunchItems;
    ItemList m_dinnerItems;
    ItemList &items(Meal meal);
    // The item last picked; what 追加 adds.
    QString m_item;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void OnBnClickedPickItem();
    void addPickedItem(QListWidget *list);
    static void deleteSelectedEntry(QListWidget *list);

    const FoodCatalog &m_catalog;
    QLineEdit *m_itemEdit;
    PerMeal<QListWidget *> m_listBoxes;
    bool m_initialized = false;
};
