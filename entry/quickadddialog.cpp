/*
 * Offers foods for a typed query, or suggestions for an empty one, and turns each choice into an
 * addRequested signal, leaving the log to the receiver. Changes of query, meal or registration
 * lead to updateResults, which rebuilds the rows; each row carries its search index or
 * kNewFoodRow, and addCurrent acts on that number. m_eaten holds a count per search index and
 * follows adds and undos, while m_addedNames and the rows of m_added grow and shrink together. The
 * query field keeps the focus, so its event filter handles the keys for the result list and for
 * undo.
 */
#include "quickadddialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by the value of Meal, so the order must follow that enum.
const char *const kMealButtonNames[kMealCount] = {"quickAddBreakfast", "quickAddLunch",
                                                  "quickAddDinner"};

// The portions offered, in tenths, in the order of Alt+Shift+1..5.
constexpr int kPortions[] = {5, 10, 15, 20, 30};

// The row that offers to register the query, in place of a search index.
constexpr qsizetype kNewFoodRow = -1;

// A food without a calorie text gives an empty string rather than a 0 that would look like a real
// value. Tenths of 15 stand for one and a half portions.
QString kcalText(const FoodSearch::Item &item, int tenths = 10)
{
    return item.calorieText.isEmpty() ? QString()
                                      : QString::number(portionValue(item.calories, tenths));
}

} // namespace

QuickAddDialog::QuickAddDialog(const FoodSearch &search, const MealLog &log, QDate day,
                               Meal meal, const QString &title, QWidget *parent)
    : QDialog(parent), m_search(search), m_log(log), m_day(day),
      m_eaten(search.countEaten(log)), m_query(new QLineEdit(this)),
      m_results(new QTreeWidget(this)), m_added(new QListWidget(this))
{
    setObjectName(QStringLiteral("quickAddDialog"));
    setWindowTitle(title);

    m_query->setObjectName(QStringLiteral("quickAddQuery"));
    m_query->setPlaceholderText(QStringLiteral("食品名の一部を入力"));
    m_query->setAccessibleName(QStringLiteral("食品名"));
    m_query->installEventFilter(this);

    // Alt+1..3 switch the meal at once and leave the focus in the field;
    // a button's own mnemonic would click it only after a delay and take
    // the focus, so the next food typed could go to the old meal.
    auto *mealRow = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    // Inside this loop meal hides the constructor's parameter, which is used again for the first
    // setMeal below.
    for (const Meal meal : kMeals) {
        const int number = int(meal) + 1;
        auto *button = new QRadioButton(
            mealLabel(meal) + QStringLiteral(" (Alt+%1)").arg(number), this);
        button->setObjectName(QLatin1String(kMealButtonNames[int(meal)]));
        button->setFocusPolicy(Qt::NoFocus);
        group->addButton(button);
        mealRow->addWidget(button);
        m_mealButtons[meal] = button;
        // A switch toggles two buttons, the old one off and the new one on; the test makes it one
        // refresh.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                updateResults();
        });
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + number)), this);
        connect(shortcut, &QShortcut::activated, this, [this, meal] { setMeal(meal); });
    }
    mealRow->addStretch();
    // Alt+Shift+1..5 as Alt+1..3 above: at once, the focus left in the field.
    m_portions = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kPortions)); ++i) {
        const int tenths = kPortions[i];
        const QString keys = QStringLiteral("Alt+Shift+%1").arg(i + 1);
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("×%1").arg(tenths / 10.0));
        button->setObjectName(QStringLiteral("quickAddPortion%1").arg(tenths));
        button->setAccessibleName(QStringLiteral("分量 %1 (%2)").arg(button->text(), keys));
        button->setToolTip(QStringLiteral("分量 %1 (%2)").arg(button->text(), keys));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The button's id is its portion in tenths, so checkedId gives the portion directly and
        // setPortion finds the button by it.
        m_portions->addButton(button, tenths);
        mealRow->addWidget(button);
        auto *shortcut =
            new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key(Qt::Key_1 + i)), this);
        connect(shortcut, &QShortcut::activated, this, [this, tenths] { setPortion(tenths); });
    }

    m_results->setObjectName(QStringLiteral("quickAddResults"));
    m_results->setAccessibleName(QStringLiteral("候補"));
    m_results->setColumnCount(3);
    m_results->setHeaderLabels(
        {QStringLiteral("食品名"), QStringLiteral("分類"), QStringLiteral("kcal")});
    m_results->setRootIsDecorated(false);
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->header()->setStretchLastSection(false);
    m_results->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_results->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_results->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, &QuickAddDialog::addCurrent);
    // The focus stays in the field while Up and Down move through the
    // results: the field describes the highlighted one, so that a screen
    // reader says it.
    connect(m_results, &QTreeWidget::currentItemChanged, this, [this](const QTreeWidgetItem *current) {
        // The tool tip also holds the calories and salt. The row that offers registration has
        // none, so its text is used, and an emptied list clears the description.
        m_query->setAccessibleDescription(
            !current ? QString() : current->toolTip(0).isEmpty() ? current->text(0) : current->toolTip(0));
    });

    m_added->setObjectName(QStringLiteral("quickAddAdded"));
    m_added->setAccessibleName(QStringLiteral("この日に追加したもの"));
    m_added->setFocusPolicy(Qt::NoFocus);
    m_added->setMaximumHeight(90);

    // For the mouse: the keyboard closes it with Esc. It takes no focus, so
    // that typing always goes to the field.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("quickAddClose"));
    close->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a dialog are auto-default, which lets Enter press them; here Enter adds the
    // highlighted food.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addLayout(mealRow);
    layout->addWidget(m_results, 1);
    layout->addWidget(new QLabel(QStringLiteral("この日に追加したもの"), this));
    layout->addWidget(m_added);
    layout->addWidget(buttons);
    resize(460, 440);

    // No meal is checked yet, so this fires toggled and fills the results for the first time. It
    // therefore has to come after the widgets are set up.
    setMeal(meal);
    setPortion(10);
    connect(m_query, &QLineEdit::textChanged, this, &QuickAddDialog::updateResults);
    m_query->setFocus();
}

