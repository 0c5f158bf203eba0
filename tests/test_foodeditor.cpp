/*
 * Checks editing of the food lists in memory, what each edit would write back, and the questions
 * asked of the edited lists. The fixture writes four category files to a temporary folder and
 * reads them into a FoodEditor; tests then call add, replace, remove or move and look at
 * changedContents, which holds new bytes for changed files and nothing for the rest. Foods are
 * addressed by category and row, so a row number holds only until an edit shifts the list.
 * Matching, duplicate checks and unknown foods go by the edited state before a save, and one test
 * saves and reads the folder back through FoodCatalog.
 */
#include "foodeditor.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Changed = std::array<std::optional<QByteArray>, FoodCatalog::kCategoryCount>;

// A catalog folder whose staples file holds a comment, a malformed line,
// CR LF endings and a byte-order mark.
class FoodEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // In category order: staples, mains, an empty third file, and soups. The soup line carries
        // all four nutrients after its calories.
        const std::array<QByteArray, FoodCatalog::kCategoryCount> files = {
            "\xEF\xBB\xBF# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:158\r\n",
            "カレーライス:700\nハンバーグ:450\n", "", "みそ汁:40:2.2:1.2:3.5:1.5\n"};
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
            QFile file(m_dir.filePath(FoodCatalog::fileNames()[size_t(category)]));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(files[size_t(category)]);
        }
        QString failed;
        std::optional<FoodEditor> editor = FoodEditor::read(m_dir.path(), &failed);
        // A fatal failure in SetUp keeps the test body from running on an editor that was not
        // filled.
        ASSERT_TRUE(editor.has_value()) << failed.toStdString();
        m_editor = std::move(*editor);
    }

    QTemporaryDir m_dir;
    FoodEditor m_editor;
};

QStringList namesOf(const QList<CatalogFood> &foods)
{
    QStringList names;
    for (const CatalogFood &food : foods)
        names.append(food.name);
    return names;
}

TEST_F(FoodEditorTest, ReadsTheFilesInFileOrder)
{
    // Rows count foods and not lines: the comment and the malformed line take no row, so パン is row
    // 1 although it stands on the file's fourth line.
    EXPECT_EQ(namesOf(m_editor.foods(0)), (QStringList{u"ご飯（茶碗1杯）"_s, u"パン"_s}));
    EXPECT_EQ(namesOf(m_editor.foods(1)), (QStringList{u"カレーライス"_s, u"ハンバーグ"_s}));
    EXPECT_TRUE(m_editor.foods(2).isEmpty());
    EXPECT_FALSE(m_editor.isModified());
    EXPECT_EQ(m_editor.changedContents(), (Changed{}));
}

TEST_F(FoodEditorTest, MissingFileIsNamed)
{
    // This is the category whose file was empty. An empty file reads as no foods, but a missing
    // one makes the whole read fail.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(FoodCatalog::fileNames()[2])));
    QString failed;
    EXPECT_FALSE(FoodEditor::read(m_dir.path(), &failed).has_value());
    EXPECT_EQ(failed, m_dir.filePath(FoodCatalog::fileNames()[2]));
}

// category's file holds bytes; the others are unchanged.
Changed only(int category, const QByteArray &bytes)
{
    Changed changed;
    // Setting the entry, even to empty bytes, means the file is to be written; an entry left unset
    // means it is not touched. Removing the last food depends on this difference.
    changed[size_t(category)] = bytes;
    return changed;
}

// Each change, and what the changed files then hold.
struct EditorChangeCase
{
    const char *name;
    std::function<void(FoodEditor &)> change;
    Changed changed;
};

