// Every question the program asks, on the real box or file dialog as the
// user meets it: its texts, icon and buttons, what each button answers,
// and that a scripted answer records the same box and gives the same
// answer, so that the other widget tests can answer from a script.

#include "prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Has no time zone, so it counts as local time: toLocalTime() in boxCases() leaves it at 7:30, and
// both detail texts built from it show the same moment.
const QDateTime kWritten(QDate(2024, 5, 1), QTime(7, 30));

// One question, the button pressed on it and the answer that gives.
struct BoxCase
{
    // Name of the data row. It points to a string literal, so it stays valid after the list it
    // came in is gone.
    const char *row;
    // An int, so that questions answering with an enum, a bool or nothing fit in one table: a bool
    // becomes 1 or 0, and the rows for warn() and inform() return 0 themselves.
    std::function<int()> ask; // the answer as a number
    // What the box shows:
    QString name, text, detail;
    QMessageBox::Icon icon;
    // In any order and without shortcuts, since boxes() sorts and strips both sides before
    // comparing.
    QStringList buttonTexts;
    // Empty where the box reports no default button, as for the warning and the note.
    QString defaultButton;
    // The button pressed on it, the same one in a script, and the answer.
    QString pressed;
    // A standard button is given by its value. The two buttons of the conflict box that are not
    // standard ones are given by object name through Answer::pressing().
    Prompts::Answer scripted;
    int answer;
};

const QStringList kYesNo{QStringLiteral("はい"), QStringLiteral("いいえ")};

