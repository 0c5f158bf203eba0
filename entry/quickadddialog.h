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
// foods for the meal. Adding is left to whoever handles addRequested.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMeal(Meal meal);
    void updateResults();
    void addCurrent();

    const FoodSearch &m_search;
    const MealLog &m_log;
    QDate m_day;
    FoodSearch::EatenCounts m_eaten;
    QLineEdit *m_query;
    PerMeal<QRadioButton *> m_mealButtons;
    QTreeWidget *m_results;
    QListWidget *m_added;
};
