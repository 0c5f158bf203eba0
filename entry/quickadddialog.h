#pragma once

#include "foodsearch.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTreeWidget;

// Quick add: type part of a food's name, pick it with Up/Down, and Enter
// asks for it to be added to the chosen meal at once; the field clears for
// the next food. With the field empty the list offers the user's usual
// foods for the meal. Alt+Shift+1..5 choose the portion of the next food
// (×0.5, ×1, ×1.5, ×2, ×3); it goes back to ×1 once a food is added. When
// nothing matches, a row offers to register the query as a new food.
// Ctrl+Z takes back the last food added here. Adding and taking back are
// left to whoever handles addRequested and undoLastAddRequested.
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

    // Registers a new food, offering name for it, and gives the name it
    // was registered under; nullopt when it was not. The search the dialog
    // holds covers the new food when this returns.
    using FoodRegistration =
        std::function<std::optional<QString>(const QString &name, QWidget *parent)>;
    // Without one, no row offers to register a food.
    void setFoodRegistration(FoodRegistration registration);

signals:
    void addRequested(Meal meal, const QString &name);
    // The food added last by addRequested is to be taken back.
    void undoLastAddRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMeal(Meal meal);
    void updateResults();
    // Adds the highlighted food, or registers the query where that row is.
    void addCurrent();
    // Adds name in the chosen portion.
    void addFood(const QString &name);
    void registerQuery();
    void setPortion(int tenths);
    // Takes back the last food added here; false when there is none.
    bool undoLastAdd();

    const FoodSearch &m_search;
    const MealLog &m_log;
    QDate m_day;
    FoodSearch::EatenCounts m_eaten;
    FoodRegistration m_registration;
    // The names added here, as recorded, in order, for undoLastAdd.
    QStringList m_addedNames;
    QLineEdit *m_query;
    PerMeal<QRadioButton *> m_mealButtons;
    QButtonGroup *m_portions;
    QTreeWidget *m_results;
    QListWidget *m_added;
};
