// The food editor through the real window: the command, editing by mouse
// and keyboard, where the files go, a save that fails, and the 未登録 tab.

#include "../filefixture.h"
#include "askedquestions.h"
#include "guitestsupport.h"
#include "systemfixtures.h"

#include "calendarcursor.h"
#include "catalogfile.h"
#include "overviewwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <array>

using namespace GuiTest;

namespace {

// The window opens on this day, and startWindow also fills the day 40 days before it, 2026-11-05,
// so a food can be eaten on two days of the log.
const QDate kDay(2026, 12, 15);

using Files = std::array<QByteArray, FoodCatalog::kCategoryCount>;

// The staples file holds a byte-order mark, a comment, a malformed line
// and CR LF endings; the side dish has its nutrients.
const Files kFixture = {
    "\xEF\xBB\xBF# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:158\r\nおにぎり:180\r\n",
    "# 主菜\nカレーライス:700\nハンバーグ:450\n", "サラダ:40:1:3:2.2:0.3\n", "みそ汁:40\n"};

// Writes in binary mode, so the fixture's CR LF endings and byte-order mark reach the disk
// unchanged. A short write counts as failure. On failure the files written before it stay in
// place.
bool writeFiles(const QString &dir, const Files &files)
{
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        QFile file(QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]));
        if (!file.open(QIODevice::WriteOnly) || file.write(files[size_t(category)]) != files[size_t(category)].size())
            return false;
    }
    return true;
}

// Reads the raw bytes, without text translation. A file that cannot be opened gives an empty
// array, so a missing file and an empty one look the same in a comparison.
Files readFiles(const QString &dir)
{
    Files files;
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        QFile file(QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]));
        if (file.open(QIODevice::ReadOnly))
            files[size_t(category)] = file.readAll();
    }
    return files;
}

// Searches the whole tree under parent by object name. The warning names the missing widget before
// the null result goes back to the caller.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    auto *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// The texts of a column's rows the filter shows.
QStringList column(QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Skipped rows close up in the result: with a filter on, index 0 is the first visible row,
        // which need not be row 0 of the table.
        if (!table->isRowHidden(row))
            texts.append(table->item(row, column)->text());
    }
    return texts;
}

// Selects a row as a user would, by a real click on the cell whose text is exactly name. A failed
// check returns from this helper alone, so a caller that must not go on asks
// QTest::currentTestFailed().
void clickTableRow(QTableWidget *table, const QString &name)
{
    const QList<QTableWidgetItem *> found = table->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    // The click position comes from the item's rectangle in the viewport, so the item has to be
    // scrolled into view first.
    table->scrollToItem(found.constFirst());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(found.constFirst()).center());
    // Shows that the click landed: value(0) is null when nothing is selected, and the comparison
    // is by item, not by text.
    QCOMPARE(table->selectedItems().value(0), found.constFirst());
}

// Presses a button by mouse. If the press opens a modal dialog, the call does not come back until
// that dialog closes, so the ModalExpectation and the answers to message boxes are set up
// beforehand.
void click(QWidget *dialog, const char *buttonName)
{
    auto *button = child<QPushButton>(dialog, buttonName);
    QVERIFY(button);
    // A disabled button would swallow the click without a sign, and the test would fail later at
    // some unrelated check.
    QVERIFY2(button->isEnabled(), buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text into widget one character at a time, as the keyboard (or an
// input method) does; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget *widget, const QString &text)
{
    // Goes by UTF-16 unit, and the key code stays unknown because the field takes the text of the
    // event. A character outside the basic plane would arrive as two halves; the strings used here
    // have none.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text of a field by keyboard.
void retype(QLineEdit *field, const QString &text)
{
    // The select-all and delete keys go to the field itself, so what was there before does not
    // matter, and an empty field works too.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
    // The field must hold just what was typed. That also shows that input such as "12a" is let
    // into the calorie field and is judged later, at OK.
    QCOMPARE(field->text(), text);
}

// In the editor: selects name on the staples tab and gives it calories
// (and newName, when given) through 編集, with the small dialog's OK.
void editStaple(QWidget *editor, const QString &name, const QString &calories,
                const QString &newName = {})
{
    // Leaves the editor open with the change in its lists, not yet saved. The caller queues the
    // answers to the boxes that the change brings up, since those appear before this helper
    // returns.
    auto *table = child<QTableWidget>(editor, "foodTable0");
    QVERIFY(table);
    child<QTabWidget>(editor, "categoryTabs")->setCurrentIndex(0);
    clickTableRow(table, name);
    // Without a selected row the edit button would open nothing useful, so the helper stops here
    // and leaves the failure already recorded to end the test.
    if (QTest::currentTestFailed())
        return;
    // The handler runs while the small dialog is open, inside the click on editButton below; it
    // captures by reference, which holds because the dialog closes before this function ends.
    ModalExpectation food(QStringLiteral("foodDialog"), [&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("食品の編集"));
        QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), name);
        // An empty newName means that the name stays. The calories are retyped either way, so a
        // pure rename passes the old figure again, as renamingAFoodTheLogUses does with 158.
        if (!newName.isEmpty())
            retype(child<QLineEdit>(dialog, "nameEdit"), newName);
        retype(child<QLineEdit>(dialog, "calorieEdit"), calories);
        click(dialog, "okButton");
    });
    click(editor, "editButton");
    GUITEST_FINISH_MODAL(food);
}

} // namespace

