#pragma once

#include "foodeditor.h"

#include <QDialog>

#include <array>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// Asks for a food in the editor's small dialog until editor's checks pass
// (row: the food being edited in category, -1 for a new one; the category
// is fixed unless chooseCategory); false when the user cancels.
bool askFood(const FoodEditor &editor, const QString &title, int &category, QString &name,
             QString &calorieText, Nutrients &nutrients, qsizetype row, bool chooseCategory,
             QWidget *parent);

// 食品の登録と編集: the four catalog lists as tabs, and 未登録 for the
// log's foods the lists do not know. OK saves the changed files; the
// dialog closes only when they are saved. Renaming, removing or changing
// the calories of a food the log uses says on how many days it does; a
// rename may be carried into the log, which the caller does on OK.
class FoodEditorDialog : public QDialog
{
    Q_OBJECT

public:
    FoodEditorDialog(FoodEditor editor, const MealLog &log, const QString &installedDir,
                     const QString &userDir, QWidget *parent = nullptr);

    // The folder the catalog was saved into; empty when nothing was saved.
    const QString &savedDir() const { return m_savedDir; }
    // The renames the user chose to make in the log as well, in order.
    const QList<FoodRename> &logRenames() const { return m_logRenames; }

    void accept() override;
    // Counts the log's foods again, after the log changed.
    void countLogFoods();

private:
    int currentCategory() const;
    // The selected food's row in the current category's list, or -1.
    qsizetype selectedRow() const;
    void fillTable(int category, qsizetype selectRow = -1);
    // Hides the rows of category the filter leaves out.
    void applyFilter(int category);
    // After the lists changed: which of the log's foods they know.
    void refreshUnknown();
    void fillUnknown();
    void updateButtons();
    // Asks for a food in the small dialog until its checks pass; false
    // when the user cancels.
    bool askFood(const QString &title, int &category, QString &name, QString &calorieText,
                 Nutrients &nutrients, qsizetype row, bool chooseCategory);

    void addFood();
    void editFood();
    void removeFood();
    void moveFood(int step);
    // The name a food now called name has in the log, before the renames
    // to be made there.
    QString nameInLog(const QString &name) const;
    // After a food the log uses was renamed: offers to rename it there;
    // true when the user chose to.
    bool offerRenameInLog(const QString &from, const QString &to);

    FoodEditor m_editor;
    const MealLog &m_log;
    QString m_installedDir;
    QString m_userDir;
    QString m_savedDir;
    QList<FoodRename> m_logRenames;
    // Kept, so that a keystroke in the filter does not read the whole log.
    std::vector<EatenFood> m_eatenFoods;
    std::vector<UnknownFood> m_unknownFoods;
    // The filter text each category's rows were last shown for.
    std::array<QString, FoodEditor::kCategoryCount> m_filteredBy;
    // Whether the note that past totals follow a changed figure was shown.
    bool m_totalsNoted = false;

    QLineEdit *m_filter = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<QTableWidget *, FoodEditor::kCategoryCount> m_tables{};
    QTableWidget *m_unknownTable = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
};
