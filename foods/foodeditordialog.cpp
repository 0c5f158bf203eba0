/*
 * Shows the food editor's lists in a tab per category, with a last tab for foods the log holds but
 * the catalog does not, and turns the buttons into edits. Adding or editing goes through
 * FoodDialog, which closes on OK only once the values pass; the edit lands in m_editor, and the
 * tables are refilled from it. The filter hides rows of the category tables, so a table row stays
 * the editor's row. Log renames the user agrees to are only gathered in m_logRenames here. Catalog
 * files are written in accept() alone, so Cancel drops the edits.
 */
#include "foodeditordialog.h"

#include "prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A food's name, figure and nutrients, and its category where the user
// picks it. OK closes only once the check has passed: refusals are shown
// and the fields stay as typed, a figure above 3000 kcal needs a yes, a
// name in another category is pointed out.
class FoodDialog : public QDialog
{
public:
    using Check = std::function<FoodCheck(int category, const QString &name, const QString &calorieText)>;

    // With chooseCategory off the combo box is disabled but keeps the index given, so category()
    // still answers. The cursor starts in the name field, except when a new food comes with its
    // name already filled in; then the figure is what is missing and gets the focus.
    FoodDialog(const QString &title, int category, const QString &name, const QString &calorieText,
               const Nutrients &nutrients, bool chooseCategory, Check check, QWidget *parent)
        : QDialog(parent)
        , m_check(std::move(check))
    {
        setObjectName(QStringLiteral("foodDialog"));
        setWindowTitle(title);
        auto *form = new QFormLayout;
        m_category = new QComboBox(this);
        m_category->setObjectName(QStringLiteral("categoryCombo"));
        for (const QString &categoryName : FoodCatalog::categoryNames())
            m_category->addItem(categoryName);
        m_category->setCurrentIndex(category);
        m_category->setEnabled(chooseCategory);
        m_name = new QLineEdit(name, this);
        m_name->setObjectName(QStringLiteral("nameEdit"));
        m_name->setMinimumWidth(240);
        m_calories = new QLineEdit(calorieText, this);
        m_calories->setObjectName(QStringLiteral("calorieEdit"));
        m_calories->setMaximumWidth(80);
        form->addRow(QStringLiteral("分類(&C):"), m_category);
        form->addRow(QStringLiteral("食品名(&N):"), m_name);
        form->addRow(QStringLiteral("カロリー (kcal)(&K):"), m_calories);
        static const char *const nutrientFields[][2] = {
            {"proteinEdit", "たんぱく質 (g)(&P):"}, {"fatEdit", "脂質 (g)(&F):"},
            {"carbohydrateEdit", "炭水化物 (g)(&T):"}, {"saltEdit", "食塩相当量 (g)(&S):"}};
        const NutrientTexts texts = nutrientTexts(nutrients);
        // Field i shows texts[i] and texts() reads it back by the same index, so the rows of
        // nutrientFields must stay in the order of NutrientTexts.
        for (size_t i = 0; i < m_nutrients.size(); ++i) {
            m_nutrients[i] = new QLineEdit(texts[i], this);
            m_nutrients[i]->setObjectName(QLatin1String(nutrientFields[i][0]));
            m_nutrients[i]->setMaximumWidth(80);
            m_nutrients[i]->setPlaceholderText(QStringLiteral("不明"));
            form->addRow(QString::fromUtf8(nutrientFields[i][1]), m_nutrients[i]);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
        // accept is virtual, so this connection reaches the override below and its checks.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        (name.isEmpty() || !chooseCategory ? m_name : m_calories)->setFocus();
    }

    int category() const { return m_category->currentIndex(); }
    QString name() const { return m_name->text(); }
    QString calorieText() const { return m_calories->text(); }
    NutrientTexts texts() const
    {
        NutrientTexts texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = m_nutrients[i]->text();
        return texts;
    }
    Nutrients nutrients() const { return nutrientsFromTexts(texts()); }

    // Refusals come first, since a question about values that cannot be taken would be pointless.
    // The nutrients are checked only when name and figure pass, so one refusal shows at a time. A
    // no to the question returns to the fields before the warning appears.
    void accept() override
    {
        FoodCheck check = m_check(category(), name(), calorieText());
        if (check.refusal.isEmpty())
            check.refusal = checkNutrientTexts(texts());
        if (!check.refusal.isEmpty()) {
            Prompts::warn(this, check.refusal);
            return;
        }
        if (!check.question.isEmpty() && !Prompts::confirm(this, check.question))
            return;
        if (!check.warning.isEmpty())
            Prompts::inform(this, check.warning);
        QDialog::accept();
    }

private:
    Check m_check;
    QComboBox *m_category;
    QLineEdit *m_name;
    QLineEdit *m_calories;
    std::array<QLineEdit *, 4> m_nutrients{};
};

QTableWidget *makeTable(const QString &objectName, const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    // Cells are for reading only: an edit typed in place would pass by FoodDialog's checks and
    // never reach m_editor.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // One line of text a row, as in a list, not the style's tall default.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all columns, which would set column 0 back to ResizeToContents.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

// Every cell carries its row in Qt::UserRole, so selectedRow() can take any cell of the selected
// line. The table owns the item once setItem() has it.
QTableWidgetItem *cell(const QString &text, qsizetype row, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, row);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

FoodEditorDialog::FoodEditorDialog(FoodEditor editor, const MealLog &log,
                                   const QString &installedDir, const QString &userDir,
                                   QWidget *parent)
    : QDialog(parent)
    , m_editor(std::move(editor))
    , m_log(log)
    , m_installedDir(installedDir)
    , m_userDir(userDir)
{
    setObjectName(QStringLiteral("foodEditorDialog"));
    setWindowTitle(QStringLiteral("食品の登録と編集"));
    resize(760, 440);

    auto *filterLabel = new QLabel(QStringLiteral("絞り込み(&S):"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filterEdit"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(QStringLiteral("食品名の一部 (ひらがな・カタカナ)"));
    filterLabel->setBuddy(m_filter);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_tabs->setAccessibleName(QStringLiteral("分類"));
    const QStringList headers{QStringLiteral("食品名"),        QStringLiteral("kcal"),
                              QStringLiteral("たんぱく質(g)"), QStringLiteral("脂質(g)"),
                              QStringLiteral("炭水化物(g)"),   QStringLiteral("食塩相当量(g)")};
    for (int category = 0; category < FoodEditor::kCategoryCount; ++category) {
        QTableWidget *table = makeTable(QStringLiteral("foodTable%1").arg(category), headers, m_tabs);
        m_tables[size_t(category)] = table;
        table->setAccessibleName(FoodCatalog::categoryNames()[size_t(category)]);
        m_tabs->addTab(table, FoodCatalog::categoryNames()[size_t(category)]);
        connect(table, &QTableWidget::itemSelectionChanged, this, &FoodEditorDialog::updateButtons);
        connect(table, &QTableWidget::itemDoubleClicked, this, &FoodEditorDialog::editFood);
        // The filling runs while the buttons do not exist yet, which updateButtons() allows for;
        // m_filter must already be there, as applyFilter() reads its text.
        fillTable(category);
    }
    auto *unknownPage = new QWidget(m_tabs);
    auto *unknownNote = new QLabel(
        QStringLiteral("記録にあって食品の一覧にない食品です。選んで［追加］で登録できます。"), unknownPage);
    unknownNote->setWordWrap(true);
    m_unknownTable = makeTable(QStringLiteral("unknownTable"),
                               {QStringLiteral("食品名"), QStringLiteral("回数")}, unknownPage);
    m_unknownTable->setAccessibleName(QStringLiteral("未登録"));
    connect(m_unknownTable, &QTableWidget::itemSelectionChanged, this, &FoodEditorDialog::updateButtons);
    connect(m_unknownTable, &QTableWidget::itemDoubleClicked, this, &FoodEditorDialog::addFood);
    auto *unknownLayout = new QVBoxLayout(unknownPage);
    unknownLayout->addWidget(unknownNote);
    unknownLayout->addWidget(m_unknownTable);
    m_tabs->addTab(unknownPage, QStringLiteral("未登録"));
    countLogFoods();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // Comparing the texts first spares a table that already fits the filter: applyFilter()
        // would clear its selection.
        if (const int category = currentCategory();
            category >= 0 && m_filteredBy[size_t(category)] != m_filter->text())
            applyFilter(category);
        updateButtons();
    });

    const auto button = [this](const QString &text, const char *name) {
        auto *pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    m_addButton = button(QStringLiteral("追加(&A)..."), "addButton");
    m_editButton = button(QStringLiteral("編集(&E)..."), "editButton");
    m_removeButton = button(QStringLiteral("削除(&D)"), "removeButton");
    m_upButton = button(QStringLiteral("上へ(&U)"), "upButton");
    m_downButton = button(QStringLiteral("下へ(&W)"), "downButton");
    connect(m_addButton, &QPushButton::clicked, this, &FoodEditorDialog::addFood);
    connect(m_editButton, &QPushButton::clicked, this, &FoodEditorDialog::editFood);
    connect(m_removeButton, &QPushButton::clicked, this, &FoodEditorDialog::removeFood);
    connect(m_upButton, &QPushButton::clicked, this, [this] { moveFood(-1); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { moveFood(1); });
    auto *side = new QVBoxLayout;
    for (QPushButton *pushButton : {m_addButton, m_editButton, m_removeButton})
        side->addWidget(pushButton);
    side->addSpacing(12);
    side->addWidget(m_upButton);
    side->addWidget(m_downButton);
    side->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_tabs, 1);
    middle->addLayout(side);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FoodEditorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);

    // The other tabs follow the filter when they are shown: refiltering
    // all of a large catalog would make typing wait.
    connect(m_filter, &QLineEdit::textChanged, this, [this] {
        if (const int category = currentCategory(); category >= 0)
            applyFilter(category);
        // The unknown foods are filtered at each keystroke, whichever tab is open, as this only
        // sifts the list kept in m_unknownFoods and reads neither log nor catalog.
        fillUnknown();
    });
    updateButtons();
}

// Tabs 0 to kCategoryCount - 1 are the categories in order; the one after them, the unknown foods,
// gives -1, and so does a tab widget without a current tab, whose index is -1 already.
int FoodEditorDialog::currentCategory() const
{
    const int tab = m_tabs->currentIndex();
    return tab < FoodEditor::kCategoryCount ? tab : -1;
}

// In a category tab the result indexes the editor's list. In the unknown tab it only numbers the
// rows now shown, so with a filter set it is no index into m_unknownFoods; there it just tells
// whether something is selected.
qsizetype FoodEditorDialog::selectedRow() const
{
    const int category = currentCategory();
    const QTableWidget *table = category >= 0 ? m_tables[size_t(category)] : m_unknownTable;
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    return selected.isEmpty() ? -1 : selected.constFirst()->data(Qt::UserRole).toLongLong();
}

// Rebuilds the table from the editor and selects selectRow if the filter shows it; a negative one
// selects nothing. Signals are blocked because clearing and selecting would otherwise run
// updateButtons() at each step; the call at the end makes up for it.
void FoodEditorDialog::fillTable(int category, qsizetype selectRow)
{
    QTableWidget *table = m_tables[size_t(category)];
    const QSignalBlocker blocker(table);
    const QList<CatalogFood> &foods = m_editor.foods(category);
    table->clearContents();
    table->setRowCount(int(foods.size()));
    for (int row = 0; row < foods.size(); ++row) {
        const CatalogFood &food = foods[row];
        table->setItem(row, 0, cell(food.name, row));
        table->setItem(row, 1, cell(food.calorieText, row, Qt::AlignRight));
        const NutrientTexts texts = nutrientTexts(food.nutrients);
        for (int column = 0; column < int(texts.size()); ++column)
            table->setItem(row, 2 + column, cell(texts[size_t(column)], row, Qt::AlignRight));
    }
    // Must come before the selection, which applyFilter() would clear; it also settles which rows
    // are hidden, as the next test asks.
    applyFilter(category);
    if (selectRow >= 0 && !table->isRowHidden(int(selectRow))) {
        table->selectRow(int(selectRow));
        table->scrollToItem(table->item(int(selectRow), 0));
    }
    updateButtons();
}

void FoodEditorDialog::applyFilter(int category)
{
    QTableWidget *table = m_tables[size_t(category)];
    const QSignalBlocker blocker(table);
    // A selection among hidden rows would be edited unseen.
    table->clearSelection();
    std::vector<bool> shown(size_t(table->rowCount()), false);
    for (const qsizetype row : m_editor.matching(category, m_filter->text()))
        shown[size_t(row)] = true;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Equal flags mean the row is in the wrong state: hidden and shown are both true, or both
        // false. Rows already right are left alone, sparing the view needless work on each
        // keystroke.
        if (table->isRowHidden(row) == shown[size_t(row)])
            table->setRowHidden(row, !shown[size_t(row)]);
    }
    m_filteredBy[size_t(category)] = m_filter->text();
    updateButtons();
}

// The full count over the log happens here, for the constructor; edits change only which of these
// foods are known, so they call refreshUnknown() instead.
void FoodEditorDialog::countLogFoods()
{
    m_eatenFoods = eatenFoods(m_log);
    refreshUnknown();
}

void FoodEditorDialog::refreshUnknown()
{
    m_unknownFoods = m_editor.unknownFoods(m_eatenFoods);
    fillUnknown();
}

// Unlike the category tables, which hide rows, this one is rebuilt with the matching foods only,
// so a selection in it is lost.
void FoodEditorDialog::fillUnknown()
{
    const QSignalBlocker blocker(m_unknownTable);
    m_unknownTable->clearContents();
    m_unknownTable->setRowCount(0);
    for (const UnknownFood &food : foodsMatching(m_unknownFoods, m_filter->text())) {
        const int row = m_unknownTable->rowCount();
        m_unknownTable->insertRow(row);
        m_unknownTable->setItem(row, 0, cell(food.name, row));
        m_unknownTable->setItem(row, 1, cell(QString::number(food.count), row, Qt::AlignRight));
    }
    updateButtons();
}

void FoodEditorDialog::updateButtons()
{
    if (!m_addButton)
        return;
    const int category = currentCategory();
    const qsizetype row = selectedRow();
    const bool food = category >= 0 && row >= 0;
    // Moving among hidden rows would move what the user does not see.
    const bool movable = food && m_filter->text().isEmpty();
    // A category tab can always add; the unknown tab needs a selected food, whose name addFood()
    // takes over.
    m_addButton->setEnabled(category >= 0 || row >= 0);
    m_editButton->setEnabled(food);
    m_removeButton->setEnabled(food);
    m_upButton->setEnabled(movable && row > 0);
    // movable is false without a category, and && then keeps foods() from being called with -1. Of
    // 3 foods, row 2 gives 3 < 3 and cannot go down.
    m_downButton->setEnabled(movable && row + 1 < m_editor.foods(category).size());
}

bool FoodEditorDialog::askFood(const QString &title, int &category, QString &name,
                               QString &calorieText, Nutrients &nutrients, qsizetype row,
                               bool chooseCategory)
{
    // The :: is needed: a plain askFood would find this member function and not the free one.
    return ::askFood(m_editor, title, category, name, calorieText, nutrients, row, chooseCategory,
                     this);
}

// category, name, calorieText and nutrients go in as the fields' first values and come back as the
// user left them; on Cancel they stay untouched. row is the food being edited, or -1 for a new
// one, and reaches check() unchanged.
bool askFood(const FoodEditor &editor, const QString &title, int &category, QString &name,
             QString &calorieText, Nutrients &nutrients, qsizetype row, bool chooseCategory,
             QWidget *parent)
{
    FoodDialog dialog(title, category, name, calorieText, nutrients, chooseCategory,
                      [&editor, row](int chosen, const QString &newName, const QString &newCalories) {
                          return editor.check(chosen, newName, newCalories, row);
                      },
                      parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    category = dialog.category();
    name = dialog.name();
    calorieText = dialog.calorieText();
    nutrients = dialog.nutrients();
    return true;
}

void FoodEditorDialog::addFood()
{
    int category = currentCategory();
    QString name;
    QString calorieText;
    Nutrients nutrients;
    // Taken before category is overwritten: a food from the log starts in category 0, where the
    // user may pick another, and the unknown tab stays open for the next one.
    const bool fromLog = category < 0;
    if (fromLog) {
        const QList<QTableWidgetItem *> selected = m_unknownTable->selectedItems();
        if (selected.isEmpty())
            return;
        name = selected.constFirst()->text();
        category = 0;
    }
    if (!askFood(QStringLiteral("食品の追加"), category, name, calorieText, nutrients, -1, true))
        return;
    const qsizetype row = m_editor.add(category, name, calorieText, nutrients);
    refreshUnknown();
    if (!fromLog)
        m_tabs->setCurrentIndex(category);
    fillTable(category, row);
}

void FoodEditorDialog::editFood()
{
    int category = currentCategory();
    const qsizetype row = selectedRow();
    if (category < 0 || row < 0)
        return;
    // A copy, since replace() overwrites the entry and the old name and figure are compared
    // afterwards.
    const CatalogFood food = m_editor.foods(category)[row];
    QString name = food.name;
    QString calorieText = food.calorieText;
    Nutrients nutrients = food.nutrients;
    if (!askFood(QStringLiteral("食品の編集"), category, name, calorieText, nutrients, row, false))
        return;
    m_editor.replace(category, row, name, calorieText, nutrients);
    fillTable(category, row);
    const bool renamedInLog = name != food.name && offerRenameInLog(food.name, name);
    // A new figure alters past days only if the log's records lead to this food: its name is
    // unchanged, or the user just agreed to rename it in the log. m_totalsNoted keeps the notice
    // from coming up again once shown.
    if (calorieText != food.calorieText && (name == food.name || renamedInLog) && !m_totalsNoted) {
        if (const qsizetype days = daysWithFood(m_log, nameInLog(name)); days > 0) {
            m_totalsNoted = true;
            Prompts::inform(this, foodUseSentence(name, days)
                                      + QStringLiteral("カロリーを変えると、それらの日の過去の合計も変わります。"));
        }
    }
    refreshUnknown();
}

// The log keeps its old names while renames are pending. After a rename from A to B, B gives A; a
// name without a pending rename is returned as it is.
QString FoodEditorDialog::nameInLog(const QString &name) const
{
    for (const FoodRename &rename : m_logRenames) {
        if (rename.to == name)
            return rename.from;
    }
    return name;
}

// Returns true only if the log uses the food and the user agreed. For A renamed to B and then to
// C, the first call appends {A, B}; in the second, nameInLog(B) gives A, whose days are counted,
// and the entry becomes {A, C}.
bool FoodEditorDialog::offerRenameInLog(const QString &from, const QString &to)
{
    const QString logName = nameInLog(from);
    const qsizetype days = daysWithFood(m_log, logName);
    if (days == 0 || !Prompts::askRenameInLog(this, foodUseSentence(from, days), to))
        return false;
    // Renamed again: the log's name goes straight to the newest one.
    const auto pending = std::find_if(m_logRenames.begin(), m_logRenames.end(),
                                      [&from](const FoodRename &rename) { return rename.to == from; });
    if (pending != m_logRenames.end())
        pending->to = to;
    else
        m_logRenames.append({logName, to});
    return true;
}

void FoodEditorDialog::removeFood()
{
    const int category = currentCategory();
    const qsizetype row = selectedRow();
    if (category < 0 || row < 0)
        return;
    // Records of a food no list knows any more show no calories.
    const QString name = m_editor.foods(category)[row].name;
    // While another row still holds the name, the food stays known and no question is needed.
    if (!m_editor.hasOtherFood(category, row, name)) {
        const qsizetype days = daysWithFood(m_log, nameInLog(name));
        if (days > 0 && !Prompts::askRemoveUsedFood(this, foodUseSentence(name, days)))
            return;
    }
    m_editor.remove(category, row);
    // The next food moves up into row and is selected, or the last one if the end was removed: of
    // 3 foods, removing row 2 gives min(2, 1) = 1. An emptied list gives -1, no selection.
    fillTable(category, std::min(row, m_editor.foods(category).size() - 1));
    refreshUnknown();
}

void FoodEditorDialog::moveFood(int step)
{
    const int category = currentCategory();
    const qsizetype row = selectedRow();
    // move() refuses a missing selection and a step past either end, so the selection follows only
    // a real swap. refreshUnknown() is not called, as no name comes or goes.
    if (category >= 0 && m_editor.move(category, row, step))
        fillTable(category, row + step);
}

// Without changes the dialog closes and m_savedDir stays as it was. After a failed save it stays
// open with the edits still in m_editor, so OK can be tried again.
void FoodEditorDialog::accept()
{
    if (!m_editor.isModified()) {
        QDialog::accept();
        return;
    }
    const FoodEditor::SaveResult result = m_editor.save(m_installedDir, m_userDir);
    if (result.error) {
        Prompts::warn(this, catalogSaveFailedMessage(*result.error));
        return;
    }
    m_savedDir = result.dir;
    QDialog::accept();
}