// Drives the food editor in a main window over a temporary catalog. QtTest runs init and cleanup
// around each test and each data row, so these start from the same four files and the same two-day
// log. A test opens the editor through runEditor, whose handler works the dialog and closes it by
// OK or cancel; what reached the files, the loaded catalog and the log is checked after that.
// Tests with a _data partner run once for each row it adds.
class TestFoodEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandEndsTheOperationMenu();
    void roundTripKeepsEveryOtherByte();
    void refusalsAndQuestionsComeFromTheChecks();
    void nutrientsAreEnteredCheckedAndSaved();
    void cancelChangesNothing();
    void installedCatalogIsCopiedAndNeverWritten();
    void failedSaveKeepsFilesAndEdits_data();
    void failedSaveKeepsFilesAndEdits();
    void unknownTabListsTheLogsFoods();
    void unknownTabFollowsTheLogAndTheLists();
    void renamingAFoodTheLogUses_data();
    void renamingAFoodTheLogUses();
    void removingAFoodTheLogUses_data();
    void removingAFoodTheLogUses();
    void calorieChangeNotesPastTotalsOncePerOpening();

private:
    // Opens the editor from the menu command and runs handler in it.
    void runEditor(const std::function<void(QWidget *)> &handler);
    // Also called from within a test that needs another catalog folder; the window that init made
    // is then replaced.
    void startWindow(const QString &catalogDir);

    // Made once and kept for the whole run. Members are destroyed in reverse order, so the window
    // goes first and the settings sandbox last.
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_catalogDir;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestFoodEditor::initTestCase()
{
    // Comes before the first window, so the settings and standard paths are already redirected
    // when one is built. If the check below fails, QtTest runs none of the tests, and the user's
    // own folders stay out of reach.
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(QStandardPaths::isTestModeEnabled());
}

void TestFoodEditor::init()
{
    // A new folder for each run of a test, so files saved by one are not seen by the next. The
    // catalog sits in a subfolder, which leaves room beside it for a log file or a small disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_catalogDir = m_dir->filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeFiles(m_catalogDir, kFixture));
    // The files have to be there first: startWindow checks that the catalog was loaded.
    startWindow(m_catalogDir);
}

void TestFoodEditor::startWindow(const QString &catalogDir)
{
    // On a second call the new window is built before the old one is destroyed, as the assignment
    // follows the construction.
    m_rig = std::make_unique<MainWindowRig>(kDay, catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    // The expected figures of many tests rest on these entries. パン is eaten on two days; 手作りカレー
    // three times, twice of them on one day; 抹茶ラテ once; おにぎり not at all. The catalog fixture knows
    // neither 手作りカレー nor 抹茶ラテ.
    DayEntries day;
    day[Meal::Breakfast] = ItemList{QStringLiteral("パン"), QStringLiteral("手作りカレー")};
    day[Meal::Dinner] = ItemList{QStringLiteral("手作りカレー"), QStringLiteral("抹茶ラテ")};
    m_rig->document.replaceDay(CalendarCursor(kDay).GetDateKey(), day);
    DayEntries other;
    other[Meal::Lunch] = ItemList{QStringLiteral("手作りカレー"), QStringLiteral("パン")};
    m_rig->document.replaceDay(CalendarCursor(kDay.addDays(-40)).GetDateKey(), other);
    QVERIFY(m_rig->showActive());
}

void TestFoodEditor::cleanup()
{
    dropScript();
    // The window goes before the folder that holds its catalog. cleanup runs after a failed test
    // too, and in tests that have already let the window go the reset does nothing.
    m_rig.reset();
    m_dir.reset();
}

// The expectation has to exist before the command is triggered, because trigger() does not return
// until the editor closes. Code after runEditor therefore sees the state after OK or cancel. A
// check that fails in the handler leaves the handler, not the test function around it.
void TestFoodEditor::runEditor(const std::function<void(QWidget *)> &handler)
{
    QAction *action = m_rig->action("actionFoodEditor");
    QVERIFY(action);
    ModalExpectation editor(QStringLiteral("foodEditorDialog"), handler);
    action->trigger();
    GUITEST_FINISH_MODAL(editor);
}

void TestFoodEditor::commandEndsTheOperationMenu()
{
    QAction *action = m_rig->action("actionFoodEditor");
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("食品の登録と編集(&F)..."));
    auto *menu = m_rig->frame->findChild<QMenu *>(QStringLiteral("operationMenu"));
    QVERIFY(menu);
    // The command must be the last entry of the menu, so one added after it makes this test fail.
    QCOMPARE(menu->actions().constLast(), action);

    runEditor([](QWidget *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("食品の登録と編集"));
        auto *tabs = child<QTabWidget>(editor, "categoryTabs");
        QStringList names;
        for (int tab = 0; tab < tabs->count(); ++tab)
            names.append(tabs->tabText(tab));
        // The four categories come in the order of their files, and 未登録 follows them as tab 4.
        // Other tests pick tabs by these indexes.
        QCOMPARE(names, (QStringList{QStringLiteral("主食"), QStringLiteral("主菜"), QStringLiteral("副菜"),
                                     QStringLiteral("汁物"), QStringLiteral("未登録")}));
        // File order, the skipped lines left out.
        auto *staples = child<QTableWidget>(editor, "foodTable0");
        QCOMPARE(column(staples, 0), (QStringList{QStringLiteral("ご飯（茶碗1杯）"), QStringLiteral("パン"),
                                                  QStringLiteral("おにぎり")}));
        QCOMPARE(column(staples, 1), (QStringList{QStringLiteral("252"), QStringLiteral("158"), QStringLiteral("180")}));
        // The quick add's matching: hiragana finds katakana, half width full.
        auto *filter = child<QLineEdit>(editor, "filterEdit");
        typeText(filter, QStringLiteral("ぱ"));
        QCOMPARE(column(staples, 0), QStringList{QStringLiteral("パン")});
        // Typed while the staples tab is in front but checked on the next one: a single filter
        // field serves the tables of several tabs. ハンバーグ does not match and is hidden.
        retype(filter, QStringLiteral("ｶﾚｰ"));
        tabs->setCurrentIndex(1);
        QCOMPARE(column(child<QTableWidget>(editor, "foodTable1"), 0), QStringList{QStringLiteral("カレーライス")});
        clickTableRow(child<QTableWidget>(editor, "foodTable1"), QStringLiteral("カレーライス"));
        // Moving among hidden rows is not offered.
        QVERIFY(!child<QPushButton>(editor, "downButton")->isEnabled());
        // Editing works on the selected food alone, so a filter does not stand in its way as it
        // does for moving.
        QVERIFY(child<QPushButton>(editor, "editButton")->isEnabled());
        click(editor, "cancelButton");
    });
}