void PrintTo(const EditorChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FoodEditorChanges : public FoodEditorTest, public ::testing::WithParamInterface<EditorChangeCase>
{
};

TEST_P(FoodEditorChanges, TouchOnlyTheirFile)
{
    GetParam().change(m_editor);
    EXPECT_EQ(m_editor.changedContents(), GetParam().changed);
    // The flag must agree with the contents: modified exactly when at least one file would be
    // written.
    EXPECT_EQ(m_editor.isModified(), GetParam().changed != (Changed{}));
}

// Untouched lines keep their bytes, CR LF included, while an edited line is written anew with a
// plain LF. That is why setting パン to 160 and back to 158 still counts as a change. The expected
// bytes also lack the byte-order mark. Nutrients are given in tenths, so 12 is written as 1.2; one
// unknown value leaves an empty field, and four unknown ones leave no fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoodEditorChanges,
    ::testing::Values(
        EditorChangeCase{"EditTheFigure", [](FoodEditor &e) { e.replace(0, 1, u"パン"_s, u"160"_s); },
                   only(0, "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:160\n")},
        EditorChangeCase{"EditedBackKeepsItsLine",
                   [](FoodEditor &e) {
                       e.replace(0, 1, u"パン"_s, u"160"_s);
                       e.replace(0, 1, u"パン"_s, u"158"_s);
                   },
                   only(0, "# 主食\r\nご飯（茶碗1杯）:252\r\nカロリー不明\r\nパン:158\n")},
        EditorChangeCase{"SameNameAndFigureIsNoChange", [](FoodEditor &e) { e.replace(1, 0, u"カレーライス"_s, u"700"_s); },
                   {}},
        EditorChangeCase{"AddToAnEmptyFile", [](FoodEditor &e) { e.add(2, u"ひじきの煮物"_s, u"60"_s); },
                   only(2, "ひじきの煮物:60\n")},
        EditorChangeCase{"AddWithNutrients",
                   [](FoodEditor &e) { e.add(2, u"ひじきの煮物"_s, u"60"_s, {30, 40, 80, 12}); },
                   only(2, "ひじきの煮物:60:3:4:8:1.2\n")},
        EditorChangeCase{"EditTheFigureKeepsTheNutrients",
                   [](FoodEditor &e) { e.replace(3, 0, u"みそ汁"_s, u"45"_s); },
                   only(3, "みそ汁:45:2.2:1.2:3.5:1.5\n")},
        EditorChangeCase{"EditTheNutrientsWritesUnknownOnesEmpty",
                   [](FoodEditor &e) { e.replace(3, 0, u"みそ汁"_s, u"40"_s, Nutrients{22, {}, 35, 18}); },
                   only(3, "みそ汁:40:2.2::3.5:1.8\n")},
        EditorChangeCase{"NoKnownNutrientWritesNoFields",
                   [](FoodEditor &e) { e.replace(3, 0, u"みそ汁"_s, u"40"_s, Nutrients{}); },
                   only(3, "みそ汁:40\n")},
        EditorChangeCase{"SameNutrientsIsNoChange",
                   [](FoodEditor &e) { e.replace(3, 0, u"みそ汁"_s, u"40"_s, Nutrients{22, 12, 35, 15}); },
                   {}},
        EditorChangeCase{"RemoveTheOnlyFood", [](FoodEditor &e) { e.remove(3, 0); }, only(3, "")},
        EditorChangeCase{"MoveDown", [](FoodEditor &e) { EXPECT_TRUE(e.move(1, 0, 1)); },
                   only(1, "ハンバーグ:450\nカレーライス:700\n")},
        EditorChangeCase{"MoveAtTheEndsDoesNothing",
                   [](FoodEditor &e) {
                       // Upwards from the first row, downwards from the last, and in an empty
                       // category: each must be refused without marking the file as changed.
                       EXPECT_FALSE(e.move(1, 0, -1));
                       EXPECT_FALSE(e.move(1, 1, 1));
                       EXPECT_FALSE(e.move(2, 0, 1));
                   },
                   {}}),
    [](const ::testing::TestParamInfo<EditorChangeCase> &info) { return std::string(info.param.name); });

