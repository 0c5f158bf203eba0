/*
 * Checks how a food catalog is edited and stored: rewriting a file changes just the edited lines,
 * typed values are taken or refused with the right message, and a save that fails leaves the old
 * files alone. The rewrite and input checks are tables whose rows become tests of their own
 * through parameterized suites. The rewrite and folder tests share the bytes of kMixed and read
 * results back through FoodCatalog, so that writer and reader agree on one format. The folder
 * tests run in a temporary directory, where catalogTarget picks the destination first and
 * saveCatalog then writes there.
 */
#include "catalogfile.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <functional>

namespace {

using Foods = QList<CatalogFood>;

// --- Writing a file back: only the changed lines change --------------------

struct RewriteCase
{
    // The name also becomes the last part of the generated test name, so it has to be unique
    // within the table and made of ASCII letters and digits.
    const char *name;
    QByteArray before;
    // Changes the parsed foods in place. The index counts foods, not lines: in kMixed index 1 is
    // パン, although it stands on the fourth line, after a comment and a malformed line.
    std::function<void(Foods &)> edit;
    QByteArray after;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RewriteCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const RewriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogRewrite : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(CatalogRewrite, ChangesOnlyTheEditedLines)
{
    const RewriteCase &c = GetParam();
    // withFoods is called on the same object that parsed the bytes, because the comment, the
    // malformed line and the blanks in "パン : 0158 " are not part of the list of foods and can come
    // back only from what the file was read from.
    const CatalogFile file = CatalogFile::fromBytes(c.before);
    Foods foods = file.foods();
    c.edit(foods);
    const QByteArray written = file.withFoods(foods);
    EXPECT_EQ(written, c.after);

    // The reader takes from the written file exactly the edited foods.
    FoodCatalog catalog;
    // The four contents stand for the four categories, and the written file takes the place of the
    // first. The lookups below dereference what findFood gives, so the test has to stop here when
    // the load fails.
    ASSERT_TRUE(catalog.loadFromContents({written, {}, {}, {}}));
    QStringList names;
    for (const CatalogFood &food : foods) {
        names.append(food.name);
        // The calories are compared as text, which makes spelling count: a kept "0158" must not
        // come back as "158". The lookup goes by name, so the rows keep the names within a list
        // distinct.
        EXPECT_EQ(catalog.findFood(food.name)->calorieText, food.calorieText) << food.name.toStdString();
        EXPECT_EQ(catalog.findFood(food.name)->nutrients, food.nutrients) << food.name.toStdString();
    }
    // The lookups above say nothing about order. This comparison does, and the row that swaps two
    // foods depends on it.
    EXPECT_EQ(catalog.GetCategoryItems(0), names);
}

// Replaces the whole entry instead of single fields, so a call without nutrients also clears those
// the food had.
void setFood(Foods &foods, qsizetype i, const char *name, const char *calories,
             Nutrients nutrients = {})
{
    foods[i] = CatalogFood{QString::fromUtf8(name), QString::fromUtf8(calories), {}, nutrients};
}

// A comment, a malformed line, CR LF endings and a byte-order mark.
const QByteArray kMixed("\xEF\xBB\xBF# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\n"
                        "パン : 0158 \r\nうどん:1:2\r\n");

// Foods fill the places of the old food lines from the top, and skipped lines keep theirs.
// Removing ご飯 from kMixed thus moves パン above カロリー不明 and うどん below it, and the last place
// disappears. Added foods follow the last line, yet stay before an end mark (0x1A). The UTF-16 row
// passes its length, 14 bytes, because the text holds zero bytes at which a plain C string would
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogRewrite,
    ::testing::Values(
        // The mark goes (the file is written without one, and the reader
        // drops it anyway); CR LF stays on the lines kept, the edited line
        // ends in LF.
        RewriteCase{"EditOneFoodOfAMixedFile", kMixed,
                    [](Foods &f) { setFood(f, 1, "パン", "160"); },
                    "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:160\nうどん:1:2\r\n"},
        RewriteCase{"NothingChangedKeepsAllButTheMark", kMixed, [](Foods &) {},
                    "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン : 0158 \r\nうどん:1:2\r\n"},
        RewriteCase{"MovedFoodsTakeTheirBytesAlong", kMixed,
                    [](Foods &f) { f.swapItemsAt(0, 1); },
                    "# 主食\r\nパン : 0158 \r\nカロリー不明\r\nご飯（茶碗1杯）:252\r\nうどん:1:2\r\n"},
        RewriteCase{"RemovedFoodLeavesTheSkippedLines", kMixed,
                    [](Foods &f) { f.removeAt(0); },
                    "# 主食\r\nパン : 0158 \r\nカロリー不明\r\nうどん:1:2\r\n"},
        RewriteCase{"UntouchedLinesWithFieldsKeepTheirBytes",
                    "ご飯:252: 3.80 :-::0\nパン:158:5.6:2.5:27.8:0.7\nうどん:300\n",
                    [](Foods &f) { setFood(f, 2, "うどん", "310"); },
                    "ご飯:252: 3.80 :-::0\nパン:158:5.6:2.5:27.8:0.7\nうどん:310\n"},
        RewriteCase{"EditedFoodWritesItsFields", "ご飯:252\nパン:158\n",
                    [](Foods &f) {
                        // Nutrients are whole numbers of tenths of a gram: 38 is written as 3.8, 5
                        // as 0.5 and 557 as 55.7. A known zero is written as "0".
                        setFood(f, 0, "ご飯", "234", {38, 5, 557, 0});
                        // An unknown nutrient leaves its field empty but keeps its colon, so that
                        // the 7 for salt still lands in the fourth field: "5.6:::0.7".
                        setFood(f, 1, "パン", "158", {56, {}, {}, 7});
                    },
                    "ご飯:234:3.8:0.5:55.7:0\nパン:158:5.6:::0.7\n"},
        RewriteCase{"AddedFoodGoesAtTheEnd", "ご飯:252",
                    [](Foods &f) { f.append({QStringLiteral("カレー"), QStringLiteral("700"), {}}); },
                    "ご飯:252\nカレー:700\n"},
        RewriteCase{"LastLineWithoutLineFeedKeptAsItWas", "ご飯:252\nパン:158",
                    [](Foods &f) { setFood(f, 0, "ご飯", "250"); }, "ご飯:250\nパン:158"},
        RewriteCase{"EditedLastLineEndsInLineFeed", "ご飯:252\nパン:158",
                    [](Foods &f) { setFood(f, 1, "パン", "160"); }, "ご飯:252\nパン:160\n"},
        RewriteCase{"EmptyFileGetsItsFirstFood", "",
                    [](Foods &f) { f.append({QStringLiteral("餅"), QStringLiteral("118"), {}}); },
                    "餅:118\n"},
        RewriteCase{"TextAfterTheEndMarkStaysAfterIt", "ご飯:252\n\x1A" "ゴミ:1\n",
                    [](Foods &f) { f.append({QStringLiteral("餅"), QStringLiteral("118"), {}}); },
                    "ご飯:252\n餅:118\n\x1A" "ゴミ:1\n"},
        RewriteCase{"FoodBeforeTheEndMarkOnItsLine", "ご飯:252\x1A" "ゴミ:1",
                    [](Foods &f) { setFood(f, 0, "ご飯", "250"); }, "ご飯:250\n\x1A" "ゴミ:1"},
        RewriteCase{"SecondMarkIsKeptWithTheFirst", "\xEF\xBB\xBF\xEF\xBB\xBF" "餅:118\n",
                    [](Foods &) {}, "\xEF\xBB\xBF\xEF\xBB\xBF" "餅:118\n"},
        RewriteCase{"Utf16FileBecomesUtf8", QByteArray("\xFF\xFE#\0\n\0a\0:\0" "1\0\n\0", 14),
                    [](Foods &f) { setFood(f, 0, "a", "2"); }, "#\na:2\n"}),
    [](const ::testing::TestParamInfo<RewriteCase> &info) { return std::string(info.param.name); });

// --- The checks before a food is taken ---------------------------------------

struct CheckCase
{
    const char *name;
    QString food;
    QString calories;
    int category;
    // Position of the edited food within its category, or -1 for a new one. The food at this
    // position is left out of the search for duplicates: パン stands at 1, so the check accepts it
    // with 1 and refuses it with 0.
    qsizetype ownIndex;
    // Holds three texts: a refusal, a question the user must answer with yes, and a warning. All
    // three empty means that the food is taken without a word.
    FoodCheck expected;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class FoodChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(FoodChecks, GiveTheirMessage)
{
    const CheckCase &c = GetParam();
    // The third category is empty on purpose of the last row: みそ汁 is new there and exists only
    // among the soups, so it brings a warning and not a refusal.
    const std::array<QStringList, FoodCatalog::kCategoryCount> names = {
        QStringList{QStringLiteral("ご飯"), QStringLiteral("パン")},
        QStringList{QStringLiteral("カレー")}, QStringList(), QStringList{QStringLiteral("みそ汁")}};
    EXPECT_EQ(checkFood(c.food, c.calories, c.category, names, c.ownIndex), c.expected);
}

// A refusal stands alone: the comparison also fails if the check adds a question or a warning to
// it.
FoodCheck refusal(const char *text)
{
    return {QString::fromUtf8(text), {}, {}};
}

const QString kDigitsOnly = QStringLiteral("カロリーは 0 から 9999 までの半角数字で入力してください。");

// The calorie rows sit on both sides of each limit: 3000 passes, 3001 and 9999 ask, 10000 is
// refused. The characters refused in a name are those that would break its line in the file: a
// colon ends the name, a line feed ends the line, and 0x1A ends the part that is read. A
// full-width colon separates nothing, so it is accepted as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoodChecks,
    ::testing::Values(
        CheckCase{"Accepted", QStringLiteral("餅"), QStringLiteral("118"), 0, -1, {}},
        CheckCase{"ZeroAccepted", QStringLiteral("水"), QStringLiteral("0"), 3, -1, {}},
        CheckCase{"LeadingZerosAccepted", QStringLiteral("水"), QStringLiteral("0007"), 3, -1, {}},
        CheckCase{"EmptyName", QString(), QStringLiteral("1"), 0, -1, refusal("食品名を入力してください。")},
        CheckCase{"Colon", QStringLiteral("a:b"), QStringLiteral("1"), 0, -1, refusal("食品名に「:」は使えません。")},
        CheckCase{"WideColonIsText", QStringLiteral("a：b"), QStringLiteral("1"), 0, -1, {}},
        CheckCase{"LineFeed", QStringLiteral("a\nb"), QStringLiteral("1"), 0, -1,
                  refusal("食品名に改行や制御文字は使えません。")},
        CheckCase{"CarriageReturn", QStringLiteral("a\rb"), QStringLiteral("1"), 0, -1,
                  refusal("食品名に改行や制御文字は使えません。")},
        CheckCase{"EndOfTextMark", QStringLiteral("a\x1A"), QStringLiteral("1"), 0, -1,
                  refusal("食品名に改行や制御文字は使えません。")},
        CheckCase{"BlankAtStart", QStringLiteral(" 餅"), QStringLiteral("1"), 0, -1,
                  refusal("食品名の先頭と末尾に空白は使えません。")},
        CheckCase{"WideBlankAtEnd", QStringLiteral("餅　"), QStringLiteral("1"), 0, -1,
                  refusal("食品名の先頭と末尾に空白は使えません。")},
        CheckCase{"BlankInsideIsText", QStringLiteral("焼き 餅"), QStringLiteral("1"), 0, -1, {}},
        CheckCase{"EmptyCalories", QStringLiteral("餅"), QString(), 0, -1, {kDigitsOnly, {}, {}}},
        CheckCase{"NegativeCalories", QStringLiteral("餅"), QStringLiteral("-1"), 0, -1, {kDigitsOnly, {}, {}}},
        CheckCase{"WideDigits", QStringLiteral("餅"), QStringLiteral("１１８"), 0, -1, {kDigitsOnly, {}, {}}},
        CheckCase{"BlankInCalories", QStringLiteral("餅"), QStringLiteral(" 118"), 0, -1, {kDigitsOnly, {}, {}}},
        CheckCase{"Over9999", QStringLiteral("餅"), QStringLiteral("10000"), 0, -1, {kDigitsOnly, {}, {}}},
        CheckCase{"Exactly9999NeedsAYes", QStringLiteral("餅"), QStringLiteral("9999"), 0, -1,
                  {{}, QStringLiteral("9999 kcal で登録しますか?"), {}}},
        CheckCase{"3000NeedsNoYes", QStringLiteral("餅"), QStringLiteral("3000"), 0, -1, {}},
        CheckCase{"3001NeedsAYes", QStringLiteral("餅"), QStringLiteral("3001"), 0, -1,
                  {{}, QStringLiteral("3001 kcal で登録しますか?"), {}}},
        CheckCase{"DuplicateInCategory", QStringLiteral("パン"), QStringLiteral("1"), 0, -1,
                  refusal("「パン」はすでに主食にあります。")},
        CheckCase{"EditingItselfIsNoDuplicate", QStringLiteral("パン"), QStringLiteral("1"), 0, 1, {}},
        CheckCase{"EditingAnotherIntoADuplicate", QStringLiteral("パン"), QStringLiteral("1"), 0, 0,
                  refusal("「パン」はすでに主食にあります。")},
        CheckCase{"OtherCategoryWarned", QStringLiteral("カレー"), QStringLiteral("700"), 0, -1,
                  {{}, {}, QStringLiteral("「カレー」は主菜にもあります。")}},
        CheckCase{"LargeAndInOtherCategory", QStringLiteral("みそ汁"), QStringLiteral("3500"), 2, -1,
                  {{}, QStringLiteral("3500 kcal で登録しますか?"),
                   QStringLiteral("「みそ汁」は汁物にもあります。")}}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// The nutrients typed into the editor: empty or grams with one decimal at
// most, up to 999.9 g, salt up to 99.9 g.
TEST(NutrientChecks, RefuseTheFirstValueOutOfItsRange)
{
    const auto texts = [](const char16_t *protein, const char16_t *fat, const char16_t *carbohydrate,
                          const char16_t *salt) {
        return NutrientTexts{QString::fromUtf16(protein), QString::fromUtf16(fat),
                             QString::fromUtf16(carbohydrate), QString::fromUtf16(salt)};
    };
    // Builds the expected message from the field's label and its upper limit, as salt has a lower
    // limit than the other three.
    const auto outOfRange = [](const char *label, const char *most) {
        return QStringLiteral("%1は 0 から %2 までの半角数字 (小数は 1 桁まで) で入力するか、空欄にしてください。")
            .arg(QString::fromUtf8(label), QString::fromUtf8(most));
    };
    const struct
    {
        const char *name;
        NutrientTexts texts;
        QString refusal;
        // The numbers in tenths of a gram, with an empty value for a blank field: " 12 " gives 120
        // and "1.5\t" gives 15. Rows with a refusal leave this at its default, and it is not
        // compared for them.
        Nutrients taken;
    } cases[] = {
        {"all empty", {}, {}, {}},
        {"all given", texts(u"3.8", u"0.5", u"55.7", u"0"), {}, {38, 5, 557, 0}},
        {"blanks around ignored", texts(u" 12 ", u"", u"", u"1.5\t"), {}, {120, {}, {}, 15}},
        {"largest", texts(u"999.9", u"999.9", u"999.9", u"99.9"), {}, {9999, 9999, 9999, 999}},
        {"protein over 999.9", texts(u"1000", u"", u"", u""), outOfRange("たんぱく質", "999.9"), {}},
        {"two decimals", texts(u"3.85", u"", u"", u""), outOfRange("たんぱく質", "999.9"), {}},
        {"full-width digit", texts(u"", u"０.5", u"", u""), outOfRange("脂質", "999.9"), {}},
        {"negative", texts(u"", u"", u"-1", u""), outOfRange("炭水化物", "999.9"), {}},
        {"dash", texts(u"", u"", u"-", u""), outOfRange("炭水化物", "999.9"), {}},
        {"salt over 99.9", texts(u"", u"", u"", u"100"), outOfRange("食塩相当量", "99.9"), {}},
        {"first of two refused", texts(u"1e3", u"", u"", u"100"), outOfRange("たんぱく質", "999.9"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkNutrientTexts(c.texts), c.refusal);
        // Texts are turned into numbers only after the check has passed them, the order in which
        // the two functions are meant to be called here.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(nutrientsFromTexts(c.texts), c.taken);
            // The way back through text must lose nothing: an unknown nutrient stays unknown
            // instead of turning into 0, and a 0 stays a known value.
            EXPECT_EQ(nutrientsFromTexts(nutrientTexts(c.taken)), c.taken);
        }
    }
}

// --- Saving into folders -------------------------------------------------------

using Contents = std::array<QByteArray, FoodCatalog::kCategoryCount>;
using Changes = std::array<std::optional<QByteArray>, FoodCatalog::kCategoryCount>;

class CatalogSave : public ::testing::Test
{
protected:
    // Returns void because the ASSERT macros need it. A failure in here ends this helper, while
    // the calling test goes on.
    static void writeCatalog(const QString &dir, const Contents &contents)
    {
        ASSERT_TRUE(QDir().mkpath(dir));
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category)
            writeFile(QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]), contents[size_t(category)]);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Uses EXPECT, as ASSERT cannot stand in a function that returns a value. A file that cannot
    // be opened fails the test and reads as empty.
    static Contents readCatalog(const QString &dir)
    {
        Contents contents;
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
            QFile file(QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            contents[size_t(category)] = file.readAll();
        }
        return contents;
    }