void TestFoodEditor::roundTripKeepsEveryOtherByte()
{
    MainWindowRig &rig = *m_rig;
    // The figure before the edit, so that the later check of 160 shows a change.
    QCOMPARE(rig.viewEntries("breakfastList").value(0), QStringLiteral("パン(158kcal)"));
    runEditor([](QWidget *editor) {
        // パン is in the log, so changing its calories brings up a note. Its answer is queued before
        // the edit starts.
        Prompts::setNextAnswers({QMessageBox::Ok});
        editStaple(editor, QStringLiteral("パン"), QStringLiteral("160"));
        QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("informationBox")});
        QCOMPARE(column(child<QTableWidget>(editor, "foodTable0"), 1),
                 (QStringList{QStringLiteral("252"), QStringLiteral("160"), QStringLiteral("180")}));
        // 上へ moves it in the list, and so in the file.
        click(editor, "upButton");
        QCOMPARE(column(child<QTableWidget>(editor, "foodTable0"), 0).value(0), QStringLiteral("パン"));
        // Puts パン back in second place. The order in the file ends as it began, and the expected
        // bytes below differ by the edit alone.
        click(editor, "downButton");
        click(editor, "okButton");
    });

    // Lines that were not edited keep their bytes, with the comment, the malformed line and their
    // CR LF. The edited line is written anew and ends in LF, and the byte-order mark is gone. The
    // other three files are the same as before.
    Files expected = kFixture;
    expected[0] = "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:160\nおにぎり:180\r\n";
    QCOMPARE(readFiles(m_catalogDir), expected);
    // Counts hidden files too, so a temporary or backup file left behind by the save would show.
    QCOMPARE(QDir(m_catalogDir).entryList(QDir::Files | QDir::Hidden).size(), FoodCatalog::kCategoryCount);
    // Read again: the day view shows the new figure without a restart.
    QCOMPARE(rig.catalog.findFood(QStringLiteral("パン"))->calories, 160);
    QCOMPARE(rig.viewEntries("breakfastList").value(0), QStringLiteral("パン(160kcal)"));
    QCOMPARE(rig.frame->statusBar()->currentMessage(),
             QStringLiteral("食品の一覧を %1 に保存しました。").arg(QDir::toNativeSeparators(m_catalogDir)));
    // So does the quick add.
    ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [](QWidget *dialog) {
        auto *query = child<QLineEdit>(dialog, "quickAddQuery");
        auto *results = child<QTreeWidget>(dialog, "quickAddResults");
        QVERIFY(query && results);
        // Hiragana again, against the katakana name in the reloaded catalog.
        typeText(query, QStringLiteral("ぱん"));
        QVERIFY(results->currentItem());
        QCOMPARE(results->currentItem()->text(0), QStringLiteral("パン"));
        QCOMPARE(results->currentItem()->text(2), QStringLiteral("160"));
        // Closes the quick add without taking the food, so the log stays as it was.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    rig.action("actionQuickAdd")->trigger();
    GUITEST_FINISH_MODAL(quickAdd);
}

