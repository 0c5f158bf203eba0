// The meal entry dialog and its item picker, driven as the user drives them,
// alone and from the day view's 入力 command.

#include "guitestsupport.h"

#include "../docfixture.h"

#include "foodcatalog.h"
#include "inputdialog.h"
#include "loadlog.h"
#include "selectitemdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace GuiTest;

namespace {

// A leap day and a Saturday; the date label expected in viewRefreshesAfterDialog shows it as
// 2020年02月29日(土).
const QDate kDay(2020, 2, 29);
// The same day as kDay in the form the meal tables use as a key. The two have to change together.
const QString kKey = QStringLiteral("20200229");

// These four lists hold the names in the order the picker must show them, and the tests address
// them by row number, so a reordered or inserted name shifts the expected results. ごはん stands at
// rows 0 and 3 on purpose, to exercise a name that is listed twice.
const QStringList kStaples{QStringLiteral("ごはん"), QStringLiteral("パン"), QStringLiteral("おかゆ"),
                           QStringLiteral("ごはん")};
const QStringList kMainDishes{QStringLiteral("焼き魚"), QStringLiteral("ハンバーグ"),
                              QStringLiteral("から揚げ")};
// The last name ends in a blank, which is part of the name.
const QStringList kSideDishes{QStringLiteral("サラダ"), QStringLiteral("おひたし"),
                              QStringLiteral("冷や奴 ")};
const QStringList kSoups{QStringLiteral("みそ汁"), QStringLiteral("スープ")};

// Adds one line to the third category, the side dishes. The name is what stands before the colon,
// blank included, so "冷や奴 : 80" must show up as "冷や奴 " at row 2 of kSideDishes.
CatalogLines testCatalog()
{
    CatalogLines lines = sampleCatalog();
    lines[2].append(QStringLiteral("冷や奴 : 80"));
    return lines;
}

QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Searches the dialog's descendants at any depth by object name and type and gives null when none
// matches. The names used in the tests therefore have to equal the object names of the dialogs'
// widgets.
template <typename T>
T *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return part<QPushButton>(dialog, name);
}

QListWidget *list(QWidget *dialog, const char *name)
{
    return part<QListWidget>(dialog, name);
}

// Checks the picker's "choose an item" message and dismisses it.
void acceptSelectItemMessage(QWidget *widget)
{
    // QVERIFY and QCOMPARE return at the first mismatch, so Ok is clicked only on a message box
    // that has passed the checks before it. A widget of another type gives null from the cast and
    // stops here.
    auto *box = qobject_cast<QMessageBox *>(widget);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("アイテムを選択してください"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Pomari"));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().constFirst()), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
}

// The values index the three name tables below and go through the int "meal" columns of the data
// functions, so the order here and in the tables must stay the same.
enum MealRow { Breakfast, Lunch, Dinner };
const char *const kListNames[] = {"breakfastList", "lunchList", "dinnerList"};
const char *const kAddNames[] = {"addBreakfastButton", "addLunchButton", "addDinnerButton"};
const char *const kDeleteNames[] = {"deleteBreakfastButton", "deleteLunchButton",
                                    "deleteDinnerButton"};

// Returns a reference into the dialog, so tests use it both to fill a meal before the dialog opens
// and to read it after it closes. Dinner is the default case, so the function has a result for
// each int it is given.
ItemList &member(CInputDialog &dialog, int meal)
{
    switch (meal) {
    case Breakfast: return dialog.m_breakfastItems;
    case Lunch: return dialog.m_lunchItems;
    default: return dialog.m_dinnerItems;
    }
}

} // namespace

// The dialog tests share one path: build the dialog on the stack, run it modally with a lambda
// that works its widgets and closes it, then check the result and the public members once the
// modal run is over. The tests through the day view instead set up a ModalExpectation, trigger
// actionInput, and then look at the rig's document and view.
class TestEntryDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The item picker.
    void pickerOpensOnStaples();
    void pickerCategories_data();
    void pickerCategories();
    void pickerWantsAnItem_data();
    void pickerWantsAnItem();
    void pickerTypedTextChoosesNothing_data();
    void pickerTypedTextChoosesNothing();
    void pickerCancel_data();
    void pickerCancel();
    void pickerDoubleClickOnlySelects();
    void pickerTabOrder();
    void pickerKeyboardReachesEveryRow_data();
    void pickerKeyboardReachesEveryRow();
    void pickerToolTipsShowCalories_data();
    void pickerToolTipsShowCalories();

    // The meal entry dialog.
    void entryOpensWithMemberLists();
    void addWithoutPickDoesNothing();
    void pickAndAdd();
    void mealMapping_data();
    void mealMapping();
    void deleteEntry_data();
    void deleteEntry();
    void cancelKeepsMembers_data();
    void cancelKeepsMembers();
    void cancelledPickKeepsPrevious();
    void entryTabOrder();
    void returnPressesOk_data();
    void returnPressesOk();

    // Through the day view's 入力 command.
    void inputOnDayWithoutRecords_data();
    void inputOnDayWithoutRecords();
    void deletingEveryEntryKeepsTheDate();
    void viewRefreshesAfterDialog_data();
    void viewRefreshesAfterDialog();
    void longItemIsShownCutAndSavedWhole();

private:
    // Holds the catalog files, which the window rigs load from its path, and the log saved by the
    // long item test.
    QTemporaryDir m_dir;
    // Loaded once in initTestCase and handed to each dialog that a test builds directly.
    FoodCatalog m_catalog;
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestEntryDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeCatalog(m_dir.path(), testCatalog()));
    // The result must test false for the run to go on; this call does not report success with true
    // as the checks around it do.
    QVERIFY(!m_catalog.LoadFoodCatalog(m_dir.path()));
    m_settings = std::make_unique<SettingsSandbox>();
}