Meal QuickAddDialog::meal() const
{
    for (const Meal meal : kMeals) {
        if (m_mealButtons[meal]->isChecked())
            return meal;
    }
    // Reached only while no button is checked, which ends with the constructor's setMeal.
    return Meal::Breakfast;
}

// Checking the button does the rest: the group unchecks the previous meal and the toggled signal
// refreshes the results.
void QuickAddDialog::setMeal(Meal meal)
{
    if (m_mealButtons[meal]->isChecked())
        return;
    m_mealButtons[meal]->setChecked(true);
}

void QuickAddDialog::setFoodRegistration(FoodRegistration registration)
{
    m_registration = std::move(registration);
    // A query that already found nothing can now get its registration row.
    updateResults();
}

// tenths must be one of kPortions, as the group has no button for another id and the result is
// used without a check.
void QuickAddDialog::setPortion(int tenths)
{
    m_portions->button(tenths)->setChecked(true);
}

void QuickAddDialog::updateResults()
{
    const QString query = m_query->text();
    // Suggestions depend on the meal, the day and the running counts in m_eaten. A typed query
    // depends on neither the meal nor those counts: it takes fresh counts of what was eaten
    // recently.
    const QList<qsizetype> found =
        query.isEmpty() ? m_search.suggest(m_log, meal(), m_day, m_eaten, kMaxRows)
                        : m_search.find(query, m_search.countEatenRecently(m_log, m_day),
                                        kMaxRows);
    m_results->clear();
    QList<QTreeWidgetItem *> rows;
    for (const qsizetype index : found) {
        const FoodSearch::Item &item = m_search.item(index);
        auto *row = new QTreeWidgetItem(QStringList{
            item.name, FoodCatalog::categoryNames()[size_t(item.category)], kcalText(item)});
        row->setData(0, Qt::UserRole, index);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        const QString kcal = kcalText(item);
        const QString toolTip = item.name + (kcal.isEmpty() ? QString() : u' ' + kcal + QStringLiteral(" kcal"))
                                + (item.salt ? QStringLiteral("　塩分 %1 g").arg(gramsText(*item.salt))
                                             : QString());
        for (int column = 0; column < m_results->columnCount(); ++column)
            row->setToolTip(column, toolTip);
        rows.append(row);
    }
    // A query of spaces alone is not empty, so it went through find, but it offers no registration
    // because no name would be left after trimming.
    if (rows.isEmpty() && !query.trimmed().isEmpty() && m_registration) {
        auto *row = new QTreeWidgetItem(
            QStringList{QStringLiteral("「%1」を新しい食品として登録...").arg(query.trimmed())});
        row->setData(0, Qt::UserRole, kNewFoodRow);
        rows.append(row);
    }
    m_results->addTopLevelItems(rows);
    // Spanning is a property of the view, so it takes effect only once the rows are in the tree.
    for (QTreeWidgetItem *row : std::as_const(rows))
        row->setFirstColumnSpanned(row->data(0, Qt::UserRole).value<qsizetype>() == kNewFoodRow);
    // With the first row highlighted, Enter right after typing adds the top result.
    if (!rows.isEmpty())
        m_results->setCurrentItem(rows.first());
}