// Called by boxes_data() for the row names and again by boxes() for the case itself. The two meet
// only through the index, so each call must return the same cases in the same order.
QList<BoxCase> boxCases()
{
    using Prompts::Answer;
    const QStringList yesNoCancel{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    const QStringList conflictButtons{QStringLiteral("上書き"), QStringLiteral("名前を付けて保存"),
                                      QStringLiteral("キャンセル")};
    const QString saveChanges = QStringLiteral("食事.pmr への変更を保存しますか?");
    // Shared by the three rows that differ only in the button pressed; it captures nothing, so
    // each row can hold its own copy.
    const auto askSaveChanges = [] { return int(Prompts::askSaveChanges(nullptr, QStringLiteral("食事.pmr"))); };
    const QString conflict = QStringLiteral("a.pmr は、このウィンドウで読み込んだ後に、ほかのウィンドウまたは"
                                            "プログラムによって変更されています。");
    const QString conflictDetail = QStringLiteral("上書きすると、ディスク上の変更は失われます。");
    const auto askConflict = [] { return int(Prompts::askOverwriteChanged(nullptr, QStringLiteral("a.pmr"))); };
    const QString reload = QStringLiteral("a.pmr は、ほかのウィンドウまたはプログラムによって変更されました。"
                                          "読み込み直しますか?");
    // Formatted with the default locale instead of written out, so the expected text follows the
    // locale the test runs in.
    const QString written = QLocale().toString(kWritten, QLocale::ShortFormat);
    const QString since = QLocale().toString(kWritten.toLocalTime(), QLocale::ShortFormat);
    // The whole detail when the process is 0 and the time is null. With 4321 and kWritten, two
    // more lines follow it, one for the process and one for the time.
    const QString sharedDetail = QStringLiteral("両方で編集すると、あとから保存した方の変更が先に保存した方を上書きします。");
    // The default button is part of each question's contract. Where going on could lose something,
    // as when replacing records or removing a used food, it is いいえ, and for a file changed on disk
    // it is 名前を付けて保存. The reload question switches from はい to いいえ once a reason why the file does
    // not read is passed.
    return {
        {"save changes: はい saves", askSaveChanges, QStringLiteral("saveChangesBox"), saveChanges, {},
         QMessageBox::Question, yesNoCancel, QStringLiteral("はい"), QStringLiteral("はい"), QMessageBox::Yes,
         int(Prompts::SaveChoice::Save)},
        {"save changes: いいえ discards", askSaveChanges, QStringLiteral("saveChangesBox"), saveChanges, {},
         QMessageBox::Question, yesNoCancel, QStringLiteral("はい"), QStringLiteral("いいえ"), QMessageBox::No,
         int(Prompts::SaveChoice::Discard)},
        {"save changes: キャンセル cancels", askSaveChanges, QStringLiteral("saveChangesBox"), saveChanges, {},
         QMessageBox::Question, yesNoCancel, QStringLiteral("はい"), QStringLiteral("キャンセル"),
         QMessageBox::Cancel, int(Prompts::SaveChoice::Cancel)},
        {"restore", [] { return int(Prompts::askRestore(nullptr, QStringLiteral("記録.pmr"), kWritten)); },
         QStringLiteral("restoreBox"),
         QStringLiteral("前回 Pomari が正しく終了しなかったため、記録.pmr に保存されていない変更が残っています。"
                        "復元しますか?"),
         QStringLiteral("最後に記録した日時: ") + written, QMessageBox::Question, kYesNo, QStringLiteral("はい"),
         QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"changed on disk: 上書き", askConflict, QStringLiteral("conflictBox"), conflict, conflictDetail,
         QMessageBox::Warning, conflictButtons, QStringLiteral("名前を付けて保存"), QStringLiteral("上書き"),
         Answer::pressing(QStringLiteral("overwriteButton")), int(Prompts::ConflictChoice::Overwrite)},
        {"changed on disk: 名前を付けて保存", askConflict, QStringLiteral("conflictBox"), conflict, conflictDetail,
         QMessageBox::Warning, conflictButtons, QStringLiteral("名前を付けて保存"),
         QStringLiteral("名前を付けて保存"), Answer::pressing(QStringLiteral("saveAsButton")),
         int(Prompts::ConflictChoice::SaveAs)},
        {"changed on disk: キャンセル", askConflict, QStringLiteral("conflictBox"), conflict, conflictDetail,
         QMessageBox::Warning, conflictButtons, QStringLiteral("名前を付けて保存"), QStringLiteral("キャンセル"),
         QMessageBox::Cancel, int(Prompts::ConflictChoice::Cancel)},
        {"reload, file reads", [] { return int(Prompts::askReload(nullptr, QStringLiteral("a.pmr"))); },
         QStringLiteral("reloadBox"), reload, {}, QMessageBox::Question, kYesNo, QStringLiteral("はい"),
         QStringLiteral("いいえ"), QMessageBox::No, 0},
        {"reload, file does not read",
         [] { return int(Prompts::askReload(nullptr, QStringLiteral("a.pmr"), QStringLiteral("壊れています。"))); },
         QStringLiteral("reloadBox"), reload, QStringLiteral("a.pmr を読み込めません。壊れています。"),
         QMessageBox::Question, kYesNo, QStringLiteral("いいえ"), QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"open shared", [] { return int(Prompts::askOpenShared(nullptr, QStringLiteral("a.pmr"), 4321, kWritten)); },
         QStringLiteral("openSharedBox"),
         QStringLiteral("a.pmr は、ほかの Pomari で開かれています。それでも開きますか?"),
         sharedDetail + QStringLiteral("\n開いているプロセス: 4321\n開いた日時: ") + since, QMessageBox::Warning,
         kYesNo, QStringLiteral("いいえ"), QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"open shared, owner unknown",
         [] { return int(Prompts::askOpenShared(nullptr, QStringLiteral("a.pmr"), 0, {})); },
         QStringLiteral("openSharedBox"),
         QStringLiteral("a.pmr は、ほかの Pomari で開かれています。それでも開きますか?"), sharedDetail,
         QMessageBox::Warning, kYesNo, QStringLiteral("いいえ"), QStringLiteral("いいえ"), QMessageBox::No, 0},
        {"open without the lock",
         [] { return int(Prompts::askOpenUnlocked(nullptr, QStringLiteral("a.pmr"), QStringLiteral("読み取り専用です。"))); },
         QStringLiteral("openUnlockedBox"),
         QStringLiteral("a.pmr のロック ファイルを使えないため、ほかの Pomari で開かれているかどうかを"
                        "確かめられません。それでも開きますか?"),
         QStringLiteral("読み取り専用です。\nロック ファイルには何も書き込みません。"), QMessageBox::Warning, kYesNo,
         QStringLiteral("いいえ"), QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"replace another user's file",
         [] { return int(Prompts::askReplaceOthersFile(nullptr, QStringLiteral("/srv/a.pmr"))); },
         QStringLiteral("replaceOthersFileBox"),
         QStringLiteral("/srv/a.pmr はほかのユーザーのファイルです。保存すると、所有者があなたに変わります。"
                        "上書きしますか?"),
         {}, QMessageBox::Warning, kYesNo, QStringLiteral("いいえ"), QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"replace a log's records: いいえ keeps it",
         [] { return int(Prompts::askReplaceRecords(nullptr, QStringLiteral("/home/a/食事記録.pmr には 412 日分の記録があります（2024年01月01日〜2026年12月16日）。"))); },
         QStringLiteral("replaceRecordsBox"),
         QStringLiteral("/home/a/食事記録.pmr には 412 日分の記録があります（2024年01月01日〜2026年12月16日）。"
                        "この記録で置き換えると、それらは失われます。置き換えますか?"),
         {}, QMessageBox::Warning, kYesNo, QStringLiteral("いいえ"), QStringLiteral("いいえ"), QMessageBox::No, 0},
        {"rename in the log too",
         [] { return int(Prompts::askRenameInLog(nullptr, QStringLiteral("鮭の塩焼き（1切れ）は 4 日分の記録で使われています。"), QStringLiteral("鮭の塩焼き"))); },
         QStringLiteral("renameInLogBox"),
         QStringLiteral("鮭の塩焼き（1切れ）は 4 日分の記録で使われています。記録の食品名も「鮭の塩焼き」に変えますか?"),
         QStringLiteral("変えないと、それらの記録は未登録になり、カロリーが表示されません。"), QMessageBox::Question,
         kYesNo, QStringLiteral("はい"), QStringLiteral("はい"), QMessageBox::Yes, 1},
        {"remove a food the log uses",
         [] { return int(Prompts::askRemoveUsedFood(nullptr, QStringLiteral("鮭の塩焼き（1切れ）は 4 日分の記録で使われています。"))); },
         QStringLiteral("removeUsedFoodBox"),
         QStringLiteral("鮭の塩焼き（1切れ）は 4 日分の記録で使われています。削除すると、それらの記録はカロリーが"
                        "表示されなくなります。削除しますか?"),
         {}, QMessageBox::Warning, kYesNo, QStringLiteral("いいえ"), QStringLiteral("いいえ"), QMessageBox::No, 0},
        {"warning", [] { Prompts::warn(nullptr, QStringLiteral("保存できません。")); return 0; },
         QStringLiteral("warningBox"), QStringLiteral("保存できません。"), {}, QMessageBox::Warning,
         {QStringLiteral("OK")}, {}, QStringLiteral("OK"), QMessageBox::Ok, 0},
        {"note", [] { Prompts::inform(nullptr, QStringLiteral("主菜にもあります。")); return 0; },
         QStringLiteral("informationBox"), QStringLiteral("主菜にもあります。"), {}, QMessageBox::Information,
         {QStringLiteral("OK")}, {}, QStringLiteral("OK"), QMessageBox::Ok, 0},
        {"confirmation", [] { return int(Prompts::confirm(nullptr, QStringLiteral("登録しますか?"))); },
         QStringLiteral("confirmBox"), QStringLiteral("登録しますか?"), {}, QMessageBox::Question, kYesNo,
         QStringLiteral("いいえ"), QStringLiteral("はい"), QMessageBox::Yes, 1},
    };
}

// The shown top-level widget of type T named name, or nullptr.
template <typename T>
T *shownTopLevel(const QString &name)
{
    // The list also holds hidden widgets, and several cases use the same object name, so the name
    // alone does not prove that the box is up.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<T *>(widget);
    }
    // Not up yet: answerShown() takes nullptr as the sign to go on waiting.
    return nullptr;
}