void TestFoodEditor::refusalsAndQuestionsComeFromTheChecks()
{
    runEditor([](QWidget *editor) {
        auto *table = child<QTableWidget>(editor, "foodTable0");
        ModalExpectation food(QStringLiteral("foodDialog"), [&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("食品の追加"));
            auto *name = child<QLineEdit>(dialog, "nameEdit");
            auto *calories = child<QLineEdit>(dialog, "calorieEdit");
            // Presses OK with one answer queued, then checks which box came up and its text. It
            // can be called repeatedly in one dialog because a refusal, or a No, keeps the dialog
            // open.
            const auto expectBox = [&](const char *box, const QString &text,
                                       QMessageBox::StandardButton button) {
                Prompts::setNextAnswers({button});
                click(dialog, "okButton");
                QStringList texts;
                QCOMPARE(takeAskedNames(&texts), QStringList{QLatin1String(box)});
                QCOMPARE(texts[0], text);
            };
            // Each refusal leaves the small dialog open with what was typed.
            retype(name, QStringLiteral("パン"));
            retype(calories, QStringLiteral("150"));
            expectBox("warningBox", QStringLiteral("「パン」はすでに主食にあります。"), QMessageBox::Ok);
            QVERIFY(dialog->isVisible());
            // A name not yet in the list gets past the duplicate check, so the next refusal is
            // about the calories.
            retype(name, QStringLiteral("特製カレー"));
            retype(calories, QStringLiteral("12a"));
            expectBox("warningBox", QStringLiteral("カロリーは 0 から 9999 までの半角数字で入力してください。"), QMessageBox::Ok);
            // Within the range of 0 to 9999 and so not refused, but high enough to be asked about.
            // Answering No must leave the figure in the field.
            retype(calories, QStringLiteral("3500"));
            expectBox("confirmBox", QStringLiteral("3500 kcal で登録しますか?"), QMessageBox::No);
            QVERIFY(dialog->isVisible());
            QCOMPARE(calories->text(), QStringLiteral("3500"));
            // 900 brings up no question about the amount, which leaves the note about the other
            // category as the one box to expect.
            retype(calories, QStringLiteral("900"));
            retype(name, QStringLiteral("カレーライス"));
            // Another category's name: said, then taken.
            expectBox("informationBox", QStringLiteral("「カレーライス」は主菜にもあります。"), QMessageBox::Ok);
        });
        click(editor, "addButton");
        GUITEST_FINISH_MODAL(food);
        QCOMPARE(column(table, 0).constLast(), QStringLiteral("カレーライス"));
        // The added food is the selected one, ready for a further edit or a move.
        QCOMPARE(table->selectedItems().value(0)->text(), QStringLiteral("カレーライス"));
        click(editor, "okButton");
    });
    // sliced(3) takes off the three bytes of the byte-order mark. The rest stays as it was, and
    // the new food is appended as a line ending in LF.
    QCOMPARE(readFiles(m_catalogDir)[0], kFixture[0].sliced(3) + "カレーライス:900\n");
}

void TestFoodEditor::nutrientsAreEnteredCheckedAndSaved()
{
    runEditor([](QWidget *editor) {
        child<QTabWidget>(editor, "categoryTabs")->setCurrentIndex(2);
        auto *table = child<QTableWidget>(editor, "foodTable2");
        QStringList headers;
        for (int i = 0; i < table->columnCount(); ++i)
            headers.append(table->horizontalHeaderItem(i)->text());
        QCOMPARE(headers, (QStringList{QStringLiteral("食品名"), QStringLiteral("kcal"),
                                       QStringLiteral("たんぱく質(g)"), QStringLiteral("脂質(g)"),
                                       QStringLiteral("炭水化物(g)"), QStringLiteral("食塩相当量(g)")}));
        // Starts at column 1, leaving out the name, so the texts are the calories followed by the
        // four nutrients.
        const auto rowTexts = [table](int row) {
            QStringList texts;
            for (int i = 1; i < table->columnCount(); ++i)
                texts.append(table->item(row, i)->text());
            return texts;
        };
        QCOMPARE(rowTexts(0), (QStringList{"40", "1", "3", "2.2", "0.3"}));

        // The figure alone edited: the nutrients stay as they were.
        clickTableRow(table, QStringLiteral("サラダ"));
        ModalExpectation edit(QStringLiteral("foodDialog"), [&](QWidget *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "proteinEdit")->text(), QStringLiteral("1"));
            QCOMPARE(child<QLineEdit>(dialog, "saltEdit")->text(), QStringLiteral("0.3"));
            retype(child<QLineEdit>(dialog, "calorieEdit"), QStringLiteral("45"));
            click(dialog, "okButton");
        });
        click(editor, "editButton");
        GUITEST_FINISH_MODAL(edit);
        // サラダ is not in the log, so a new figure for it changes no past total and no note appears.
        QCOMPARE(takeAskedNames(), QStringList());

        // A new food with three of the four; salt out of range is refused.
        ModalExpectation add(QStringLiteral("foodDialog"), [&](QWidget *dialog) {
            retype(child<QLineEdit>(dialog, "nameEdit"), QStringLiteral("ひじきの煮物"));
            retype(child<QLineEdit>(dialog, "calorieEdit"), QStringLiteral("80"));
            retype(child<QLineEdit>(dialog, "proteinEdit"), QStringLiteral("3"));
            retype(child<QLineEdit>(dialog, "fatEdit"), QStringLiteral("4.5"));
            // Just past the upper limit of 99.9. The other fields are valid, so the warning must
            // be the one about salt.
            retype(child<QLineEdit>(dialog, "saltEdit"), QStringLiteral("100"));
            Prompts::setNextAnswers({QMessageBox::Ok});
            click(dialog, "okButton");
            QStringList texts;
            QCOMPARE(takeAskedNames(&texts), QStringList{QStringLiteral("warningBox")});
            QCOMPARE(texts[0], QStringLiteral("食塩相当量は 0 から 99.9 までの半角数字 (小数は 1 桁まで) "
                                              "で入力するか、空欄にしてください。"));
            QVERIFY(dialog->isVisible());
            // Correcting the one field is enough: what was typed in the others is still there, and
            // this time OK closes the dialog without a box.
            retype(child<QLineEdit>(dialog, "saltEdit"), QStringLiteral("1.2"));
            click(dialog, "okButton");
        });
        click(editor, "addButton");
        GUITEST_FINISH_MODAL(add);
        QCOMPARE(takeAskedNames(), QStringList());
        // The carbohydrate left blank shows as an empty cell, which keeps "not known" apart from
        // 0.
        QCOMPARE(rowTexts(1), (QStringList{"80", "3", "4.5", "", "1.2"}));
        click(editor, "okButton");
    });
    Files expected = kFixture;
    // In the file the blank value keeps its place between two colons, so 1.2 is still read as the
    // fourth nutrient, salt. The row edited first keeps its nutrients behind the new figure 45.
    expected[2] = "サラダ:45:1:3:2.2:0.3\nひじきの煮物:80:3:4.5::1.2\n";
    QCOMPARE(readFiles(m_catalogDir), expected);
    // Nutrients are held in tenths of a gram: 3 becomes 30, 4.5 becomes 45 and 1.2 becomes 12. The
    // blank one is nullopt.
    QCOMPARE(m_rig->catalog.findFood(QStringLiteral("ひじきの煮物"))->nutrients,
             (Nutrients{30, 45, std::nullopt, 12}));
}

