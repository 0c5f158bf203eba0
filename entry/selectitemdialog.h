#pragma once

#include <QDialog>
#include <QString>

class FoodCatalog;
class QComboBox;
class QListWidget;

// Picks one item from the food catalog, one category at a time. After the
// dialog is accepted, m_selection holds exactly the picked entry's text.
class CSelectItemDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the category lists of catalog, which must outlive the dialog.
    explicit CSelectItemDialog(const FoodCatalog &catalog, QWidget *parent = nullptr);

    QString m_selection;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    void OnCbnSelchangeCategory();

    const FoodCatalog &m_catalog;
    QComboBox *m_categoryCombo;
    QListWidget *m_itemListBox;
    bool m_initialized = false;
};