// Calls ask(), which shows the real box or dialog named name; drive() gets
// it once shown, and answers it. False when it never came up.
template <typename T>
bool answerShown(const QString &name, const std::function<void(T *)> &drive, const std::function<void()> &ask)
{
    bool shown = false;
    // Queued before ask(), because ask() does not return while the box is open. The timer fires
    // inside the event loop that the box runs, which is the only place where the test can reach
    // it.
    QTimer::singleShot(0, [&] {
        T *widget = nullptr;
        // Polls for up to 5 seconds while events go on being handled. On a timeout shown stays
        // false, and the caller's QVERIFY(shown) reports it.
        if (!QTest::qWaitFor([&] { return (widget = shownTopLevel<T>(name)) != nullptr; }, 5000))
            return;
        // Set before drive(), so that a check failing in there is not mistaken for a box that
        // never appeared.
        shown = true;
        drive(widget);
        // A failed check leaves it open: close it so that ask() returns.
        if (widget->isVisible())
            widget->reject();
    });
    // Blocks until the box is closed, by drive() or by the reject() after it.
    ask();
    return shown;
}

// A button's text as read, without its shortcut: いいえ for いいえ(&N).
QString readText(const QString &buttonText)
{
    // The first alternative takes a whole shortcut at the end, so はい(&Y) becomes はい; the second
    // drops a lone ampersand, so &OK becomes OK.
    static const QRegularExpression shortcut(QStringLiteral("\\(&.\\)$|&"));
    // Works on a copy, since remove() changes the string in place.
    return QString(buttonText).remove(shortcut);
}