void TestFoodEditor::cancelChangesNothing()
{
    runEditor([](QWidget *editor) {
        // Answers in the order of the boxes: Ok for the note on the new calories, then Yes to
        // removing a food that the log uses.
        Prompts::setNextAnswers({QMessageBox::Ok, QMessageBox::Yes});
        editStaple(editor, QStringLiteral("パン"), QStringLiteral("999"));
        // Works on パン, which is still selected after the edit.
        click(editor, "removeButton");
        QCOMPARE(takeAskedNames(), (QStringList{QStringLiteral("informationBox"), QStringLiteral("removeUsedFoodBox")}));
        click(editor, "cancelButton");
    });
    // The byte-order mark, which a save of this file drops, is still there, so the file was not
    // rewritten even with equal content.
    QCOMPARE(readFiles(m_catalogDir), kFixture);
    QCOMPARE(m_rig->catalog.findFood(QStringLiteral("パン"))->calories, 158);
    // A save reports itself in the status bar; after cancel there must be no such message.
    QCOMPARE(m_rig->frame->statusBar()->currentMessage(), QString());
}

void TestFoodEditor::installedCatalogIsCopiedAndNeverWritten()
{
    const QString installed = installedCatalogDir();
    const QString user = userCatalogDir();
    // The sandbox's home, never the user's.
    QVERIFY2(QDir::homePath().startsWith(QDir::tempPath()) && user.startsWith(QDir::homePath()),
             qPrintable(user));
    // The user's folder must hold no catalog yet, or the copying could not be told from what was
    // there before.
    QVERIFY(!QFile::exists(QDir(user).filePath(FoodCatalog::fileNames()[0])));
    // This folder lies outside m_dir, so cleanup does not remove it. The guard does so even when a
    // check returns early; a copy left behind would upset failedSaveKeepsFilesAndEdits, which
    // expects the folder not to exist.
    const auto removeCopy = qScopeGuard([&] { QDir(user).removeRecursively(); });
    const Files before = readFiles(installed);
    QVERIFY(!before[0].isEmpty());
    // Replaces the window that init opened on the fixture with one on the installed catalog.
    startWindow(installed);
    // The test takes whichever food comes first and its nutrients, so it does not depend on what
    // the installed lists contain.
    const QString first = m_rig->catalog.GetCategoryItems(0).value(0);
    const NutrientTexts fields = nutrientTexts(m_rig->catalog.findFood(first)->nutrients);

    runEditor([&](QWidget *editor) { editStaple(editor, first, QStringLiteral("1234")); click(editor, "okButton"); });

    QCOMPARE(readFiles(installed), before);
    // The copy is complete: the three files that were not edited are there as well, byte for byte.
    const Files copied = readFiles(user);
    for (int category = 1; category < FoodCatalog::kCategoryCount; ++category)
        QCOMPARE(copied[size_t(category)], before[size_t(category)]);
    // Its nutrients stay with the new figure.
    const QString line = first + QStringLiteral(":1234:") + QStringList(fields.begin(), fields.end()).join(u':');
    QVERIFY2(copied[0].contains((line + u'\n').toUtf8()), qPrintable(line));
    // After the save the window works from the copy, so a later edit starts from the user's
    // folder.
    QCOMPARE(m_rig->catalog.directory(), user);
    QCOMPARE(m_rig->catalog.findFood(first)->calories, 1234);
    QCOMPARE(m_rig->frame->statusBar()->currentMessage(),
             QStringLiteral("食品の一覧を %1 に保存しました。").arg(QDir::toNativeSeparators(user)));
}

void TestFoodEditor::failedSaveKeepsFilesAndEdits_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("folder removed") << false;
    QTest::newRow("disk full") << true;
}

