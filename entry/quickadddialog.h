#pragma once

#include "foodsearch.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QTreeWidget;

// Quick add: type part of a food's name, pick it with Up/Down, and Enter
// asks for it to be added to the chosen meal at once; the field clears for
// the next food. With the field empty the list offers the user's usual
// foods for the meal. Ctrl+Z takes back the last food added here. Adding
// and taking back are left to whoever handles addRequested and
// undoLastAddRequested.
class QuickAddDialog : public QDialog
{
    Q_OBJECT

public:
    // Rows shown at most: enough to scroll, few enough to fill at once.
    static constexpr qsizetype kMaxRows = 100;

    // search and log must outlive the dialog; log is read afresh for every
    // list, so foods added while it is open count.
    QuickAddDialog(const FoodSearch &search, const MealLog &log, QDate day, Meal meal,
                   const QString &title, QWidget *parent = nullptr);

    Meal meal() const;

signals:
    void addRequested(Meal meal, const QString &name);
    // The food added last by addRequested is to be taken back.
    void undoLastAddRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMeal(Meal meal);
    void updateResults();
    void addCurrent();
    // Takes back the last food added here; false when there is none.
    bool undoLastAdd();

    const FoodSearch &m_search;
    const MealLog &m_log;
    QDate m_day;
    FoodSearch::EatenCounts m_eaten;
    // The search items added here, in order, for undoLastAdd.
    QList<qsizetype> m_addedItems;
    QLineEdit *m_query;
    PerMeal<QRadioButton *> m_mealButtons;
    QTreeWidget *m_results;
    QListWidget *m_added;
};
