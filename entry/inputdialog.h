#pragma once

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
    explicit CInputDialog(QWidget *parent = nullptr);

    // The catalog the item picker shows; set before exec().
    const FoodCatalog *m_pCatalog = nullptr;
    ItemList m_breakfastItems;
    ItemList m_lunchItems;
    ItemList m_dinnerItems;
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

    QLineEdit *m_itemEdit;
    QListWidget *m_breakfastListBox;
    QListWidget *m_lunchListBox;
    QListWidget *m_dinnerListBox;
    bool m_initialized = false;
};