void TestFoodEditor::failedSaveKeepsFilesAndEdits()
{
    QFETCH(bool, fullDisk);
    // Stays empty in the "folder removed" row. As a local it lasts to the end of the function,
    // which is why the window is let go explicitly at the end.
    std::unique_ptr<SmallDisk> disk;
    QString dir = m_catalogDir;
    if (fullDisk) {
        dir = m_dir->filePath(QStringLiteral("small"));
        disk = std::make_unique<SmallDisk>(dir, 64 * 1024);
        // Where such a disk cannot be set up, this row is skipped instead of counted as a failure.
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(disk->problem()));
        QVERIFY(writeFiles(dir, kFixture));
        // A second window, on the small disk; the one from init had its catalog elsewhere.
        startWindow(dir);
    }
    const QString filler = QDir(dir).filePath(QStringLiteral("filler"));
    runEditor([&](QWidget *editor) {
        Prompts::setNextAnswers({QMessageBox::Ok});
        editStaple(editor, QStringLiteral("パン"), QStringLiteral("160"));
        QCOMPARE(takeAskedNames(), QStringList{QStringLiteral("informationBox")});
        if (fullDisk) {
            QFile file(filler);
            // Unbuffered, so that a full disk shows in the result of write() at once and not
            // later, when a buffer is flushed.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // Writes blocks of 4096 bytes until write() gives 0 or -1. The filler stays on the
            // disk and keeps the space taken while the save is tried.
            while (file.write(QByteArray(4096, 'x')) > 0) {}
        } else {
            QVERIFY(QDir(dir).removeRecursively());
        }
        // The earlier answer was used up by the note on the calories; this one is for the warning
        // about the save.
        Prompts::setNextAnswers({QMessageBox::Ok});
        click(editor, "okButton");
        QStringList texts;
        QCOMPARE(takeAskedNames(&texts), QStringList{QStringLiteral("warningBox")});
        // A folder gone is no longer writable, so the save would copy it to
        // the user's folder; it stops at the first file it lacks.
        const QString where = QDir(dir).filePath(FoodCatalog::fileNames()[fullDisk ? 0 : 1]);
        QCOMPARE(texts[0], QStringLiteral("食品の一覧を %1 に保存できませんでした。ファイルは変更していません。").arg(where));
        // The edit is still there to try again, or to cancel.
        QVERIFY(editor->isVisible());
        QCOMPARE(column(child<QTableWidget>(editor, "foodTable0"), 1).value(1), QStringLiteral("160"));
        if (fullDisk) {
            // The failed save must leave the old bytes whole, not a file cut short.
            QCOMPARE(readFiles(dir), kFixture);
            // The four catalog files and the filler: the failed attempt has left no partial file
            // behind.
            QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), FoodCatalog::kCategoryCount + 1);
            // Room again: the same OK saves.
            QVERIFY(QFile::remove(filler));
            click(editor, "okButton");
        } else {
            // Neither the removed folder nor the user's folder may come into being through the
            // failed save.
            QVERIFY(!QFileInfo::exists(dir));
            QVERIFY(!QFileInfo::exists(userCatalogDir()));
            click(editor, "cancelButton");
        }
    });
    // The retry after room was made has saved 160. In the other row the editor was cancelled, and
    // the loaded catalog still has 158 although its folder is gone.
    QCOMPARE(m_rig->catalog.findFood(QStringLiteral("パン"))->calories, fullDisk ? 160 : 158);
    if (fullDisk)
        QCOMPARE(readFiles(dir)[0], QByteArray("# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:160\nおにぎり:180\r\n"));
    // Closes the window while the small disk still exists. Left to cleanup, it would come after
    // disk has been destroyed.
    m_rig.reset();
}