// Finds a button by what the user reads, whatever its shortcut. With no match it gives nullptr;
// boxes() then clicks nothing and answerShown() rejects the box.
QAbstractButton *buttonReading(QMessageBox *box, const QString &text)
{
    // Kept in a variable so that begin() and end() belong to the same list.
    const QList<QAbstractButton *> buttons = box->buttons();
    const auto found = std::find_if(buttons.begin(), buttons.end(),
                                    [&](QAbstractButton *button) { return readText(button->text()) == text; });
    return found == buttons.end() ? nullptr : *found;
}

// Makes two button lists comparable: the order of buttons in a box follows the platform's style,
// so only the set of texts can be expected. Duplicates are kept, so an extra button still shows.
QStringList sortedReadTexts(const QStringList &buttonTexts)
{
    QStringList texts;
    for (const QString &text : buttonTexts)
        texts.append(readText(text));
    texts.sort();
    return texts;
}

} // namespace

// Qt Test runs the private slots: initTestCase() once at the start, then each test once per row of
// its _data slot, with cleanup() after every row.
class PromptsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void boxes_data();
    void boxes();
    void fileDialogs_data();
    void fileDialogs();

private:
    // A member because installTranslator() does not take ownership: it must outlive the tests that
    // read translated texts.
    QTranslator m_translator;
};

void PromptsTest::initTestCase()
{
    // Standard buttons take their texts from Qt's own translation, and the cases expect Japanese
    // ones. If it cannot be loaded, the failure here keeps the other tests from running.
    QVERIFY(m_translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&m_translator);
}

// A failed check returns from the test at once and can leave a scripted answer or a recorded
// question behind. Both are dropped here so that the next row starts with neither.
void PromptsTest::cleanup()
{
    Prompts::setNextAnswers({});
    Prompts::takeQuestions();
}

