// Quick add through the real window: the command, the dialog, and one
// ordinary day entered by keyboard with the shipped catalog.

#include "guitestsupport.h"

#include "../filefixture.h"
#include "askedquestions.h"
#include "loadlog.h"
#include "pomariapp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QAccessible>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

using namespace GuiTest;

namespace {

// A past day, so the dialog starts on 朝食 whatever the clock says.
const QDate kDay(2026, 12, 15);

const QString kRice = QStringLiteral("ごはん（茶碗1杯）");
const QString kSnack = QStringLiteral("おやつ");

// The bytes of the four catalog files in dir, by category.
QList<QByteArray> catalogBytes(const QString &dir)
{
    QList<QByteArray> files;
    for (const QString &name : FoodCatalog::fileNames())
        files.append(readBytes(QDir(dir).filePath(name)));
    return files;
}

QToolButton *portionButton(QWidget *dialog, int tenths)
{
    return dialog->findChild<QToolButton *>(QStringLiteral("quickAddPortion%1").arg(tenths));
}


} // namespace

class TestQuickAdd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandFollowsTodayInTheMenuAndNextDayOnTheBar();
    void typicalDayByKeyboard();
    void firstDayAsTypedWithAnInputMethod();
    void quickAddOptionOpensItOnToday();
    void ctrlZTakesBackTheLastFoodAdded();
    void newFoodAndPortionAreKeptThroughSaveAndReopen();
    void failedRegistrationAddsNothing();
    void mouseChoosesThePortionAndCloses();
    void highlightedResultIsSpokenWithTheField();

private:
    // Opens Quick add with Ctrl+K and runs handler in it.
    void runQuickAdd(const ModalExpectation::Handler &handler);
    // Sends one key to the widget with the focus, as the keyboard does, and
    // counts it.
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = {});
    // Types text one character at a time, each counted as a key.
    void type(const QString &text);

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
    int m_keys = 0;
};

void TestQuickAdd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestQuickAdd::init()
{
    m_keys = 0;
    m_rig = std::make_unique<MainWindowRig>(kDay, QStringLiteral(POMARI_SOURCE_CATALOG_DIR));
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->showActive());
}

void TestQuickAdd::cleanup()
{
    m_rig.reset();
}

void TestQuickAdd::key(Qt::Key code, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    ++m_keys;
    QTest::keyClick(target, code, modifiers);
}

void TestQuickAdd::type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        ++m_keys;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void TestQuickAdd::runQuickAdd(const ModalExpectation::Handler &handler)
{
    ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget *>(dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"))));
        handler(dialog);
    });
    QTest::keyClick(m_rig->frame.get(), Qt::Key_K, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(quickAdd);
}