void QuickAddDialog::addCurrent()
{
    const QTreeWidgetItem *row = m_results->currentItem();
    if (!row)
        return;
    const qsizetype index = row->data(0, Qt::UserRole).value<qsizetype>();
    // This test must come first, because kNewFoodRow is -1 and no valid index for item().
    if (index == kNewFoodRow)
        registerQuery();
    else
        addFood(m_search.item(index).name);
}

void QuickAddDialog::registerQuery()
{
    // Calling m_registration needs no check here, since the row that leads here exists only when
    // one is set. The counts are taken again even if no name comes back, and before addFood, which
    // indexes them by the food's place in the new list.
    const std::optional<QString> registered = m_registration(m_query->text().trimmed(), this);
    // The search now lists the new food, at an index of its own.
    m_eaten = m_search.countEaten(m_log);
    if (registered)
        addFood(*registered);
    // Typing goes on here once the form and any message have closed.
    activateWindow();
    m_query->setFocus();
}

void QuickAddDialog::addFood(const QString &name)
{
    const int tenths = m_portions->checkedId();
    // The recorded name carries the portion, while the search below is asked for the plain name.
    const QString recorded = portionName(name, tenths);
    const Meal chosen = meal();
    emit addRequested(chosen, recorded);
    m_addedNames.append(recorded);
    QString kcal;
    // A food the search does not know is still added, but without a count or calories.
    if (const qsizetype index = m_search.indexOf(name); index >= 0) {
        ++m_eaten[size_t(index)];
        kcal = kcalText(m_search.item(index), tenths);
    }
    m_added->addItem(mealLabel(chosen) + QStringLiteral("　") + recorded
                     + (kcal.isEmpty() ? QString() : QStringLiteral(" ") + kcal
                                                          + QStringLiteral(" kcal")));
    m_added->scrollToBottom();
    // The portion holds for one food only; the next starts again at ×1.
    setPortion(10);
    // Clearing a field that is already empty sends no textChanged, so the refresh is called
    // directly. Otherwise clear() triggers it, and calling both would build the rows twice.
    if (m_query->text().isEmpty())
        updateResults();
    else
        m_query->clear();
    m_query->setFocus();
}

bool QuickAddDialog::undoLastAdd()
{
    // Only foods added in this dialog can be taken back; with none left no signal goes out, so
    // earlier changes to the log stay.
    if (m_addedNames.isEmpty())
        return false;
    emit undoLastAddRequested();
    if (const qsizetype index = m_search.indexOf(m_addedNames.takeLast()); index >= 0)
        --m_eaten[size_t(index)];
    // Each add appended one name and one row, so the last row belongs to the name just taken.
    delete m_added->takeItem(m_added->count() - 1);
    // Only the suggestions are built from m_eaten; the results of a typed query stay as they are.
    if (m_query->text().isEmpty())
        updateResults();
    return true;
}

bool QuickAddDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Z takes back a food rather than the field's last edit, while
    // there is one to take back.
    if (watched == m_query
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo) && !m_addedNames.isEmpty()) {
        // Qt asks with ShortcutOverride before it sends the key. Accepting claims the key from any
        // undo shortcut of the window, and the KeyPress that follows does the undo, so one stroke
        // takes back one food.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            undoLastAdd();
        return true;
    }
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier and must still add a food. Other modified keys
        // go on to the field and the dialog.
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return QDialog::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int count = m_results->topLevelItemCount();
            // An empty list has to leave here, because the clamp below would get an upper bound of
            // -1, under its lower bound of 0.
            if (count == 0)
                return true;
            const int row = m_results->indexOfTopLevelItem(m_results->currentItem());
            // The highlight stops at the ends: with five rows, Down on row 4 gives 5 and is held
            // at 4. With no current row, row is -1 and either key lands on row 0.
            const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, count - 1);
            m_results->setCurrentItem(m_results->topLevelItem(next));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is consumed here, so the dialog does not also treat it as a press of a
            // default button.
            addCurrent();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