    // Hidden entries are included so that a temporary file left behind by a save is counted too.
    static QStringList entries(const QString &dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    const Contents m_original = {kMixed, "主菜:1\n", "# 副菜\n", "みそ汁:40\n"};
    // GoogleTest builds a new fixture object for each test, so each one gets a fresh folder, which
    // is removed with the object.
    QTemporaryDir m_dir;
};

TEST_F(CatalogSave, WritableFolderIsWrittenInPlaceAndReadsBack)
{
    const QString dir = path(QStringLiteral("catalog"));
    writeCatalog(dir, m_original);
    const CatalogFile staples = CatalogFile::fromBytes(m_original[0]);
    Foods foods = staples.foods();
    setFood(foods, 1, "パン", "160");
    // The arguments are the folder in use, the installed one and the user's own. The folder in use
    // is not the installed one here, so it is its own target and no copy is needed.
    const CatalogTarget target = catalogTarget(dir, path(QStringLiteral("installed")), path(QStringLiteral("user")));
    EXPECT_EQ(target.dir, dir);
    EXPECT_FALSE(target.copyAll);

    // saveCatalog returns an error or nothing, so an empty optional means success. An empty entry
    // in Changes leaves that category's file alone.
    ASSERT_FALSE(saveCatalog(dir, target, Changes{staples.withFoods(foods), {}, {}, {}}).has_value());

    Contents expected = m_original;
    expected[0] = "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:160\nうどん:1:2\r\n";
    EXPECT_EQ(readCatalog(dir), expected);
    EXPECT_EQ(entries(dir).size(), FoodCatalog::kCategoryCount);
    FoodCatalog catalog;
    ASSERT_FALSE(catalog.LoadFoodCatalog(dir).has_value());
    EXPECT_EQ(catalog.findFood(QStringLiteral("パン"))->calories, 160);
    EXPECT_EQ(catalog.findFood(QStringLiteral("うどん"))->calories, 1);
}

TEST_F(CatalogSave, InstalledCatalogIsCopiedToTheUserFolderAndNeverWritten)
{
    const QString installed = path(QStringLiteral("share/pomari/catalog"));
    const QString user = path(QStringLiteral("home/.local/share/Pomari"));
    writeCatalog(installed, m_original);
    // Taken before the save, since the bytes alone would not reveal a file rewritten with the same
    // contents.
    const QDateTime installedTime = QFileInfo(QDir(installed).filePath(FoodCatalog::fileNames()[1])).lastModified();

    const CatalogTarget target = catalogTarget(installed, installed, user);
    EXPECT_EQ(target.dir, user);
    EXPECT_TRUE(target.copyAll);
    // Only the second category changes, yet copyAll makes the save bring the other three along.
    // Otherwise the user's folder would hold an incomplete catalog.
    ASSERT_FALSE(saveCatalog(installed, target, Changes{std::nullopt, "主菜:2\n", {}, {}}).has_value());

    EXPECT_EQ(readCatalog(installed), m_original);
    EXPECT_EQ(QFileInfo(QDir(installed).filePath(FoodCatalog::fileNames()[1])).lastModified(), installedTime);
    Contents expected = m_original;
    expected[1] = "主菜:2\n";
    EXPECT_EQ(readCatalog(user), expected);

    // The next save finds the user's copy in use and writes it in place.
    const CatalogTarget next = catalogTarget(user, installed, user);
    EXPECT_EQ(next.dir, user);
    EXPECT_FALSE(next.copyAll);
}

// Someone able to write into the user's folder put a link there where the
// copy goes: the file it leads to is not replaced.
TEST_F(CatalogSave, CopyToTheUserFolderIsNotWrittenThroughALink)
{
    const QString installed = path(QStringLiteral("installed"));
    const QString user = path(QStringLiteral("user"));
    writeCatalog(installed, m_original);
    ASSERT_TRUE(QDir().mkpath(user));
    const QString victim = path(QStringLiteral("victim.txt"));
    writeFile(victim, "precious\n");
    const QString link = QDir(user).filePath(FoodCatalog::fileNames()[1]);
    ASSERT_TRUE(QFile::link(victim, link));

    const std::optional<CatalogSaveError> error =
        saveCatalog(installed, catalogTarget(installed, installed, user), Changes{std::nullopt, "主菜:2\n", {}, {}});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, link);
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "precious\n");
    // The link is the sole entry: files of other categories that may have been copied before the
    // failure must be gone again.
    EXPECT_EQ(entries(user), QStringList{FoodCatalog::fileNames()[1]});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readCatalog(installed), m_original);
}