void TestQuickAdd::commandFollowsTodayInTheMenuAndNextDayOnTheBar()
{
    QAction *quickAdd = m_rig->action("actionQuickAdd");
    QVERIFY(quickAdd);
    QCOMPARE(quickAdd->text(), QStringLiteral("クイック入力(&Q)...\tCtrl+K"));
    QCOMPARE(quickAdd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QCOMPARE(quickAdd->statusTip(), QStringLiteral("食品名で検索して追加"));
    QCOMPARE(quickAdd->toolTip(), QStringLiteral("クイック入力"));
    QVERIFY(!quickAdd->icon().isNull());

    auto *menu = m_rig->frame->findChild<QMenu *>(QStringLiteral("operationMenu"));
    QVERIFY(menu);
    // Right after the original commands and the day steps; other additions
    // such as 集計 may follow it.
    const QList<QAction *> items = menu->actions();
    QCOMPARE(items.value(items.indexOf(m_rig->action("actionToday")) + 1), quickAdd);
    auto *bar = m_rig->frame->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(bar);
    const QList<QAction *> buttons = bar->actions();
    const qsizetype next = buttons.indexOf(m_rig->action("actionNextDay"));
    QVERIFY(next >= 0);
    QCOMPARE(buttons.value(next + 1), quickAdd);
}

void TestQuickAdd::typicalDayByKeyboard()
{
    MainWindowRig &rig = *m_rig;
    const QString rice = QStringLiteral("ごはん（茶碗1杯）");
    const QString soup = QStringLiteral("わかめの味噌汁");
    const QString fish = QStringLiteral("さばの味噌煮");
    const QString dish = QStringLiteral("ハンバーグ");

    ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("2026年12月15日(火) クイック入力"));
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
        auto *added = dialog->findChild<QListWidget *>(QStringLiteral("quickAddAdded"));
        QVERIFY(query && results && added);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("quickAddBreakfast"))->isChecked());
        // A new log has nothing to suggest.
        QCOMPARE(results->topLevelItemCount(), 0);

        type(QStringLiteral("ごは"));
        QVERIFY(results->currentItem());
        QCOMPARE(results->currentItem()->text(0), rice);
        QCOMPARE(results->currentItem()->text(1), QStringLiteral("主食"));
        QCOMPARE(results->currentItem()->text(2), QStringLiteral("252"));
        // Down and Up move the highlight and come back (a check, not part
        // of the day's keys).
        QTest::keyClick(query, Qt::Key_Down);
        QCOMPARE(results->indexOfTopLevelItem(results->currentItem()), 1);
        QTest::keyClick(query, Qt::Key_Up);
        QCOMPARE(results->indexOfTopLevelItem(results->currentItem()), 0);
        key(Qt::Key_Return);
        QCOMPARE(query->text(), QString());
        // The day view behind shows it at once.
        QCOMPARE(rig.viewEntries("breakfastList"), QStringList{rice + QStringLiteral("(252kcal)")});

        // Shorter names come first among the miso soups; this one is found
        // by its reading.
        type(QStringLiteral("わかめのみ"));
        QVERIFY(results->currentItem());
        QCOMPARE(results->currentItem()->text(0), soup);
        key(Qt::Key_Return);

        key(Qt::Key_2, Qt::AltModifier);
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("quickAddLunch"))->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        type(QStringLiteral("みそに"));
        QVERIFY(results->currentItem());
        QCOMPARE(results->currentItem()->text(0), fish);
        key(Qt::Key_Return);

        key(Qt::Key_3, Qt::AltModifier);
        // Typed in hiragana, found in katakana.
        type(QStringLiteral("はん"));
        QVERIFY(results->currentItem());
        QCOMPARE(results->currentItem()->text(0), dish);
        QCOMPARE(results->currentItem()->text(1), QStringLiteral("主菜"));
        key(Qt::Key_Return);

        QCOMPARE(added->count(), 4);
        QCOMPARE(added->item(0)->text(), QStringLiteral("朝食　") + rice + QStringLiteral(" 252 kcal"));
        QCOMPARE(added->item(3)->text(), QStringLiteral("夕食　") + dish + QStringLiteral(" 400 kcal"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    QVERIFY(rig.frame->isActiveWindow());
    ++m_keys;
    QTest::keyClick(rig.frame.get(), Qt::Key_K, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(quickAdd);

    qInfo("Quick add: four foods in %d key events", m_keys);
    QVERIFY2(m_keys <= 20, qPrintable(QString::number(m_keys)));
    QCOMPARE(rig.viewEntries("lunchList"), QStringList{fish + QStringLiteral("(250kcal)")});
    QCOMPARE(rig.viewEntries("dinnerList"), QStringList{dish + QStringLiteral("(400kcal)")});

    // The file: per table (朝食, 昼食, 夕食) one entry for the day with its
    // foods in the order added.
    const QString saved = m_dir.filePath(QStringLiteral("day.pmr"));
    QVERIFY(rig.document.OnSaveDocument(saved).ok());
    const QByteArray dayKey = recordText(QStringLiteral("20261215"));
    const QByteArray expected = le32(1) + dayKey + le32(2) + recordText(rice) + recordText(soup)
                                + le32(1) + dayKey + le32(1) + recordText(fish)
                                + le32(1) + dayKey + le32(1) + recordText(dish);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

    // Each food was one step: undo takes them back one at a time, and the
    // last undo leaves the day without entries, as it was.
    QUndoStack &stack = rig.history.stack();
    QCOMPARE(stack.count(), 4);
    stack.undo();
    QCOMPARE(rig.viewEntries("dinnerList"), QStringList());
    QCOMPARE(rig.viewEntries("lunchList"), QStringList{fish + QStringLiteral("(250kcal)")});
    stack.undo();
    QCOMPARE(rig.viewEntries("lunchList"), QStringList());
    QCOMPARE(rig.viewEntries("breakfastList").size(), 2);
    stack.undo();
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList{rice + QStringLiteral("(252kcal)")});
    stack.undo();
    QVERIFY(rig.document.log() == MealLog());
    // Redone, the log is the saved one again.
    for (int i = 0; i < 4; ++i)
        stack.redo();
    QVERIFY(!rig.document.IsModified());
    QCOMPARE(rig.viewEntries("dinnerList"), QStringList{dish + QStringLiteral("(400kcal)")});
}

// A first day on an empty log with no history: seven foods typed as an
// input method hands them over (kana, kanji or romaji, one key event per
// character), each taken with Enter or the row below it.
void TestQuickAdd::firstDayAsTypedWithAnInputMethod()
{
    MainWindowRig &rig = *m_rig;
    struct Step
    {
        Meal meal;
        QString typed;
        int downs;
        QString food;
    };
    const QList<Step> steps = {
        {Meal::Breakfast, QStringLiteral("ご飯"), 0, QStringLiteral("ごはん（茶碗1杯）")},
        {Meal::Breakfast, QStringLiteral("わかめのみ"), 0, QStringLiteral("わかめの味噌汁")},
        {Meal::Breakfast, QStringLiteral("natto"), 0, QStringLiteral("納豆（1パック）")},
        {Meal::Lunch, QStringLiteral("らー"), 1, QStringLiteral("醤油ラーメン")},
        {Meal::Dinner, QStringLiteral("ごは"), 0, QStringLiteral("ごはん（茶碗1杯）")},
        {Meal::Dinner, QStringLiteral("さけ"), 0, QStringLiteral("鮭の塩焼き（1切れ）")},
        {Meal::Dinner, QStringLiteral("おひ"), 1, QStringLiteral("ほうれん草のおひたし")},
    };
    ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
        QVERIFY(query && results);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        Meal meal = Meal::Breakfast;
        for (const Step &step : steps) {
            if (step.meal != meal) {
                meal = step.meal;
                key(Qt::Key(Qt::Key_1 + int(meal)), Qt::AltModifier);
            }
            type(step.typed);
            for (int i = 0; i < step.downs; ++i)
                key(Qt::Key_Down);
            QVERIFY(results->currentItem());
            QCOMPARE(results->currentItem()->text(0), step.food);
            key(Qt::Key_Return);
        }
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    ++m_keys;
    QTest::keyClick(rig.frame.get(), Qt::Key_K, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(quickAdd);

    qInfo("Quick add: a first day of seven foods in %d key events", m_keys);
    QVERIFY2(m_keys <= 35, qPrintable(QString::number(m_keys)));

    const QString saved = m_dir.filePath(QStringLiteral("first.pmr"));
    QVERIFY(rig.document.OnSaveDocument(saved).ok());
    const LoadedLog loaded = loadLog(saved);
    QVERIFY(loaded.status.ok());
    PerMeal<QStringList> expected;
    for (const Step &step : steps)
        expected[step.meal].append(step.food);
    for (const Meal meal : kMeals) {
        const std::optional<MealTable::Items> items =
            loaded.log.table(meal).FindMealList(QStringLiteral("20261215"));
        QVERIFY(items);
        QCOMPARE(items->toList(), expected[meal]);
    }
}

// Ctrl+Z in the dialog is one undo of the log: the last food leaves the
// day and the list of what was added; with nothing added it does nothing.
void TestQuickAdd::ctrlZTakesBackTheLastFoodAdded()
{
    MainWindowRig &rig = *m_rig;
    const QString rice = QStringLiteral("ごはん（茶碗1杯）");
    QUndoStack &stack = rig.history.stack();
    ModalExpectation quickAdd(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *added = dialog->findChild<QListWidget *>(QStringLiteral("quickAddAdded"));
        QVERIFY(query && added);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        type(QStringLiteral("ごは"));
        key(Qt::Key_Return);
        type(QStringLiteral("味噌汁"));
        key(Qt::Key_Return);
        QCOMPARE(added->count(), 2);
        const MealLog withRice = [&] {
            stack.undo();
            const MealLog log = rig.document.log();
            stack.redo();
            return log;
        }();

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(added->count(), 1);
        QCOMPARE(added->item(0)->text(), QStringLiteral("朝食　") + rice + QStringLiteral(" 252 kcal"));
        QCOMPARE(rig.viewEntries("breakfastList"), QStringList{rice + QStringLiteral("(252kcal)")});
        QCOMPARE(stack.index(), 1);
        QVERIFY(rig.document.log() == withRice);

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(added->count(), 0);
        QVERIFY(rig.document.log() == MealLog());
        QVERIFY(!rig.document.IsModified());

        // Nothing left that was added here: no step of the log is undone.
        stack.redo();
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stack.index(), 1);
        QVERIFY(dialog->isVisible());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    QTest::keyClick(rig.frame.get(), Qt::Key_K, Qt::ControlModifier);
    GUITEST_FINISH_MODAL(quickAdd);
    QCOMPARE(rig.viewEntries("breakfastList"), QStringList{rice + QStringLiteral("(252kcal)")});
    QCOMPARE(stack.index(), 1);
}

void TestQuickAdd::quickAddOptionOpensItOnToday()
{
    m_rig.reset();
    // The desktop entry's クイック入力 action: the window on today, the
    // dialog open over it; what is added there is today's.
    CPomariApp app({QStringLiteral("pomari"), QStringLiteral("--quick-add"), QStringLiteral("--catalog"),
                    QStringLiteral(POMARI_SOURCE_CATALOG_DIR)});
    // The dialog opens once start-up is over, from the event loop.
    QVERIFY(!app.InitInstance());
    ModalExpectation expectation(QStringLiteral("quickAddDialog"), [&](QWidget *dialog) {
        QVERIFY(app.mainFrame()->isVisible());
        QVERIFY(dialog->windowTitle().startsWith(dayCaption(CalendarCursor(QDate::currentDate()))));
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        type(QStringLiteral("ごはん"));
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    GUITEST_FINISH_MODAL(expectation);
    QCOMPARE(app.view()->cursor().date(), QDate::currentDate());
    const DayEntries today = app.document()->log().day(app.view()->GetDateKey());
    int foods = 0;
    for (const Meal meal : kMeals)
        foods += today[meal] ? int(today[meal]->size()) : 0;
    QCOMPARE(foods, 1);
    app.document()->SetModifiedFlag(false);
    app.ExitInstance(0);
}

// A portion and a food the catalog lacked, both by keyboard: the new food
// goes into the user's catalog as the food editor writes it, the log keeps
// both names, and they count the same after the log is reopened.
void TestQuickAdd::newFoodAndPortionAreKeptThroughSaveAndReopen()
{
    const QString installed = installedCatalogDir();
    const QString user = userCatalogDir();
    // The sandbox's home, never the user's.
    QVERIFY2(QDir::homePath().startsWith(QDir::tempPath()) && user.startsWith(QDir::homePath()),
             qPrintable(user));
    QVERIFY(!QFile::exists(user));
    const auto removeCopy = qScopeGuard([&] { QDir(user).removeRecursively(); });
    const QList<QByteArray> shipped = catalogBytes(installed);
    m_rig = std::make_unique<MainWindowRig>(kDay, installed);
    QVERIFY(m_rig->catalogLoaded && m_rig->showActive());
    MainWindowRig &rig = *m_rig;
    QUndoStack &stack = rig.history.stack();
    const QString largerRice = kRice + QStringLiteral("×1.5");
    const QStringList bothShown{largerRice + QStringLiteral("(378kcal)"),
                                kSnack + QStringLiteral("(150kcal)")};

    runQuickAdd([&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
        auto *added = dialog->findChild<QListWidget *>(QStringLiteral("quickAddAdded"));
        QVERIFY(results && added && portionButton(dialog, 15));
        type(QStringLiteral("ごは"));
        QCOMPARE(results->currentItem()->text(0), kRice);
        key(Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(portionButton(dialog, 15)->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        key(Qt::Key_Return);
        QCOMPARE(rig.viewEntries("breakfastList"), bothShown.first(1));
        QCOMPARE(added->item(0)->text(), QStringLiteral("朝食　") + largerRice + QStringLiteral(" 378 kcal"));
        // The next food is one serving again.
        QVERIFY(portionButton(dialog, 10)->isChecked());

        type(kSnack);
        QCOMPARE(results->topLevelItemCount(), 1);
        QCOMPARE(results->currentItem()->text(0), QStringLiteral("「おやつ」を新しい食品として登録..."));
        ModalExpectation form(QStringLiteral("foodDialog"), [&](QWidget *food) {
            QCOMPARE(food->windowTitle(), QStringLiteral("新しい食品の登録"));
            QCOMPARE(food->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->text(), kSnack);
            QCOMPARE(food->findChild<QComboBox *>(QStringLiteral("categoryCombo"))->currentText(),
                     QStringLiteral("副菜"));
            QTRY_COMPARE(QApplication::focusWidget(),
                         static_cast<QWidget *>(food->findChild<QLineEdit *>(QStringLiteral("calorieEdit"))));
            type(QStringLiteral("150"));
            key(Qt::Key_Return);
        });
        key(Qt::Key_Return);
        GUITEST_FINISH_MODAL(form);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        QCOMPARE(rig.viewEntries("breakfastList"), bothShown);
        QCOMPARE(added->count(), 2);
        QCOMPARE(stack.count(), 2);

        // Taken back, the food leaves the day but stays in the catalog,
        // and the search finds it from now on.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rig.viewEntries("breakfastList"), bothShown.first(1));
        QCOMPARE(stack.index(), 1);
        type(kSnack);
        QCOMPARE(results->topLevelItemCount(), 1);
        QCOMPARE(results->currentItem()->text(0), kSnack);
        QCOMPARE(results->currentItem()->text(1), QStringLiteral("副菜"));
        QCOMPARE(results->currentItem()->text(2), QStringLiteral("150"));
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    QCOMPARE(rig.viewEntries("breakfastList"), bothShown);
    QCOMPARE(rig.viewText("totalLabel"), QStringLiteral("合計カロリー：528 kcal"));

    // The installed catalog is copied to the user's folder with the food
    // added at the end of 副菜, as the food editor saves it.
    QCOMPARE(catalogBytes(installed), shipped);
    QList<QByteArray> expected = shipped;
    expected[2] += QStringLiteral("おやつ:150\n").toUtf8();
    QCOMPARE(catalogBytes(user), expected);

    const QString saved = m_dir.filePath(QStringLiteral("portions.pmr"));
    QVERIFY(rig.document.OnSaveDocument(saved).ok());
    QVERIFY(readBytes(saved).startsWith(le32(1) + recordText(QStringLiteral("20261215")) + le32(2)
                                        + recordText(largerRice) + recordText(kSnack)));
    m_rig = std::make_unique<MainWindowRig>(kDay, findCatalogDir());
    QCOMPARE(m_rig->catalog.directory(), user);
    QVERIFY(m_rig->document.OnOpenDocument(saved).ok());
    QCOMPARE(m_rig->viewEntries("breakfastList"), bothShown);
    QCOMPARE(m_rig->viewText("totalLabel"), QStringLiteral("合計カロリー：528 kcal"));
}

// A catalog that cannot be saved: the food editor's message, and neither
// the log nor the catalog changes.
void TestQuickAdd::failedRegistrationAddsNothing()
{
    const QString dir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeCatalog(dir));
    m_rig = std::make_unique<MainWindowRig>(kDay, dir);
    QVERIFY(m_rig->catalogLoaded && m_rig->showActive());
    const auto dropAnswers = qScopeGuard([] { dropScript(); });
    runQuickAdd([&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *added = dialog->findChild<QListWidget *>(QStringLiteral("quickAddAdded"));
        type(kSnack);
        ModalExpectation form(QStringLiteral("foodDialog"), [&](QWidget *food) {
            QTRY_COMPARE(QApplication::focusWidget(),
                         static_cast<QWidget *>(food->findChild<QLineEdit *>(QStringLiteral("calorieEdit"))));
            type(QStringLiteral("150"));
            // The folder goes away between reading and saving the files.
            QVERIFY(QDir(dir).removeRecursively());
            Prompts::setNextAnswers({QMessageBox::Ok});
            key(Qt::Key_Return);
            QTRY_VERIFY(!food->isVisible());
        });
        key(Qt::Key_Return);
        GUITEST_FINISH_MODAL(form);
        QStringList texts;
        QCOMPARE(takeAskedNames(&texts), QStringList{QStringLiteral("warningBox")});
        QVERIFY2(texts.value(0).endsWith(QStringLiteral("に保存できませんでした。ファイルは変更していません。")),
                 qPrintable(texts.value(0)));
        QCOMPARE(added->count(), 0);
        QCOMPARE(query->text(), kSnack);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    });
    QVERIFY(m_rig->document.log() == MealLog());
    QCOMPARE(m_rig->history.stack().count(), 0);
    QVERIFY(!m_rig->catalog.findFood(kSnack));
    QVERIFY(!QFile::exists(dir));
    QVERIFY(!QFile::exists(userCatalogDir()));
}

// Without the keyboard: a portion button, a double-click and 閉じる.
void TestQuickAdd::mouseChoosesThePortionAndCloses()
{
    runQuickAdd([&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
        const struct
        {
            int tenths;
            const char *text;
            const char *keys;
        } portions[] = {{5, "×0.5", "Alt+Shift+1"}, {10, "×1", "Alt+Shift+2"}, {15, "×1.5", "Alt+Shift+3"},
                        {20, "×2", "Alt+Shift+4"}, {30, "×3", "Alt+Shift+5"}};
        for (const auto &portion : portions) {
            QToolButton *button = portionButton(dialog, portion.tenths);
            QVERIFY2(button, portion.text);
            QCOMPARE(button->text(), QString::fromUtf8(portion.text));
            QCOMPARE(button->accessibleName(),
                     QStringLiteral("分量 %1 (%2)").arg(QString::fromUtf8(portion.text), QLatin1String(portion.keys)));
            QVERIFY(button->isVisible());
        }
        type(QStringLiteral("ごは"));
        QTest::mouseClick(portionButton(dialog, 5), Qt::LeftButton);
        QVERIFY(portionButton(dialog, 5)->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(query));
        QTreeWidgetItem *rice = results->currentItem();
        QCOMPARE(rice->text(0), kRice);
        const QPoint at = results->visualItemRect(rice).center();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(m_rig->viewEntries("breakfastList"), QStringList{kRice + QStringLiteral("×0.5(126kcal)")});

        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("quickAddClose"));
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->text(), QStringLiteral("閉じる"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
    });
    QCOMPARE(m_rig->history.stack().count(), 1);
}

// The focus stays in the field while Up and Down move the highlight, so a
// screen reader learns the highlighted food from the field's description.
void TestQuickAdd::highlightedResultIsSpokenWithTheField()
{
    runQuickAdd([&](QWidget *dialog) {
        auto *query = dialog->findChild<QLineEdit *>(QStringLiteral("quickAddQuery"));
        auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("quickAddResults"));
        QVERIFY(query && results);
        const auto described = [query] {
            return QAccessible::queryAccessibleInterface(query)->text(QAccessible::Description);
        };
        type(QStringLiteral("ごは"));
        QCOMPARE(described(), kRice + QStringLiteral(" 252 kcal　塩分 0 g"));
        QTest::keyClick(query, Qt::Key_Down);
        QCOMPARE(described(), results->currentItem()->toolTip(0));
        QVERIFY(described().startsWith(results->currentItem()->text(0) + u' '));
        QVERIFY(results->currentItem()->text(0) != kRice);
        type(QStringLiteral("ぞぞ"));
        QCOMPARE(described(), QStringLiteral("「ごはぞぞ」を新しい食品として登録..."));
        qobject_cast<QDialog *>(dialog)->reject();
    });
}

QTEST_MAIN(TestQuickAdd)
#include "test_quickadd.moc"