void TestFoodEditor::unknownTabListsTheLogsFoods()
{
    // The overview, open meanwhile, follows the catalog too.
    m_rig->action("actionOverview")->trigger();
    auto *overview = m_rig->frame->findChild<OverviewWindow *>();
    QVERIFY(overview);
    // Shows that the food is unknown to begin with; the check after the save would otherwise prove
    // nothing.
    QVERIFY(overview->sheet().unknownFoods.contains(QStringLiteral("手作りカレー")));

    runEditor([](QWidget *editor) {
        auto *tabs = child<QTabWidget>(editor, "categoryTabs");
        tabs->setCurrentIndex(4);
        auto *unknown = child<QTableWidget>(editor, "unknownTable");
        // The food eaten most often comes first. The count is of entries, not of days: 手作りカレー is
        // eaten on two days but counts 3, as it appears in two meals of one of them.
        QCOMPARE(column(unknown, 0), (QStringList{QStringLiteral("手作りカレー"), QStringLiteral("抹茶ラテ")}));
        QCOMPARE(column(unknown, 1), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
        // With no row selected yet there is no food to take over, so adding is not offered on this
        // tab.
        QVERIFY(!child<QPushButton>(editor, "addButton")->isEnabled());
        clickTableRow(unknown, QStringLiteral("手作りカレー"));
        ModalExpectation food(QStringLiteral("foodDialog"), [&](QWidget *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), QStringLiteral("手作りカレー"));
            auto *category = child<QComboBox>(dialog, "categoryCombo");
            QVERIFY(category->isEnabled());
            // Index 1 is 主菜, which is why the new line is looked for in the second file below.
            category->setCurrentIndex(1);
            // Waits for the calorie field to get the focus. What follows goes to whichever widget
            // has it, so the food is entered by keyboard alone, with Return in place of a click on
            // OK.
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "calorieEdit"));
            typeText(QApplication::focusWidget(), QStringLiteral("650"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        click(editor, "addButton");
        GUITEST_FINISH_MODAL(food);
        // The food leaves 未登録 as soon as it is in an edited list, before the editor's OK has saved
        // anything.
        QCOMPARE(column(unknown, 0), QStringList{QStringLiteral("抹茶ラテ")});
        click(editor, "okButton");
    });
    // The rest of the file is unchanged, and the food is appended at its end.
    QCOMPARE(readFiles(m_catalogDir)[1], kFixture[1] + "手作りカレー:650\n");
    QCOMPARE(m_rig->viewEntries("breakfastList").value(1), QStringLiteral("手作りカレー(650kcal)"));
    // The overview window was open throughout; its sheet must be worked out again from the saved
    // catalog. 抹茶ラテ was not added and remains unknown.
    QVERIFY(!overview->sheet().unknownFoods.contains(QStringLiteral("手作りカレー")));
    QVERIFY(overview->sheet().unknownFoods.contains(QStringLiteral("抹茶ラテ")));
}

// The log's foods are counted once per opening, so 未登録 must follow both
// a log changed meanwhile (read again from disk) and the edited lists, with
// the filter still applied.
void TestFoodEditor::unknownTabFollowsTheLogAndTheLists()
{
    runEditor([this](QWidget *editor) {
        child<QTabWidget>(editor, "categoryTabs")->setCurrentIndex(4);
        auto *unknown = child<QTableWidget>(editor, "unknownTable");
        QCOMPARE(column(unknown, 0), (QStringList{QStringLiteral("手作りカレー"), QStringLiteral("抹茶ラテ")}));
        typeText(child<QLineEdit>(editor, "filterEdit"), QStringLiteral("ﾗﾃ"));
        QCOMPARE(column(unknown, 0), QStringList{QStringLiteral("抹茶ラテ")});

        DayEntries day;
        day[Meal::Lunch] = ItemList{QStringLiteral("ほうじ茶ラテ"), QStringLiteral("抹茶ラテ")};
        // Changes the log while the editor is open. 抹茶ラテ rises from 1 to 2, ほうじ茶ラテ is new with 1,
        // and 手作りカレー is still kept out by the filter.
        m_rig->document.replaceDay(CalendarCursor(kDay.addDays(1)).GetDateKey(), day);
        QCOMPARE(column(unknown, 0), (QStringList{QStringLiteral("抹茶ラテ"), QStringLiteral("ほうじ茶ラテ")}));
        QCOMPARE(column(unknown, 1), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));

        // A food the log uses, removed from its list, is no longer known.
        retype(child<QLineEdit>(editor, "filterEdit"), QStringLiteral("ぱん"));
        // The removal is made on the staples tab, while the checks after it read the 未登録 table,
        // which has to be up to date even when it is not in front.
        child<QTabWidget>(editor, "categoryTabs")->setCurrentIndex(0);
        clickTableRow(child<QTableWidget>(editor, "foodTable0"), QStringLiteral("パン"));
        Prompts::setNextAnswers({QMessageBox::Yes});
        click(editor, "removeButton");
        QCOMPARE(namesOf(Prompts::takeQuestions()), QStringList{QStringLiteral("removeUsedFoodBox")});
        QCOMPARE(column(unknown, 0), QStringList{QStringLiteral("パン")});
        // Its breakfast on one day and its lunch 40 days earlier. The counts cover foods that were
        // known too, so one that loses its place in the lists appears with its number.
        QCOMPARE(column(unknown, 1), QStringList{QStringLiteral("2")});
        click(editor, "cancelButton");
    });
}

// Needs just the class declaration above. The tests defined after it run as well, as QtTest finds
// them through the class's slots.
QTEST_MAIN(TestFoodEditor)
// パン is eaten on two days of the log. Renamed in the catalog, it may be
// renamed in the log too, on OK, as one step that undo takes back to the
// very bytes saved before.
void TestFoodEditor::renamingAFoodTheLogUses_data()
{
    QTest::addColumn<bool>("inLog");
    QTest::newRow("renamed in the log as well") << true;
    QTest::newRow("renamed in the catalog only") << false;
}