// ---------------------------------------------------------------------------
// The item picker

void TestEntryDialogs::pickerOpensOnStaples()
{
    CSelectItemDialog picker(m_catalog);
    // Neither Rejected (0) nor Accepted (1), so a run that never delivers a result cannot pass for
    // a cancelled dialog. The other modal tests start from -1 for the same reason.
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [](QWidget *dialog) {
        auto *combo = part<QComboBox>(dialog, "categoryCombo");
        QVERIFY(combo);
        QCOMPARE(combo->count(), 4);
        const QStringList categories{QStringLiteral("主食"), QStringLiteral("主菜"),
                                     QStringLiteral("副菜"), QStringLiteral("汁物")};
        for (int index = 0; index < 4; ++index)
            QCOMPARE(combo->itemText(index), categories[index]);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("主食"));
        // File order, the name listed twice shown twice, nothing selected.
        QListWidget *items = list(dialog, "itemList");
        QCOMPARE(texts(items), kStaples);
        QVERIFY(items->selectedItems().isEmpty());
        button(dialog, "cancelButton")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(picker.m_selection.isEmpty());
}

void TestEntryDialogs::pickerCategories_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("row");

    // Row 3 carries the same text as row 0. The choice is compared by name, so this row shows that
    // the second of the two can be chosen and yields that name.
    QTest::newRow("主食, the second of two equal names") << 0 << kStaples << 3;
    QTest::newRow("主菜") << 1 << kMainDishes << 1;
    // The comparison is exact, so a selection trimmed to "冷や奴" would fail.
    QTest::newRow("副菜, a name ending in a blank") << 2 << kSideDishes << 2;
    QTest::newRow("汁物") << 3 << kSoups << 1;
    QTest::newRow("汁物, the first") << 3 << kSoups << 0;
}

void TestEntryDialogs::pickerCategories()
{
    QFETCH(int, category);
    QFETCH(QStringList, items);
    QFETCH(int, row);

    CSelectItemDialog picker(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        // Away and back, so that every row changes the category at least once.
        auto *combo = part<QComboBox>(dialog, "categoryCombo");
        // For category 0 the combo box goes 0, 1, 0. For category 2 the first call sets the index
        // it already has and changes nothing, and the second goes from 0 to 2. Without the detour,
        // category 0 would test only the list filled at opening.
        combo->setCurrentIndex(category == 0 ? 1 : 0);
        combo->setCurrentIndex(category);
        QListWidget *itemList = list(dialog, "itemList");
        QCOMPARE(texts(itemList), items);
        QVERIFY(itemList->selectedItems().isEmpty());
        clickRow(itemList, row);
        button(dialog, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(picker.m_selection, items[row]);
}

void TestEntryDialogs::pickerWantsAnItem_data()
{
    QTest::addColumn<int>("selectRow");      // -1: none
    QTest::addColumn<int>("switchTo");       // -1: stay on 主食
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("OK at once") << -1 << -1 << kStaples;
    // Chooses パン on 主食 and then switches to 汁物. The choice must not survive the new list, so OK
    // has to ask even though something was chosen before.
    QTest::newRow("choice dropped by another category") << 1 << 3 << kSoups;
    QTest::newRow("category changed before choosing") << -1 << 2 << kSideDishes;
}

// Presses OK twice with nothing selected, expecting the message each time, and then chooses row 0
// to show that the picker still works after being refused.
void TestEntryDialogs::pickerWantsAnItem()
{
    QFETCH(int, selectRow);
    QFETCH(int, switchTo);
    QFETCH(QStringList, shown);

    CSelectItemDialog picker(m_catalog);
    int messages = 0;
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        QListWidget *itemList = list(dialog, "itemList");
        if (selectRow >= 0)
            clickRow(itemList, selectRow);
        if (switchTo >= 0)
            part<QComboBox>(dialog, "categoryCombo")->setCurrentIndex(switchTo);
        QCOMPARE(texts(itemList), shown);
        QVERIFY(itemList->selectedItems().isEmpty());

        for (int attempt = 0; attempt < 2; ++attempt) {
            // The expectation has to exist before the click that opens the message, since its
            // handler is what answers the box. A new one is made for each attempt, so the second
            // OK must ask again and not just do nothing.
            ModalExpectation message(QStringLiteral("selectItemMessage"), [&](QWidget *box) {
                ++messages;
                acceptSelectItemMessage(box);
            });
            button(dialog, "okButton")->click();
            GUITEST_FINISH_MODAL(message);
            // The picker stays open for another try.
            QVERIFY(dialog->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), dialog);
        }
        // Then a choice goes through.
        clickRow(itemList, 0);
        button(dialog, "okButton")->click();
    });
    QCOMPARE(messages, 2);
    QCOMPARE(result, int(QDialog::Accepted));
    // Row 0 of the list shown last: after the switch to 汁物 this is みそ汁, although the picker opened
    // on 主食.
    QCOMPARE(picker.m_selection, shown[0]);
}

void TestEntryDialogs::pickerTypedTextChoosesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressReturn");

    // An editable QComboBox normally takes typed text that equals an entry as a choice of that
    // entry, on Return or when the focus leaves. 汁物 is entry 3 and 副菜 entry 2, so both ways are
    // tried, and the index has to stay 0 in each.
    QTest::newRow("a category's name, Return") << QStringLiteral("汁物") << true;
    QTest::newRow("a category's name, focus moves on") << QStringLiteral("副菜") << false;
    // Only the beginning of 汁物. Qt's default completion in an editable combo box could fill in the
    // rest, which must not change the category either.
    QTest::newRow("the start of a name, Return") << QStringLiteral("汁") << true;
}