void PromptsTest::boxes_data()
{
    // Only the index goes through the test table, so BoxCase itself need not be a type that Qt
    // Test can store.
    QTest::addColumn<int>("index");
    const QList<BoxCase> cases = boxCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].row) << i;
}

void PromptsTest::boxes()
{
    QFETCH(int, index);
    // A copy, because the list returned by boxCases() is gone at the end of this statement.
    const BoxCase c = boxCases()[index];

    // Neither 0 nor 1, which are real answers to the yes/no questions.
    int answer = -1;
    QString caption;
    QString text;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonTexts;
    QString defaultButton;
    // The lambda only collects: a failed QCOMPARE inside it would leave the lambda, not the test.
    // The values are checked after the box has closed, and compared again with the scripted
    // record.
    const bool shown = answerShown<QMessageBox>(
        c.name,
        [&](QMessageBox *box) {
            caption = box->windowTitle();
            text = box->text();
            detail = box->informativeText();
            icon = box->icon();
            // Kept with shortcuts and in the box's own order, for the exact comparison with the
            // recorded texts at the end.
            for (const QAbstractButton *button : box->buttons())
                buttonTexts.append(button->text());
            if (box->defaultButton())
                defaultButton = readText(box->defaultButton()->text());
            if (QAbstractButton *button = buttonReading(box, c.pressed))
                QTest::mouseClick(button, Qt::LeftButton);
        },
        [&] { answer = c.ask(); });
    // Comes first: if the box never appeared, the values below would still be the initial ones and
    // the failures misleading.
    QVERIFY(shown);
    QCOMPARE(caption, QStringLiteral("Pomari"));
    QCOMPARE(text, c.text);
    QCOMPARE(detail, c.detail);
    QCOMPARE(icon, c.icon);
    QCOMPARE(sortedReadTexts(buttonTexts), sortedReadTexts(c.buttonTexts));
    QCOMPARE(defaultButton, c.defaultButton);
    QCOMPARE(answer, c.answer);

    // Answered from a script: the same box is recorded, the same answer given.
    Prompts::setNextAnswers({c.scripted});
    QCOMPARE(c.ask(), c.answer);
    // The question used up the one scripted answer.
    QCOMPARE(Prompts::answersLeft(), 0);
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    // One, although ask() ran twice: the box really shown earlier adds no record.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].name, c.name);
    QCOMPARE(asked[0].title, caption);
    QCOMPARE(asked[0].text, text);
    QCOMPARE(asked[0].detail, detail);
    QCOMPARE(asked[0].icon, icon);
    // Stricter than the check on the real box above: same order, shortcuts included.
    QCOMPARE(asked[0].buttonTexts, buttonTexts);
}

void PromptsTest::fileDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");   // empty: cancelled
    // File name expected in the name field when the dialog opens; empty for the open dialog.
    QTest::addColumn<QString>("proposed");
    // Relative to the row's temporary folder; empty when the dialog is cancelled.
    QTest::addColumn<QString>("returned");
    QTest::newRow("open") << QStringLiteral("open") << QStringLiteral("log.pmr") << QString()
                          << QStringLiteral("log.pmr");
    QTest::newRow("open, cancelled") << QStringLiteral("open") << QString() << QString() << QString();
    // The extension is added only where it is missing: 記録 comes back as 記録.pmr, while a.pmr in the
    // next row stays as typed.
    QTest::newRow("save as, name without extension")
        << QStringLiteral("save") << QStringLiteral("記録") << QStringLiteral("無題.pmr")
        << QStringLiteral("記録.pmr");
    QTest::newRow("save as, name with extension")
        << QStringLiteral("save") << QStringLiteral("a.pmr") << QStringLiteral("無題.pmr")
        << QStringLiteral("a.pmr");
    QTest::newRow("save as, cancelled") << QStringLiteral("save") << QString() << QStringLiteral("無題.pmr")
                                        << QString();
    // The extension follows the file type passed in, so 表 becomes 表.csv here.
    QTest::newRow("export") << QStringLiteral("export") << QStringLiteral("表") << QStringLiteral("記録.csv")
                            << QStringLiteral("表.csv");
}