TEST_F(FoodEditorTest, FiltersAsTheQuickAddMatches)
{
    const struct
    {
        const char16_t *query;
        int category;
        // Positions in the category's full list, so they can be passed on to replace or remove
        // while a filter is active. An empty query gives every row.
        QList<qsizetype> rows;
    } cases[] = {
        {u"", 1, {0, 1}},
        {u"かれー", 1, {0}},        // hiragana finds katakana
        {u"ﾊﾝﾊﾞｰｸﾞ", 1, {1}},       // half-width katakana
        {u"茶碗", 0, {0}},
        {u"ない", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(m_editor.matching(c.category, QString::fromUtf16(c.query)), c.rows);
    }
}

TEST_F(FoodEditorTest, ChecksAgainstTheEditedLists)
{
    m_editor.add(2, u"肉じゃが"_s, u"180"_s);
    // A name already in the same category is refused, while one found in another category only
    // draws a warning.
    EXPECT_EQ(m_editor.check(2, u"肉じゃが"_s, u"1"_s).refusal, u"「肉じゃが」はすでに副菜にあります。"_s);
    EXPECT_EQ(m_editor.check(1, u"肉じゃが"_s, u"1"_s).warning, u"「肉じゃが」は副菜にもあります。"_s);
    // Once removed, the name is free again, though the file on disk still holds it.
    m_editor.remove(0, 1);
    EXPECT_EQ(m_editor.check(0, u"パン"_s, u"158"_s), FoodCheck{});
}

TEST_F(FoodEditorTest, UnknownFoodsOfTheLogWithTheirCounts)
{
    // Counts go by entry and not by day: 手作りカレー appears twice on 20261201 and once on the next
    // day, giving 3. The food under the key that is no date is left out, パン is known, and the rest
    // are listed with the most frequent first.
    const MealLog log = makeLog({{u"20261201"_s, {u"パン"_s, u"手作りカレー"_s}},
                                 {u"20261202"_s, {u"手作りカレー"_s, u"抹茶ラテ"_s}}},
                                {{u"20261201"_s, {u"手作りカレー"_s}}, {u"not a date"_s, {u"謎"_s}}},
                                {{u"20271231"_s, {u"抹茶ラテ"_s, u"ケーキ"_s}}});
    const std::vector<EatenFood> eaten = eatenFoods(log);
    const auto unknown = m_editor.unknownFoods(eaten);
    EXPECT_EQ(unknown, (std::vector<UnknownFood>{{u"手作りカレー"_s, 3}, {u"抹茶ラテ"_s, 2}, {u"ケーキ"_s, 1}}));
    EXPECT_EQ(foodsMatching(unknown, u"ﾗﾃ"_s), (std::vector<UnknownFood>{{u"抹茶ラテ"_s, 2}}));

    // Taken into a list, a food is known at once.
    m_editor.add(1, u"手作りカレー"_s, u"650"_s);
    // The same eaten list is used again, so the shorter answer comes from the edited lists alone.
    EXPECT_EQ(m_editor.unknownFoods(eaten), (std::vector<UnknownFood>{{u"抹茶ラテ"_s, 2}, {u"ケーキ"_s, 1}}));
    EXPECT_TRUE(m_editor.unknownFoods(eatenFoods(MealLog())).empty());
}

TEST_F(FoodEditorTest, SaveWritesTheFolderInUseAndReadsBack)
{
    m_editor.replace(0, 1, u"パン"_s, u"160"_s);
    // The lists came from neither the installed nor the user folder, so they must go back to where
    // they were read, and the user folder must not be created.
    const FoodEditor::SaveResult result = m_editor.save(m_dir.filePath(u"installed"_s), m_dir.filePath(u"user"_s));
    ASSERT_FALSE(result.error.has_value()) << result.error->path.toStdString();
    EXPECT_EQ(result.dir, m_dir.path());
    FoodCatalog catalog;
    ASSERT_FALSE(catalog.LoadFoodCatalog(m_dir.path()).has_value());
    EXPECT_EQ(catalog.findFood(u"パン"_s)->calories, 160);
    EXPECT_FALSE(QDir(m_dir.filePath(u"user"_s)).exists());
}

TEST_F(FoodEditorTest, OtherFoodOfTheSameNameIsLookedForInEveryCategory)
{
    // The category and row name the food being edited, which does not count as its own double. Row
    // -1 stands for a food not yet in a list, so nothing is left out of the search.
    EXPECT_FALSE(m_editor.hasOtherFood(0, 1, u"パン"_s));
    m_editor.add(3, u"パン"_s, u"100"_s);
    EXPECT_TRUE(m_editor.hasOtherFood(0, 1, u"パン"_s));
    EXPECT_TRUE(m_editor.hasOtherFood(0, -1, u"カレーライス"_s));
    EXPECT_FALSE(m_editor.hasOtherFood(1, 0, u"カレーライス"_s));
    EXPECT_EQ(foodUseSentence(u"鮭の塩焼き（1切れ）"_s, 4), u"鮭の塩焼き（1切れ）は 4 日分の記録で使われています。"_s);
}

} // namespace