void TestEntryDialogs::pickerTypedTextChoosesNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, pressReturn);

    CSelectItemDialog picker(m_catalog);
    QStringList messages;
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        // A widget gets the keyboard focus only while its window is active, so the steps below
        // would be unreliable without this wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *combo = part<QComboBox>(dialog, "categoryCombo");
        QLineEdit *edit = combo->lineEdit();
        QVERIFY(edit);
        combo->setFocus();
        QTRY_VERIFY(edit->hasFocus() || combo->hasFocus());
        // With the old text selected, the committed text replaces it. Otherwise it would be
        // inserted next to 主食 and the comparison below would fail.
        edit->selectAll();
        // Japanese text arrives committed by the input method.
        QInputMethodEvent input;
        input.setCommitString(typed);
        QApplication::sendEvent(edit, &input);
        QCOMPARE(edit->text(), typed);

        // Return may also press the picker's OK, which asks for an item.
        UnexpectedModalWatch watch;
        if (pressReturn)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            part<QListWidget>(dialog, "itemList")->setFocus();
        // Gives reactions that arrive through the event loop time to happen before the dialog is
        // examined; checking at once could pass too early.
        QTest::qWait(50);
        // Copied out of the lambda because the watch ends with it, while the names are checked
        // after the dialog has closed.
        messages = watch.seen();

        QVERIFY(dialog->isVisible());
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(texts(list(dialog, "itemList")), kStaples);
        button(dialog, "cancelButton")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // An empty list passes as well: the message may or may not appear on Return, but no other
    // modal window may.
    for (const QString &name : messages)
        QCOMPARE(name, QStringLiteral("selectItemMessage"));
}

void TestEntryDialogs::pickerCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("キャンセル") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("window closed") << QStringLiteral("close");
}

void TestEntryDialogs::pickerCancel()
{
    QFETCH(QString, how);

    CSelectItemDialog picker(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        // Makes a real choice first, 焼き魚 in the second category. An empty m_selection afterwards
        // then shows that leaving the picker drops the choice, not merely that none was made.
        part<QComboBox>(dialog, "categoryCombo")->setCurrentIndex(1);
        clickRow(list(dialog, "itemList"), 0);
        if (how == u"button")
            button(dialog, "cancelButton")->click();
        else if (how == u"escape")
            QTest::keyClick(list(dialog, "itemList"), Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(picker.m_selection.isEmpty());
}

void TestEntryDialogs::pickerDoubleClickOnlySelects()
{
    CSelectItemDialog picker(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [](QWidget *dialog) {
        part<QComboBox>(dialog, "categoryCombo")->setCurrentIndex(3);
        QListWidget *itemList = list(dialog, "itemList");
        // Item views receive mouse events on their viewport, and visualItemRect is given in
        // viewport coordinates, so both have to refer to it. Row 1 of the fourth category is スープ.
        QTest::mouseDClick(itemList->viewport(), Qt::LeftButton, {},
                           itemList->visualItemRect(itemList->item(1)).center());
        // A picker that accepted on a double click would have time to close here and fail the
        // visibility check.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QCOMPARE(itemList->selectedItems().size(), 1);
        QCOMPARE(itemList->selectedItems().constFirst()->text(), QStringLiteral("スープ"));
        button(dialog, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(picker.m_selection, QStringLiteral("スープ"));
}

namespace {

// Presses Tab from the first control around the dialog and back, naming
// each control that takes the focus (a combo box's edit field counts as the
// combo box).
QStringList tabCycle(QWidget *dialog, const char *first, int presses)
{
    // Gets presses + 1 names: the starting control and the one reached by each Tab. A dialog with
    // n stops therefore needs n presses, and the last name equals the first when the cycle closes.
    QStringList order;
    auto *start = dialog->findChild<QWidget *>(QLatin1String(first));
    // Problems are returned as a one-item list in angle brackets, so the caller's comparison fails
    // and prints the reason.
    if (!start)
        return {QStringLiteral("<no %1>").arg(QLatin1String(first))};
    start->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }))
        return {QStringLiteral("<nothing has the focus>")};
    for (int i = 0; i <= presses; ++i) {
        QWidget *control = QApplication::focusWidget();
        // Climbs from the focused widget to the direct child of the dialog that contains it, which
        // is how a combo box's inner edit field becomes the combo box. If the focus lies in
        // another window the climb ends in null and the name is "<outside>".
        while (control && control->parentWidget() != dialog)
            control = control->parentWidget();
        order.append(control ? control->objectName() : QStringLiteral("<outside>"));
        if (i < presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return order;
}

} // namespace

void TestEntryDialogs::pickerTabOrder()
{
    CSelectItemDialog picker(m_catalog);
    QStringList order;
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Four stops and four presses give five names, with categoryCombo at both ends.
        order = tabCycle(dialog, "categoryCombo", 4);
        button(dialog, "cancelButton")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(order, (QStringList{QStringLiteral("categoryCombo"), QStringLiteral("itemList"),
                                 QStringLiteral("okButton"), QStringLiteral("cancelButton"),
                                 QStringLiteral("categoryCombo")}));
}

// Tabbed into, the list's first row is reached with the keyboard too; Enter
// with nothing selected still asks for an item.
void TestEntryDialogs::pickerKeyboardReachesEveryRow_data()
{
    // Key_Return inside this list means an Enter that must bring up the message; the other keys
    // are sent to the list as they are. The Enter that accepts the choice comes on top of these.
    QTest::addColumn<QList<int>>("keys");  // in the list, before the last Enter
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("chosen");

    // After tabbing in, nothing is selected, and the first Down has to land on row 0. If row 0
    // were already current without being selected, Down would go to row 1 and the first row could
    // not be reached this way.
    QTest::newRow("Down, the first row") << QList<int>{Qt::Key_Down} << 0 << kStaples[0];
    QTest::newRow("Home, the first row") << QList<int>{Qt::Key_Home} << 0 << kStaples[0];
    QTest::newRow("Down twice, the second") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 0
                                            << kStaples[1];
    // Goes through rows 0, 1 and 0, so moving back up selects too.
    QTest::newRow("Down and Up, the first") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                            << 0 << kStaples[0];
    QTest::newRow("End, the last") << QList<int>{Qt::Key_End} << 0 << kStaples[3];
    // The refused Enter must not move the list's starting point: the Down after it still has to
    // select row 0.
    QTest::newRow("Enter before a choice asks, then Down")
        << QList<int>{Qt::Key_Return, Qt::Key_Down} << 1 << kStaples[0];
}

void TestEntryDialogs::pickerKeyboardReachesEveryRow()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, messages);
    QFETCH(QString, chosen);

    CSelectItemDialog picker(m_catalog);
    int asked = 0;
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *combo = part<QComboBox>(dialog, "categoryCombo");
        combo->setFocus();
        // Enters the list with a real Tab rather than setFocus, because what the list does when it
        // is tabbed into is the very thing under test.
        QTest::keyClick(combo, Qt::Key_Tab);
        QListWidget *itemList = list(dialog, "itemList");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(itemList));
        for (const int key : keys) {
            if (key != Qt::Key_Return) {
                QTest::keyClick(itemList, Qt::Key(key));
                continue;
            }
            ModalExpectation message(QStringLiteral("selectItemMessage"), [&](QWidget *box) {
                ++asked;
                acceptSelectItemMessage(box);
            });
            QTest::keyClick(itemList, Qt::Key_Return);
            GUITEST_FINISH_MODAL(message);
        }
        // The choice goes by selection, so the keys must have selected a row and not only moved
        // the current one.
        QCOMPARE(itemList->selectedItems().size(), 1);
        QTest::keyClick(itemList, Qt::Key_Return);
    });
    QCOMPARE(asked, messages);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(picker.m_selection, chosen);
}