void PromptsTest::fileDialogs()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, returned);
    // New for each row. It holds nothing but log.pmr, so no name typed in a save row already
    // exists.
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("log.pmr")));
    // Opening for writing creates the empty file that the open row chooses.
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    const Prompts::FileType csv{QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral("csv")};
    // Run twice, first on the real dialog and then from the script, so both get the same
    // arguments.
    const auto ask = [&] {
        if (dialog == u"open")
            return Prompts::openFileName(nullptr);
        if (dialog == u"save")
            return Prompts::saveFileName(nullptr, dir.filePath(proposed));
        return Prompts::saveFileName(nullptr, QStringLiteral("CSV 形式で書き出し"), dir.filePath(proposed), csv);
    };
    // Export goes through the same save dialog, so it shares the object name and differs in title
    // and filters.
    const QString name = dialog == u"open" ? QStringLiteral("openDialog") : QStringLiteral("saveAsDialog");

    QString title;
    QStringList filters;
    QString offered;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString result;
    const bool shown = answerShown<QFileDialog>(
        name,
        [&](QFileDialog *shownDialog) {
            title = shownDialog->windowTitle();
            filters = shownDialog->nameFilters();
            mode = shownDialog->acceptMode();
            // These are the object names inside Qt's own widget dialog. A native file dialog has
            // no such children, and the check below would fail.
            auto *edit = shownDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = shownDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY(edit && buttons);
            // Read before setText() below replaces the proposed name.
            offered = edit->text();
            if (typed.isEmpty()) {
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                return;
            }
            // A full path, so the result does not depend on the folder the dialog starts in.
            edit->setText(dir.filePath(typed));
            // The accepting button is a different standard button in each mode; asking for the
            // wrong one would give nullptr.
            QTest::mouseClick(buttons->button(mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                              : QDialogButtonBox::Save),
                              Qt::LeftButton);
        },
        [&] { result = ask(); });
    QVERIFY(shown);
    const QString expectedTitle = dialog == u"open" ? QStringLiteral("開く")
                                  : dialog == u"save" ? QStringLiteral("名前を付けて保存")
                                                      : QStringLiteral("CSV 形式で書き出し");
    QCOMPARE(title, expectedTitle);
    QCOMPARE(filters, QStringList({dialog == u"export" ? csv.filter : QStringLiteral("Pomari Files (*.pmr)"),
                                   QStringLiteral("すべてのファイル (*.*)")}));
    QCOMPARE(mode, dialog == u"open" ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The save calls pass a full path, but the field shows just the file name.
    QCOMPARE(offered, proposed);
    // The empty case is kept apart because filePath() of an empty name gives the folder itself,
    // not an empty string.
    QCOMPARE(result, returned.isEmpty() ? QString() : dir.filePath(returned));

    // Answered from a script: the same dialog is recorded, the file given returned.
    Prompts::setNextAnswers({Prompts::Answer::choosing(result)});
    // For a cancelled row result is empty, so this also checks that choosing no file in a script
    // counts as cancelling.
    QCOMPARE(ask(), result);
    const QList<Prompts::Question> asked = Prompts::takeQuestions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].name, name);
    QCOMPARE(asked[0].title, title);
    QCOMPARE(asked[0].filters, filters);
    QCOMPARE(asked[0].mode, mode);
    // Compared by file name only, since the proposal was passed with its folder; for the open
    // dialog both sides are empty.
    QCOMPARE(QFileInfo(asked[0].proposedFile).fileName(), proposed);
}

// Creates the QApplication before the test object, which the widgets and the translator need.
QTEST_MAIN(PromptsTest)
#include "test_prompts.moc"