void TestFoodEditor::renamingAFoodTheLogUses()
{
    QFETCH(bool, inLog);
    MainWindowRig &rig = *m_rig;
    const QString logFile = m_dir->filePath(QStringLiteral("log.pmr"));
    // Saving first marks the document as unmodified, which gives the IsModified checks below their
    // meaning, and supplies the bytes to compare with after undo.
    QVERIFY(rig.document.OnSaveDocument(logFile).ok());
    const QByteArray saved = readBytes(logFile);
    const MealLog before = rig.document.log();
    // Taken as a base because the setup may have put steps on the stack already; what counts is
    // the difference.
    const int steps = rig.history.stack().count();

    runEditor([&](QWidget *editor) {
        Prompts::setNextAnswers({inLog ? QMessageBox::Yes : QMessageBox::No});
        // Passes the old figure, 158, so the name is the one thing that changes. The question
        // about renaming is then the sole box, without the note on past totals.
        editStaple(editor, QStringLiteral("パン"), QStringLiteral("158"), QStringLiteral("食パン"));
        const QList<Prompts::Question> asked = Prompts::takeQuestions();
        QCOMPARE(namesOf(asked), QStringList{QStringLiteral("renameInLogBox")});
        QCOMPARE(asked[0].text, QStringLiteral("パンは 2 日分の記録で使われています。記録の食品名も「食パン」に変えますか?"));
        QCOMPARE(asked[0].defaultButton, QMessageBox::Yes);
        // Nothing in the log changes before OK.
        QVERIFY(rig.document.log() == before);
        click(editor, "okButton");
    });

    const QString key = CalendarCursor(kDay).GetDateKey();
    const QString earlier = CalendarCursor(kDay.addDays(-40)).GetDateKey();
    // Answered No, the log keeps the old name. The catalog no longer has it, so the entry is shown
    // without a figure, as パン(kcal), and there is no step to undo.
    if (!inLog) {
        QVERIFY(rig.document.log() == before);
        QCOMPARE(rig.history.stack().count(), steps);
        QCOMPARE(rig.viewEntries("breakfastList").value(0), QStringLiteral("パン(kcal)"));
        return;
    }
    QCOMPARE(rig.document.log().day(key)[Meal::Breakfast],
             (ItemList{QStringLiteral("食パン"), QStringLiteral("手作りカレー")}));
    QCOMPARE(rig.document.log().day(earlier)[Meal::Lunch],
             (ItemList{QStringLiteral("手作りカレー"), QStringLiteral("食パン")}));
    QCOMPARE(rig.viewEntries("breakfastList").value(0), QStringLiteral("食パン(158kcal)"));
    // Two days were changed by one step, so a single undo takes both back.
    QCOMPARE(rig.history.stack().count(), steps + 1);
    QCOMPARE(rig.history.undoPrompt(), QStringLiteral("食品名の変更を元に戻します"));
    QVERIFY(rig.document.IsModified());

    // Undo must restore both the content and the unmodified state, since it returns to the point
    // where the document was saved.
    rig.history.stack().undo();
    QVERIFY(rig.document.log() == before);
    QVERIFY(!rig.document.IsModified());
    QVERIFY(rig.document.OnSaveDocument(logFile).ok());
    QCOMPARE(readBytes(logFile), saved);
}

void TestFoodEditor::removingAFoodTheLogUses_data()
{
    QTest::addColumn<QString>("food");
    // The answer to the warning; NoButton when there is none.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("used on two days: いいえ keeps it") << QStringLiteral("パン") << QMessageBox::No << false;
    QTest::newRow("used on two days: はい removes it") << QStringLiteral("パン") << QMessageBox::Yes << true;
    QTest::newRow("not in the log: no warning") << QStringLiteral("おにぎり") << QMessageBox::NoButton << true;
}

void TestFoodEditor::removingAFoodTheLogUses()
{
    QFETCH(QString, food);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, removed);
    runEditor([&](QWidget *editor) {
        auto *table = child<QTableWidget>(editor, "foodTable0");
        clickTableRow(table, food);
        // Where no warning is expected no answer is queued, and the list of questions asked must
        // then be empty.
        if (answer != QMessageBox::NoButton)
            Prompts::setNextAnswers({answer});
        click(editor, "removeButton");
        const QList<Prompts::Question> asked = Prompts::takeQuestions();
        if (answer == QMessageBox::NoButton) {
            QCOMPARE(namesOf(asked), QStringList());
        } else {
            QCOMPARE(namesOf(asked), QStringList{QStringLiteral("removeUsedFoodBox")});
            QCOMPARE(asked[0].text, food + QStringLiteral("は 2 日分の記録で使われています。削除すると、"
                                                          "それらの記録はカロリーが表示されなくなります。削除しますか?"));
            // No is the default, so pressing Enter without reading keeps the food.
            QCOMPARE(asked[0].defaultButton, QMessageBox::No);
        }
        // Checked in the editor's table, before anything is saved. The cancel that follows leaves
        // the files alone.
        QCOMPARE(column(table, 0).contains(food), !removed);
        click(editor, "cancelButton");
    });
}

// The note that past totals follow a new figure comes once per opening of
// the editor, with the days the food is eaten on.
void TestFoodEditor::calorieChangeNotesPastTotalsOncePerOpening()
{
    // The first opening ends in cancel, so パン is back at 158 for the second. The note must come
    // again there: that it was shown is remembered for one opening, not for the whole run of the
    // program.
    for (int opening = 0; opening < 2; ++opening) {
        runEditor([](QWidget *editor) {
            // One answer for three edits, as just the first of them may bring up a box.
            Prompts::setNextAnswers({QMessageBox::Ok});
            editStaple(editor, QStringLiteral("パン"), QStringLiteral("160"));
            QStringList texts;
            QCOMPARE(takeAskedNames(&texts), QStringList{QStringLiteral("informationBox")});
            QCOMPARE(texts[0], QStringLiteral("パンは 2 日分の記録で使われています。"
                                              "カロリーを変えると、それらの日の過去の合計も変わります。"));
            editStaple(editor, QStringLiteral("パン"), QStringLiteral("170"));
            // This food is not in the log, so its change would bring no note in any case; the edit
            // of パン to 170 before it is the one that shows the note is not repeated.
            editStaple(editor, QStringLiteral("おにぎり"), QStringLiteral("190"));
            QCOMPARE(takeAskedNames(), QStringList());
            click(editor, "cancelButton");
        });
    }
}

#include "test_foodeditor.moc"