void TestEntryDialogs::pickerToolTipsShowCalories_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("主食") << 0 << 1 << QStringLiteral("パン 158 kcal");
    // The figure counted for the name is its first line's, on both rows.
    QTest::newRow("主食, a name listed twice, first") << 0 << 0 << QStringLiteral("ごはん 252 kcal");
    QTest::newRow("主食, a name listed twice, second") << 0 << 3 << QStringLiteral("ごはん 252 kcal");
    QTest::newRow("主菜") << 1 << 1 << QStringLiteral("ハンバーグ 450 kcal");
    QTest::newRow("汁物") << 3 << 0 << QStringLiteral("みそ汁 50 kcal");
}

void TestEntryDialogs::pickerToolTipsShowCalories()
{
    QFETCH(int, category);
    QFETCH(int, row);
    QFETCH(QString, toolTip);

    CSelectItemDialog picker(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, picker, [&](QWidget *dialog) {
        part<QComboBox>(dialog, "categoryCombo")->setCurrentIndex(category);
        // Read from the item directly, so no mouse hovering or tool tip delay is involved.
        QCOMPARE(list(dialog, "itemList")->item(row)->toolTip(), toolTip);
        button(dialog, "cancelButton")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
}

// ---------------------------------------------------------------------------
// The meal entry dialog

void TestEntryDialogs::entryOpensWithMemberLists()
{
    CInputDialog dialog(m_catalog);
    // A repeated name in an order unlike the catalog's. The dialog has to show and return the list
    // without sorting it or merging equal entries.
    dialog.m_breakfastItems = {QStringLiteral("みそ汁"), QStringLiteral("ごはん"),
                               QStringLiteral("みそ汁")};
    // ケーキ is in none of the catalog's four lists. An entry that the catalog does not know must
    // still be shown and come back unchanged after OK.
    dialog.m_lunchItems = {QStringLiteral("ケーキ")};
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [](QWidget *widget) {
        QCOMPARE(texts(list(widget, "breakfastList")),
                 (QStringList{QStringLiteral("みそ汁"), QStringLiteral("ごはん"),
                              QStringLiteral("みそ汁")}));
        QCOMPARE(texts(list(widget, "lunchList")), QStringList{QStringLiteral("ケーキ")});
        QCOMPARE(texts(list(widget, "dinnerList")), QStringList());
        auto *field = part<QLineEdit>(widget, "itemEdit");
        QVERIFY(field);
        QVERIFY(field->text().isEmpty());
        // The field only displays the picked item; text cannot be typed in, so what 追加 adds comes
        // from the picker.
        QVERIFY(field->isReadOnly());
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.m_breakfastItems, (QStringList{QStringLiteral("みそ汁"), QStringLiteral("ごはん"),
                                                   QStringLiteral("みそ汁")}));
    QCOMPARE(dialog.m_lunchItems, QStringList{QStringLiteral("ケーキ")});
    QCOMPARE(dialog.m_dinnerItems, QStringList());
}

void TestEntryDialogs::addWithoutPickDoesNothing()
{
    CInputDialog dialog(m_catalog);
    // Lunch starts with one entry, so the check covers a filled list as well as two empty ones.
    dialog.m_lunchItems = {QStringLiteral("パン")};
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [](QWidget *widget) {
        for (const char *add : kAddNames)
            button(widget, add)->click();
        // The comparison below is between pointers, not texts. It works because name is taken from
        // kListNames itself; a separate literal with the same letters need not be equal.
        for (const char *name : kListNames)
            QCOMPARE(list(widget, name)->count(), name == kListNames[Lunch] ? 1 : 0);
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.m_breakfastItems, QStringList());
    QCOMPARE(dialog.m_lunchItems, QStringList{QStringLiteral("パン")});
    QCOMPARE(dialog.m_dinnerItems, QStringList());
}

void TestEntryDialogs::pickAndAdd()
{
    CInputDialog dialog(m_catalog);
    dialog.m_breakfastItems = {QStringLiteral("ごはん")};
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [](QWidget *widget) {
        // The arguments are the category index and the item's name: 1 is 主菜, which holds ハンバーグ.
        pickThroughEntryDialog(widget, 1, QStringLiteral("ハンバーグ"));
        // A failed check in the helper returns only from the helper. Without this test the lambda
        // would go on clicking with no item picked and bury the first failure under later ones.
        if (QTest::currentTestFailed())
            return;
        // Two clicks add the same item twice: 追加 neither empties the field nor refuses a name that
        // is already in the list.
        button(widget, "addBreakfastButton")->click();
        button(widget, "addBreakfastButton")->click();
        button(widget, "addDinnerButton")->click();
        // A new pick replaces the field and is what 追加 adds from then on.
        pickThroughEntryDialog(widget, 3, QStringLiteral("みそ汁"));
        if (QTest::currentTestFailed())
            return;
        button(widget, "addBreakfastButton")->click();
        QCOMPARE(texts(list(widget, "breakfastList")),
                 (QStringList{QStringLiteral("ごはん"), QStringLiteral("ハンバーグ"),
                              QStringLiteral("ハンバーグ"), QStringLiteral("みそ汁")}));
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.m_breakfastItems,
             (QStringList{QStringLiteral("ごはん"), QStringLiteral("ハンバーグ"),
                          QStringLiteral("ハンバーグ"), QStringLiteral("みそ汁")}));
    QCOMPARE(dialog.m_lunchItems, QStringList());
    QCOMPARE(dialog.m_dinnerItems, QStringList{QStringLiteral("ハンバーグ")});
    // After OK this member holds the last pick, not the item that was added most often or first.
    QCOMPARE(dialog.m_item, QStringLiteral("みそ汁"));
}

void TestEntryDialogs::mealMapping_data()
{
    QTest::addColumn<int>("meal");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("column"); // 0: left, 1: middle, 2: right

    QTest::newRow("朝食") << int(Breakfast) << QStringLiteral("朝食") << 0;
    QTest::newRow("昼食") << int(Lunch) << QStringLiteral("昼食") << 1;
    QTest::newRow("夕食") << int(Dinner) << QStringLiteral("夕食") << 2;
}

// Ties names to places: the meal's list is found by its position from left to right, the buttons
// by object name, and the caption by its text. Then one item is added to show that the button
// fills that same list, and the members show that the list belongs to that meal.
void TestEntryDialogs::mealMapping()
{
    QFETCH(int, meal);
    QFETCH(QString, caption);
    QFETCH(int, column);

    CInputDialog dialog(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [&](QWidget *widget) {
        // The list that the meal's 追加 fills is the one under that button
        // and under the meal's caption, in the meal's column.
        QList<QListWidget *> lists;
        for (const char *name : kListNames)
            lists.append(list(widget, name));
        // Ordered by left edge, so lists.at(column) is the list the user sees in that column,
        // whatever its object name is.
        std::sort(lists.begin(), lists.end(), [](QListWidget *a, QListWidget *b) {
            return a->geometry().left() < b->geometry().left();
        });
        QListWidget *target = lists.at(column);
        QPushButton *add = button(widget, kAddNames[meal]);
        QPushButton *remove = button(widget, kDeleteNames[meal]);
        // The add button must lie within the list's width from edge to edge. For the delete button
        // below only the left edge has to, so it may reach past the list's right side.
        QVERIFY(target->geometry().left() <= add->geometry().left()
                && add->geometry().right() <= target->geometry().right());
        QVERIFY(target->geometry().left() <= remove->geometry().left()
                && remove->geometry().left() <= target->geometry().right());
        // QRect::bottom() is top + height - 1. A button at 100 with height 24 has its bottom at
        // 123, so the list may start at 122 or further down.
        QVERIFY(add->geometry().bottom() <= target->geometry().top() + 1);
        const QLabel *captionLabel = nullptr;
        for (const QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->text() == caption)
                captionLabel = label;
        }
        QVERIFY(captionLabel);
        // Captions and lists need not line up exactly; a difference of up to 4 pixels passes.
        QVERIFY(qAbs(captionLabel->geometry().left() - target->geometry().left()) < 5);

        pickThroughEntryDialog(widget, 0, QStringLiteral("パン"));
        if (QTest::currentTestFailed())
            return;
        add->click();
        QCOMPARE(texts(target), QStringList{QStringLiteral("パン")});
        for (QListWidget *other : lists) {
            if (other != target)
                QCOMPARE(other->count(), 0);
        }
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Each meal's member is checked, so an item that also went into another meal is noticed.
    for (int other = Breakfast; other <= Dinner; ++other)
        QCOMPARE(member(dialog, other),
                 other == meal ? QStringList{QStringLiteral("パン")} : QStringList());
}

void TestEntryDialogs::deleteEntry_data()
{
    QTest::addColumn<int>("meal");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selectRow"); // -1: nothing selected
    QTest::addColumn<bool>("thenDeselect");
    QTest::addColumn<QStringList>("left");

    const QString a = QStringLiteral("ごはん");
    const QString b = QStringLiteral("みそ汁");
    QTest::newRow("nothing selected") << int(Lunch) << QStringList{a, b} << -1 << false
                                      << QStringList{a, b};
    // Row 1 is clicked and then clicked again with Ctrl, which leaves it current but not selected.
    // The delete has to go by the selection, so both entries stay.
    QTest::newRow("current entry, deselected") << int(Breakfast) << QStringList{a, b} << 1 << true
                                               << QStringList{a, b};
    // Removing row 2 of ごはん, みそ汁, ごはん must leave ごはん, みそ汁. Deleting by name would take the first
    // match and leave みそ汁, ごはん, which is the result expected from the next row instead.
    QTest::newRow("the later of two equal entries")
        << int(Dinner) << QStringList{a, b, a} << 2 << false << QStringList{a, b};
    QTest::newRow("the earlier of two equal entries")
        << int(Breakfast) << QStringList{a, b, a} << 0 << false << QStringList{b, a};
    QTest::newRow("the only entry") << int(Lunch) << QStringList{b} << 0 << false << QStringList();
    QTest::newRow("an empty list") << int(Dinner) << QStringList() << -1 << false << QStringList();
}

void TestEntryDialogs::deleteEntry()
{
    QFETCH(int, meal);
    QFETCH(QStringList, entries);
    QFETCH(int, selectRow);
    QFETCH(bool, thenDeselect);
    QFETCH(QStringList, left);

    CInputDialog dialog(m_catalog);
    member(dialog, meal) = entries;
    // The two other meals each hold an entry, so a delete that reached the wrong meal would show
    // up in the members at the end.
    const QStringList other{QStringLiteral("パン")};
    for (int m = Breakfast; m <= Dinner; ++m) {
        if (m != meal)
            member(dialog, m) = other;
    }
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [&](QWidget *widget) {
        QListWidget *mealList = list(widget, kListNames[meal]);
        if (selectRow >= 0)
            clickRow(mealList, selectRow);
        if (thenDeselect)
            clickRow(mealList, selectRow, Qt::ControlModifier);
        // Confirms the starting position before the delete: one selected row only if a row was
        // clicked and not released again.
        QCOMPARE(mealList->selectedItems().size(), selectRow >= 0 && !thenDeselect ? 1 : 0);
        QPushButton *remove = button(widget, kDeleteNames[meal]);
        remove->click();
        QCOMPARE(texts(mealList), left);
        // A delete leaves nothing selected: 削除 again, clicked or by
        // Return on the focused button, deletes nothing more.
        QCOMPARE(mealList->selectedItems().size(), 0);
        remove->click();
        QCOMPARE(texts(mealList), left);
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Return);
        QCOMPARE(texts(mealList), left);
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    for (int m = Breakfast; m <= Dinner; ++m)
        QCOMPARE(member(dialog, m), m == meal ? left : other);
}

void TestEntryDialogs::cancelKeepsMembers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("キャンセル") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("window closed") << QStringLiteral("close");
}

// Adds to lunch and deletes from breakfast before leaving without OK. Both edits are made in the
// open dialog, and the members must still hold what they were given before it opened.
void TestEntryDialogs::cancelKeepsMembers()
{
    QFETCH(QString, how);

    CInputDialog dialog(m_catalog);
    const QStringList breakfast{QStringLiteral("ごはん"), QStringLiteral("みそ汁")};
    const QStringList dinner{QStringLiteral("焼き魚")};
    dialog.m_breakfastItems = breakfast;
    dialog.m_dinnerItems = dinner;
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [&](QWidget *widget) {
        pickThroughEntryDialog(widget, 2, QStringLiteral("サラダ"));
        if (QTest::currentTestFailed())
            return;
        button(widget, "addLunchButton")->click();
        clickRow(list(widget, "breakfastList"), 0);
        button(widget, "deleteBreakfastButton")->click();
        // Shows that the delete did take effect in the dialog; otherwise unchanged members would
        // prove nothing about cancelling.
        QCOMPARE(texts(list(widget, "breakfastList")), QStringList{QStringLiteral("みそ汁")});
        if (how == u"button")
            button(widget, "cancelButton")->click();
        else if (how == u"escape")
            QTest::keyClick(list(widget, "lunchList"), Qt::Key_Escape);
        else
            widget->close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialog.m_breakfastItems, breakfast);
    QCOMPARE(dialog.m_lunchItems, QStringList());
    QCOMPARE(dialog.m_dinnerItems, dinner);
}

void TestEntryDialogs::cancelledPickKeepsPrevious()
{
    CInputDialog dialog(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [](QWidget *widget) {
        pickThroughEntryDialog(widget, 0, QStringLiteral("パン"));
        if (QTest::currentTestFailed())
            return;
        // Choose something else, then cancel the picker.
        ModalExpectation picker(QStringLiteral("selectItemDialog"), [](QWidget *dialog) {
            part<QComboBox>(dialog, "categoryCombo")->setCurrentIndex(1);
            clickRow(list(dialog, "itemList"), 2);
            button(dialog, "cancelButton")->click();
        });
        button(widget, "pickButton")->click();
        GUITEST_FINISH_MODAL(picker);
        // Both the field and what 追加 adds have to stay at the earlier パン, and m_item has to agree
        // once the dialog is accepted.
        QCOMPARE(part<QLineEdit>(widget, "itemEdit")->text(), QStringLiteral("パン"));
        button(widget, "addLunchButton")->click();
        button(widget, "okButton")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.m_lunchItems, QStringList{QStringLiteral("パン")});
    QCOMPARE(dialog.m_item, QStringLiteral("パン"));
}

void TestEntryDialogs::entryTabOrder()
{
    CInputDialog dialog(m_catalog);
    QStringList order;
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [&](QWidget *widget) {
        QVERIFY(QTest::qWaitForWindowActive(widget));
        // Thirteen stops, so thirteen presses give fourteen names. The read-only item field is one
        // of the stops, and within each meal the order is add, delete, list.
        order = tabCycle(widget, "itemEdit", 13);
        button(widget, "cancelButton")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(order, (QStringList{
                        QStringLiteral("itemEdit"), QStringLiteral("pickButton"),
                        QStringLiteral("addBreakfastButton"), QStringLiteral("deleteBreakfastButton"),
                        QStringLiteral("breakfastList"), QStringLiteral("addLunchButton"),
                        QStringLiteral("deleteLunchButton"), QStringLiteral("lunchList"),
                        QStringLiteral("addDinnerButton"), QStringLiteral("deleteDinnerButton"),
                        QStringLiteral("dinnerList"), QStringLiteral("okButton"),
                        QStringLiteral("cancelButton"), QStringLiteral("itemEdit")}));
}

void TestEntryDialogs::returnPressesOk_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    // Key and modifiers are carried as int and turned back into Qt types at keyClick. The keypad's
    // Enter has a key code of its own and comes with KeypadModifier, hence a separate row.
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Return in the item field")
        << QStringLiteral("itemEdit") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Return in a list") << QStringLiteral("lunchList") << int(Qt::Key_Return)
                                      << int(Qt::NoModifier);
    QTest::newRow("keypad Enter in a list")
        << QStringLiteral("dinnerList") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestEntryDialogs::returnPressesOk()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    CInputDialog dialog(m_catalog);
    int result = -1;
    GUITEST_EXEC_MODAL(result, dialog, [&](QWidget *widget) {
        // Checked before other controls take the focus, since QDialog can move the default to a
        // focused auto-default button.
        QVERIFY(button(widget, "okButton")->isDefault());
        QVERIFY(QTest::qWaitForWindowActive(widget));
        pickThroughEntryDialog(widget, 3, QStringLiteral("スープ"));
        if (QTest::currentTestFailed())
            return;
        button(widget, "addDinnerButton")->click();
        // The picker was the active window until it closed. The entry dialog has to be active
        // again before setFocus can give its widget the keyboard focus.
        QApplication::setActiveWindow(widget);
        QVERIFY(QTest::qWaitForWindowActive(widget));
        auto *target = widget->findChild<QWidget *>(focus);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The added item reaches the member, so the key really went through OK and did not just close
    // the dialog.
    QCOMPARE(dialog.m_dinnerItems, QStringList{QStringLiteral("スープ")});
}

// ---------------------------------------------------------------------------
// Through the day view's 入力 command

void TestEntryDialogs::inputOnDayWithoutRecords_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancelled") << false;
    QTest::newRow("OK without a change") << true;
}

void TestEntryDialogs::inputOnDayWithoutRecords()
{
    QFETCH(bool, accept);

    MainWindowRig rig(kDay, m_dir.path());
    QVERIFY(rig.catalogLoaded);
    // Another day's records stay as they are.
    setMeal(rig.document, QStringLiteral("20200228"), Meal::Lunch, {QStringLiteral("パン")});
    // Adding the other day's lunch is preparation. Clearing the flag afterwards makes the
    // IsModified check below speak only of the 入力 command.
    rig.document.SetModifiedFlag(false);

    // Set up before the command is triggered, because the dialog opens during the trigger and the
    // handler has to be ready to answer it.
    ModalExpectation entry(QStringLiteral("inputDialog"), [&](QWidget *widget) {
        QCOMPARE(widget->parentWidget(), rig.frame.get());
        for (const char *name : kListNames)
            QCOMPARE(list(widget, name)->count(), 0);
        button(widget, accept ? "okButton" : "cancelButton")->click();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);

    // The day has an entry, empty, in each table either way.
    QCOMPARE(rig.document.log().m_breakfast.GetCount(), 1);
    // Two dates, the 28th from the preparation and the 29th from opening the dialog; the other
    // tables have the 29th alone.
    QCOMPARE(rig.document.log().m_lunch.GetCount(), 2);
    QCOMPARE(rig.document.log().m_dinner.GetCount(), 1);
    for (const MealTable *table :
         {&rig.document.log().m_breakfast, &rig.document.log().m_lunch, &rig.document.log().m_dinner}) {
        const std::optional<MealTable::Items> items = table->FindMealList(kKey);
        // FindMealList gives no value for a date without an entry and an empty list for an entry
        // without items. This check and the next tell the two apart.
        QVERIFY(items);
        QVERIFY(items->isEmpty());
    }
    QCOMPARE(rig.document.log().m_lunch.FindMealList(QStringLiteral("20200228"))->toList(),
             QStringList{QStringLiteral("パン")});
    // Cancelling leaves the new empty entries in the tables without marking the document as
    // changed, while OK marks it even though no item was added.
    QCOMPARE(rig.document.IsModified(), accept);
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：0 kcal"));
}

void TestEntryDialogs::deletingEveryEntryKeepsTheDate()
{
    MainWindowRig rig(kDay, m_dir.path());
    setMeal(rig.document, kKey, Meal::Breakfast, {QStringLiteral("ごはん")});
    setMeal(rig.document, kKey, Meal::Lunch, {QStringLiteral("パン"), QStringLiteral("スープ")});
    rig.document.UpdateAllViews();
    // ごはん 252, パン 158 and スープ 60 make 470. With lunch emptied below, the 252 of breakfast remains.
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：470 kcal"));

    ModalExpectation entry(QStringLiteral("inputDialog"), [](QWidget *widget) {
        QListWidget *lunch = list(widget, "lunchList");
        QCOMPARE(lunch->count(), 2);
        while (lunch->count() > 0) {
            // Each round selects the last row anew, because a delete leaves nothing selected and a
            // second click on 削除 alone would do nothing.
            clickRow(lunch, lunch->count() - 1);
            button(widget, "deleteLunchButton")->click();
        }
        button(widget, "okButton")->click();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);

    const std::optional<MealTable::Items> lunch = rig.document.log().m_lunch.FindMealList(kKey);
    // The emptied lunch must stay as an entry with no items; a removed date would have no value
    // here, and the table's count below would be 0.
    QVERIFY(lunch);
    QVERIFY(lunch->isEmpty());
    QCOMPARE(rig.document.log().m_lunch.GetCount(), 1);
    QCOMPARE(rig.document.log().m_breakfast.FindMealList(kKey)->toList(), QStringList{QStringLiteral("ごはん")});
    QVERIFY(rig.document.IsModified());
    QCOMPARE(rig.viewEntries("lunchList"), QStringList());
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：252 kcal"));
}

void TestEntryDialogs::viewRefreshesAfterDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("lunch");
    QTest::addColumn<QString>("total");

    // Breakfast's 252 plus the added パン at 158 gives 410; cancelled, the total stays at 252.
    QTest::newRow("OK") << true << QStringList{QStringLiteral("パン(158kcal)")}
                        << QStringLiteral("合計カロリー：410 kcal");
    QTest::newRow("cancelled") << false << QStringList() << QStringLiteral("合計カロリー：252 kcal");
}

void TestEntryDialogs::viewRefreshesAfterDialog()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, lunch);
    QFETCH(QString, total);

    MainWindowRig rig(kDay, m_dir.path());
    setMeal(rig.document, kKey, Meal::Breakfast, {QStringLiteral("ごはん")});
    rig.document.UpdateAllViews();

    ModalExpectation entry(QStringLiteral("inputDialog"), [&](QWidget *widget) {
        // Blank what the view shows, so that only a refresh brings it back.
        for (const char *name : kListNames)
            rig.view->findChild<QListWidget *>(QLatin1String(name))->clear();
        // The labels are blanked along with the lists, so a refresh that left out the date or the
        // total would fail too. In the cancelled row this shows that the view is redrawn even when
        // nothing was accepted.
        for (const char *name : {"dateLabel", "totalLabel"})
            rig.view->findChild<QLabel *>(QLatin1String(name))->clear();
        pickThroughEntryDialog(widget, 0, QStringLiteral("パン"));
        if (QTest::currentTestFailed())
            return;
        button(widget, "addLunchButton")->click();
        button(widget, accept ? "okButton" : "cancelButton")->click();
    });
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);

    QCOMPARE(rig.viewText("dateLabel"), QStringLiteral("2020年02月29日(土) の食事内容"));
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList{QStringLiteral("ごはん(252kcal)")});
    QCOMPARE(rig.viewEntries("lunchList"), lunch);
    QCOMPARE(rig.viewEntries("dinnerList"), QStringList());
    QCOMPARE(rig.viewText("totalLabel"), total);
}

// An item of 20 million characters: the view and the entry dialog show its
// first 1,000 with "…" and stay quick; the log keeps it whole.
void TestEntryDialogs::longItemIsShownCutAndSavedWhole()
{
    // 鮭 is a single UTF-16 unit, so the string takes two bytes per character, about 40 million in
    // all. That is enough for a layout or width calculation over the full text to be felt.
    const QString longItem = QString(20'000'000, QChar(u'鮭'));
    // 1,000 characters and the ellipsis, 1,001 in all. The view is expected to show this with no
    // calorie figure after it, unlike the ごはん entry.
    const QString shown = QString(1000, QChar(u'鮭')) + u'…';
    MainWindowRig rig(kDay, m_dir.path());
    // The window has to be on screen, since a hidden widget paints nothing and the timing below
    // would leave out the drawing.
    QVERIFY(rig.showActive());
    auto *breakfast = rig.view->findChild<QListWidget *>(QStringLiteral("breakfastList"));
    QVERIFY(breakfast);

    QElapsedTimer timer;
    timer.start();
    setMeal(rig.document, kKey, Meal::Breakfast, {longItem, QStringLiteral("ごはん")});
    rig.document.UpdateAllViews();
    // repaint() paints before it returns, whereas update() would only schedule it, so the time for
    // drawing falls inside the measured span.
    rig.view->repaint();
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(rig.viewEntries("breakfastList"), (QStringList{shown, QStringLiteral("ごはん(252kcal)")}));
    // The cut entry does not fit its list: its tool tip shows it, and no
    // horizontal scroll bar covers the last row.
    QCOMPARE(breakfast->item(0)->toolTip(), shown);
    // ごはん(252kcal) fits its list, so it gets no tool tip: only entries that are too wide do.
    QCOMPARE(breakfast->item(1)->toolTip(), QString());
    QVERIFY(!breakfast->horizontalScrollBar()->isVisible());

    // Stays -1 if the dialog never opens, which the check for >= 0 after the command reports apart
    // from a slow opening.
    qint64 openedAfter = -1;
    ModalExpectation entry(QStringLiteral("inputDialog"), [&](QWidget *widget) {
        // Read first in the handler, so the time covers opening the dialog and not the comparison
        // after it.
        openedAfter = timer.elapsed();
        QCOMPARE(texts(list(widget, "breakfastList")), (QStringList{shown, QStringLiteral("ごはん")}));
        button(widget, "okButton")->click();
    });
    timer.restart();
    rig.action("actionInput")->trigger();
    GUITEST_FINISH_MODAL(entry);
    QVERIFY2(openedAfter >= 0 && openedAfter < 5000, qPrintable(QString::number(openedAfter)));

    // OK keeps the entries whole, and so does the saved file.
    QCOMPARE(rig.document.log().m_breakfast.FindMealList(kKey)->toList(),
             (QStringList{longItem, QStringLiteral("ごはん")}));
    const QString file = m_dir.filePath(QStringLiteral("long.pmr"));
    QVERIFY(rig.document.OnSaveDocument(file).ok());
    MealLog saved;
    // Loaded into a separate log, so the comparison below rests on the file's content and not on
    // what the document still holds in memory.
    QVERIFY(loadLog(file, saved).ok());
    QCOMPARE(saved.m_breakfast.FindMealList(kKey)->toList(), (QStringList{longItem, QStringLiteral("ごはん")}));
}

// The moc file below has to be included because the test class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestEntryDialogs)
#include "test_entrydialogs.moc"