TEST_F(CatalogSave, FolderThatDisappearedIsReportedAndNothingIsLeft)
{
    const QString dir = path(QStringLiteral("catalog"));
    const struct
    {
        const char *name;
        QStringList left;  // what the parent folder holds after the save
        // Runs after the target has been chosen and before the save, so the folder disappears
        // between the two steps.
        std::function<void()> takeAway;
    } cases[] = {
        {"removed", {}, [&] { ASSERT_TRUE(QDir(dir).removeRecursively()); }},
        {"replaced by a file", {QStringLiteral("catalog")}, [&] {
             ASSERT_TRUE(QDir(dir).removeRecursively());
             writeFile(dir, "not a folder");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeCatalog(dir, m_original);
        const CatalogTarget target = catalogTarget(dir, path(QStringLiteral("installed")), path(QStringLiteral("user")));
        c.takeAway();

        const std::optional<CatalogSaveError> error = saveCatalog(dir, target, Changes{"餅:118\n", {}, {}, {}});
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->path, dir);
        EXPECT_EQ(catalogSaveFailedMessage(*error),
                  QStringLiteral("食品の一覧を %1 に保存できませんでした。ファイルは変更していません。").arg(dir));
        EXPECT_EQ(entries(m_dir.path()), c.left);
        // Clears the plain file of the second case. A folder of the same name could not be created
        // while it is there.
        QFile::remove(dir);
    }
}

TEST_F(CatalogSave, FullDiskReplacesNoFile)
{
    const QString mountPoint = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "needs the right to mount a small file system";
    // Set up once the mount has succeeded. As a local it runs before the fixture's temporary
    // folder is removed, which could not be deleted with a file system mounted inside it.
    const auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mountPoint).constData()); });
    writeCatalog(mountPoint, m_original);
    const CatalogTarget target{mountPoint, false};

    // The big file never fits, whatever the disk held before; the small
    // ones may not either when the disk is nearly full. It is the first
    // file written or the last.
    const QByteArray big = QByteArray("餅:118\n").repeated(64 * 1024 / 8);
    const QString filler = QDir(mountPoint).filePath(QStringLiteral("filler"));
    // One "餅:118\n" is 8 bytes, 3 for 餅 and 5 for the rest, so 8192 of them make 65536 bytes: the
    // full size of the mount, which already holds the four original files.
    for (const int bigCategory : {0, 3}) {
        for (const int fillerKiB : {0, 20, 40}) {
            SCOPED_TRACE(testing::Message() << "big file " << bigCategory << ", filler " << fillerKiB << " KiB");
            writeFile(filler, QByteArray(fillerKiB * 1024, 'x'));
            Changes changes{"ご飯:250\n", "主菜:2\n", "副菜:3\n", "みそ汁:41\n"};
            changes[size_t(bigCategory)] = big;
            const std::optional<CatalogSaveError> error = saveCatalog(mountPoint, target, changes);
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->path.startsWith(mountPoint + u'/')) << error->path.toStdString();
            // With no filler the small files fit, so the error has to name the big one. With a
            // filler a small file may be the first to fail, and only the folder is certain.
            if (fillerKiB == 0) {
                EXPECT_EQ(error->path, QDir(mountPoint).filePath(FoodCatalog::fileNames()[size_t(bigCategory)]));
            }
            EXPECT_EQ(readCatalog(mountPoint), m_original);
            // The one extra entry is the filler. Anything beyond it would be a leftover of the
            // failed save.
            EXPECT_EQ(entries(mountPoint).size(), FoodCatalog::kCategoryCount + 1)
                << entries(mountPoint).join(u' ').toStdString();
        }
    }
}

TEST_F(CatalogSave, FailedCopyLeavesNoPartialUserCatalog)
{
    const QString installed = path(QStringLiteral("installed"));
    const QString user = path(QStringLiteral("user"));
    writeCatalog(installed, m_original);
    // The staples file, copied last, cannot be read.
    ASSERT_TRUE(QFile::remove(QDir(installed).filePath(FoodCatalog::fileNames()[0])));

    const std::optional<CatalogSaveError> error =
        saveCatalog(installed, catalogTarget(installed, installed, user), Changes{std::nullopt, "主菜:2\n", {}, {}});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, QDir(installed).filePath(FoodCatalog::fileNames()[0]));
    // A folder that does not exist also lists as empty, so this holds whether or not the save
    // created the user's folder.
    EXPECT_EQ(entries(user), QStringList());
}

} // namespace
