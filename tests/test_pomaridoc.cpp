/*
 * Exercises a meal-log document through its life: new, open, save, day edits, and the messages a
 * failed open or save shows. The file tests put record bytes in a temporary folder, pass the path
 * to the document and then compare log, title, path name and modified flag, because a failure has
 * to leave these four consistent. A file that cannot be opened changes nothing, while one that
 * fails during reading leaves an empty untitled document. The change tests attach signal counters
 * after the setup, so that just the operation under test is counted.
 */
#include "pomaridoc.h"
#include "recordfile.h"

#include "docfixture.h"
#include "test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// 35 years of meals: over 2 MiB of records, many times the reader's
// buffer.
MealLog largeLog()
{
    const QString names[] = {QStringLiteral("ごはん"),   QStringLiteral("みそ汁"),
                             QStringLiteral("焼き魚"),   QStringLiteral("納豆"),
                             QStringLiteral("サラダ"),   QStringLiteral("トースト"),
                             QStringLiteral("カレーライス")};
    MealLog log;
    QDate day(1990, 1, 1);
    // The index and the date advance together, so each pass writes a new key: i = 0 gives 19900101
    // and i = 31 gives 19900201. The number i also goes into the list as text, which makes a lost
    // or swapped day show up when two logs are compared.
    for (int i = 0; i < 13000; ++i, day = day.addDays(1)) {
        const QString key = day.toString(QStringLiteral("yyyyMMdd"));
        for (const Meal meal : kMeals)
            log.table(meal).ReplaceMealList(
                key, {names[i % 7], names[(i + int(meal)) % 7], QString::number(i)});
    }
    return log;
}

class PomariDocFile : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the folder
    // being there.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the full path of the written file. WriteOnly truncates, so a loop may reuse one name
    // for several cases. The file is closed when the local QFile goes out of scope, which puts the
    // bytes on disk before the caller opens the path. The checks are EXPECT because ASSERT needs a
    // function that returns void.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    static QByteArray readFile(const QString &filePath)
    {
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << filePath.toStdString();
        return file.readAll();
    }

    // A document that holds the sample log from sample.pmr, with an unsaved
    // change on top.
    void openModifiedSample(CPomariDoc &doc)
    {
        // ASSERT leaves this helper but not the test that called it, so after a failed open the
        // caller still runs on.
        ASSERT_TRUE(doc.OnOpenDocument(writeFile(QStringLiteral("sample.pmr"),
                                                 recordBytes(sampleLog())))
                        .ok());
        const QString key = QStringLiteral("20240301");
        DayEntries day = doc.log().day(key);
        // The day may have no lunch entry, in which case value_or supplies an empty list to append
        // to. The edit works on a copy of the day; replaceDay() is what puts it into the log and
        // sets the modified flag.
        day[Meal::Lunch] = day[Meal::Lunch].value_or(ItemList()) << QStringLiteral("うどん");
        doc.replaceDay(key, day);
    }

    // gtest builds a new fixture for each test, so each one gets its own folder, which is removed
    // with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// --- Opening -------------------------------------------------------------------------

TEST_F(PomariDocFile, NewDocumentIsEmptyUntitledAndUnmodified)
{
    CPomariDoc doc;
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("無題"));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_FALSE(doc.IsModified());

    // Starts again from a document with a name, a log and an unsaved change, so that the four
    // checks after OnNewDocument() prove a reset and not just the state after construction.
    openModifiedSample(doc);
    doc.OnNewDocument();
    EXPECT_TRUE(isEmptyLog(doc.log()));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("無題"));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PomariDocFile, OpenReadsTheFileAndTakesItsName)
{
    const QString file = writeFile(QStringLiteral("記録 2024.pmr"), recordBytes(sampleLog()));
    CPomariDoc doc;
    // Puts something into the old log that opening has to throw away, so the comparison with
    // sampleLog() would catch a merge. ensureDay() does not set the modified flag, hence the
    // explicit call after it.
    doc.ensureDay(QStringLiteral("19990101"));
    doc.SetModifiedFlag();

    ASSERT_EQ(doc.OnOpenDocument(file).error, RecordError::None);
    EXPECT_EQ(doc.log(), sampleLog());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("記録 2024.pmr"));
    EXPECT_EQ(doc.GetPathName(), file);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PomariDocFile, LargeFileOpensAsWritten)
{
    const MealLog log = largeLog();
    const QString file = writeFile(QStringLiteral("large.pmr"), recordBytes(log));
    CPomariDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(file).error, RecordError::None);
    EXPECT_EQ(doc.log(), log);
}

TEST_F(PomariDocFile, ZeroLengthFileIsAnEmptyLog)
{
    CPomariDoc doc;
    openModifiedSample(doc);
    // A file without a single byte lacks even the table counts, yet it opens without error and
    // gives its name to the document. One stray byte is enough to turn this into EndOfFile, as the
    // truncation cases further down show.
    const QString file = writeFile(QStringLiteral("empty.pmr"), {});

    ASSERT_EQ(doc.OnOpenDocument(file).error, RecordError::None);
    EXPECT_TRUE(isEmptyLog(doc.log()));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("empty.pmr"));
    EXPECT_EQ(doc.GetPathName(), file);
    EXPECT_FALSE(doc.IsModified());
}

// A file that cannot be opened leaves the document exactly as it was.
TEST_F(PomariDocFile, UnopenableFileLeavesTheDocumentAlone)
{
    // The two cases differ in what is missing: an absent file in an existing folder is
    // FileNotFound, while an absent folder on the way to it is BadPath. The message carries the
    // path exactly as it was passed in.
    const struct
    {
        const char *name;
        QString path;
        RecordError error;
        QString message;
    } cases[] = {
        {"missing file", path(QStringLiteral("missing.pmr")), RecordError::FileNotFound,
         path(QStringLiteral("missing.pmr")) + QStringLiteral(" が見つかりませんでした。")},
        {"missing folder", path(QStringLiteral("nowhere/missing.pmr")), RecordError::BadPath,
         path(QStringLiteral("nowhere/missing.pmr"))
             + QStringLiteral(" に正しくないパスが含まれています。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CPomariDoc doc;
        openModifiedSample(doc);
        // A copy, taken after the edit, so it includes the added lunch item. If the failed open
        // reloaded sample.pmr or cleared the log, the comparison would fail.
        const MealLog before = doc.log();
        const QString title = doc.GetTitle();
        const QString pathName = doc.GetPathName();

        const RecordStatus status = doc.OnOpenDocument(c.path);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(status.path, c.path);
        EXPECT_EQ(openFailureMessage(status), c.message);
        EXPECT_EQ(doc.log(), before);
        EXPECT_EQ(doc.GetTitle(), title);
        EXPECT_EQ(doc.GetPathName(), pathName);
        // The added lunch item is still unsaved, so the flag has to survive the failed open;
        // otherwise the change could be dropped without a prompt to save.
        EXPECT_TRUE(doc.IsModified());
    }
}

// A file that opens but cannot be read whole leaves an empty, untitled
// document with nothing to save.
TEST_F(PomariDocFile, UnreadableFileLeavesAnEmptyUntitledDocument)
{
    const QByteArray whole = recordBytes(sampleLog());
    const MealLog largeWritten = largeLog();
    const QByteArray large = recordBytes(largeWritten);
    // Guards the large cases: were the log to shrink, the damage in them might fall within the
    // first buffer and no longer test a failure after much has been read.
    ASSERT_GT(large.size(), 2 * 1024 * 1024);
    MealLog breakfastOnly;
    breakfastOnly.m_breakfast = largeWritten.m_breakfast;
    // Lunch's entry count follows the breakfast table; its first key's
    // length is made one the format refuses.
    const qsizetype lunchFirstKey = recordBytes(breakfastOnly).size() - 8 + 4;
    // Ten bytes replace ten, so everything after them keeps its place. The last four are
    // 0x80000000 with the low byte first, the same 2^31 length that the small hand-built case
    // uses.
    const QByteArray largeWithBadLunchKey =
        QByteArray(large).replace(lunchFirstKey, 10, QByteArray::fromHex("FFFEFFFFFFFF00000080"));
    // Running out of bytes is EndOfFile and a length the format refuses is BadFormat, and the two
    // have different messages. The large cases fail only after whole tables have been read, so
    // they also show that no part of those tables stays in the document.
    const struct
    {
        const char *name;
        QByteArray bytes;
        RecordError error;
        QString message;
    } cases[] = {
        {"cut after one byte", whole.first(1), RecordError::EndOfFile,
         QStringLiteral("予期しないファイル形式です。")},
        {"cut inside the last item", whole.first(whole.size() - 1), RecordError::EndOfFile,
         QStringLiteral("予期しないファイル形式です。")},
        {"text of 2^31 units",
         RecordBytes().i32(1).hex("FF FE FF FF FF FF").u32(0x80000000u).i32(0).i32(0).i32(0),
         RecordError::BadFormat, QStringLiteral("ドキュメントを開くことに失敗しました。")},
        {"large log cut inside the dinner table", large.first(large.size() - 5),
         RecordError::EndOfFile, QStringLiteral("予期しないファイル形式です。")},
        {"large log with a text of 2^31 units in the lunch table", largeWithBadLunchKey,
         RecordError::BadFormat, QStringLiteral("ドキュメントを開くことに失敗しました。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CPomariDoc doc;
        // The document starts with a name, a log and an unsaved change, all of which the failed
        // read must clear, in contrast to a file that cannot be opened at all.
        openModifiedSample(doc);
        const QString file = writeFile(QStringLiteral("bad.pmr"), c.bytes);

        const RecordStatus status = doc.OnOpenDocument(file);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(openFailureMessage(status), c.message);
        EXPECT_TRUE(isEmptyLog(doc.log()));
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("無題"));
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_FALSE(doc.IsModified());
    }
}

// --- Saving ---------------------------------------------------------------------------

TEST_F(PomariDocFile, SaveWritesTheRecordBytesAndTakesTheName)
{
    CPomariDoc doc;
    fillDocument(doc, sampleLog());
    // Sets the flag by hand so that finding it cleared after the save means something.
    doc.SetModifiedFlag();
    const QString file = path(QStringLiteral("saved.pmr"));

    ASSERT_EQ(doc.OnSaveDocument(file).error, RecordError::None);
    EXPECT_EQ(readFile(file), recordBytes(sampleLog()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), file);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("saved.pmr"));
    EXPECT_EQ(doc.log(), sampleLog());
}

TEST_F(PomariDocFile, OneEntryFileOpensAndSavesToTheSameBytes)
{
    // The bytes are spelled out here instead of coming from recordBytes(), so the test pins the
    // layout without relying on that helper. The last eight bytes are the counts of the empty
    // lunch and dinner tables.
    const QByteArray bytes = QByteArray::fromHex(
        "01 00 00 00 FF FE FF 08 32 00 30 00 32 00 34 00 30 00 31 00 30 00 35 00 01 00 00 00 "
        "FF FE FF 02 D1 30 F3 30 00 00 00 00 00 00 00 00");
    CPomariDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(writeFile(QStringLiteral("bread.pmr"), bytes)).ok());
    EXPECT_EQ(doc.log(),
              makeLog({{QStringLiteral("20240105"), {QStringLiteral("パン")}}}, {}, {}));

    // Saving under a second name makes sure the compared bytes were written by the document and
    // are not the input file left as it was.
    const QString copy = path(QStringLiteral("copy.pmr"));
    ASSERT_TRUE(doc.OnSaveDocument(copy).ok());
    EXPECT_EQ(readFile(copy), bytes);
}

TEST_F(PomariDocFile, SaveIntoMissingFolderFailsAndCreatesNothing)
{
    CPomariDoc doc;
    openModifiedSample(doc);
    const QString folder = path(QStringLiteral("nowhere"));
    const QString file = folder + QStringLiteral("/log.pmr");

    const RecordStatus status = doc.OnSaveDocument(file);
    EXPECT_EQ(status.error, RecordError::BadPath);
    EXPECT_EQ(status.path, file);
    EXPECT_FALSE(saveFailureMessage(status).isEmpty());
    // A failed save must not look like a successful one: the change stays marked as unsaved and
    // the document keeps the name it was opened under, not the one it could not write.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("sample.pmr"));
    EXPECT_EQ(doc.GetPathName(), path(QStringLiteral("sample.pmr")));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Hidden entries are listed too, so a temporary file left behind by the failed save would also
    // be noticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("sample.pmr")});
}

TEST_F(PomariDocFile, SaveOverAFileKeepsItsPermissions)
{
    // None of these modes is 0644, which a new file gets under the common umask 022. A save that
    // put a fresh file in place of the old one without copying its mode would therefore fail here.
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0664), mode_t(0604)}) {
        // The mode is printed in decimal, so 0640 appears as 416 in a failure report.
        SCOPED_TRACE(mode);
        const QString file = writeFile(QStringLiteral("kept.pmr"), QByteArray(12, '\0'));
        // chmod() sets the mode exactly, whatever the umask is, and whatever mode the previous
        // pass left on the reused file.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);

        CPomariDoc doc;
        fillDocument(doc, sampleLog());
        ASSERT_TRUE(doc.OnSaveDocument(file).ok());

        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // st_mode also holds the file type, and the mask leaves the permission bits: 0100640
        // becomes 0640.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(readFile(file), recordBytes(sampleLog()));
    }
}

// --- Change operations -----------------------------------------------------------------

// What a document told the views while a change ran.
struct Signals
{
    // The lambdas capture this and have no context object, so the connections last as long as the
    // document. A Signals object must therefore not be copied or moved, and the document must not
    // signal once it is gone.
    explicit Signals(CPomariDoc &doc)
    {
        QObject::connect(&doc, &CPomariDoc::contentsChanged, [this] { ++contents; });
        // The new value is ignored, so a change in either direction counts.
        QObject::connect(&doc, &CPomariDoc::modifiedChanged, [this](bool) { ++modified; });
        QObject::connect(&doc, &CPomariDoc::logReplaced, [this] { ++replaced; });
    }
    int contents = 0;
    int modified = 0;
    int replaced = 0;
};

// std::nullopt means the meal has no entry for the day, while an empty ItemList is an entry
// without items. The tests below depend on the two staying distinct.
DayEntries dayOf(std::optional<ItemList> breakfast, std::optional<ItemList> lunch,
                 std::optional<ItemList> dinner)
{
    DayEntries day;
    day[Meal::Breakfast] = std::move(breakfast);
    day[Meal::Lunch] = std::move(lunch);
    day[Meal::Dinner] = std::move(dinner);
    return day;
}

TEST(DocumentChanges, ReplaceDayGivesTheDayExactlyAndSignalsOnce)
{
    const QString key = QStringLiteral("20240105");
    const ItemList rice{QStringLiteral("ごはん")};
    const struct
    {
        const char *name;
        DayEntries day;
    } cases[] = {
        {"three lists", dayOf(rice, ItemList{QStringLiteral("そば")}, ItemList{})},
        {"no entries at all", dayOf(std::nullopt, std::nullopt, std::nullopt)},
        {"one meal, others removed", dayOf(std::nullopt, rice, std::nullopt)},
        {"empty lists stay entries", dayOf(ItemList{}, ItemList{}, ItemList{})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CPomariDoc doc;
        fillDocument(doc, sampleLog());
        // Clearing the flag before the counters are attached keeps this call out of the counts and
        // makes the coming change a real switch from unmodified to modified.
        doc.SetModifiedFlag(false);
        Signals seen(doc);

        doc.replaceDay(key, c.day);

        EXPECT_EQ(doc.log().day(key), c.day);
        // The neighbouring day must come through untouched.
        EXPECT_EQ(doc.log().day(QStringLiteral("20240106")), sampleLog().day(QStringLiteral("20240106")));
        EXPECT_TRUE(doc.IsModified());
        // Up to three meals change in one call, but the views hear of it once.
        EXPECT_EQ(seen.contents, 1);
        EXPECT_EQ(seen.modified, 1);
        EXPECT_EQ(seen.replaced, 0);

        // Already modified: the flag does not signal again, the views do.
        doc.replaceDay(key, sampleLog().day(key));
        EXPECT_EQ(doc.log(), sampleLog());
        EXPECT_EQ(seen.contents, 2);
        EXPECT_EQ(seen.modified, 1);
    }
}

TEST(DocumentChanges, ReplaceDaysGivesEveryDayAndSignalsOnce)
{
    const ItemList rice{QStringLiteral("ごはん")};
    const DayEntries first = dayOf(rice, std::nullopt, ItemList{});
    const DayEntries second = dayOf(std::nullopt, std::nullopt, std::nullopt);
    CPomariDoc doc;
    fillDocument(doc, sampleLog());
    doc.SetModifiedFlag(false);
    Signals seen(doc);

    // Both days go in as one change: the first loses its lunch and gets an empty dinner, the
    // second loses its entries altogether.
    doc.replaceDays({{QStringLiteral("20240105"), first}, {QStringLiteral("20240106"), second}});

    EXPECT_EQ(doc.log().day(QStringLiteral("20240105")), first);
    EXPECT_EQ(doc.log().day(QStringLiteral("20240106")), second);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(seen.contents, 1);
    EXPECT_EQ(seen.modified, 1);
    EXPECT_EQ(seen.replaced, 0);
}

TEST(DocumentChanges, GetOrCreateAddsEmptyEntriesSilently)
{
    CPomariDoc doc;
    fillDocument(doc, sampleLog());
    doc.SetModifiedFlag(false);
    Signals seen(doc);

    // 20240106 has breakfast and dinner, no lunch.
    const QString key = QStringLiteral("20240106");
    const DayLists lists = doc.ensureDay(key);

    EXPECT_EQ(lists[Meal::Breakfast], ItemList{QStringLiteral("ごはん（茶碗1杯）")});
    EXPECT_EQ(lists[Meal::Lunch], ItemList());
    EXPECT_EQ(lists[Meal::Dinner],
              (ItemList{QStringLiteral("カレーライス"), QStringLiteral("わかめの味噌汁")}));
    // The lunch list was not just made up for the return value: the log now holds an empty entry
    // for it. The document still counts as unmodified, so looking at a day does not lead to a
    // prompt to save.
    EXPECT_EQ(doc.log().day(key), entriesOf(lists));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(seen.contents, 0);
    EXPECT_EQ(seen.modified, 0);
    EXPECT_EQ(seen.replaced, 0);
}

TEST(DocumentChanges, WholeLogReplacementsAreAnnounced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("log.pmr"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeRecords(out, sampleLog()).ok());
    // Closing flushes QFile's buffer; before that, the document could find an incomplete file
    // under this name.
    out.close();

    CPomariDoc doc;
    // The counter is not reset between the steps, so the expected values run 1, 2, 3 and then stay
    // at 3 for the failed open.
    Signals seen(doc);
    ASSERT_TRUE(doc.OnOpenDocument(file).ok());
    EXPECT_EQ(seen.replaced, 1);
    ASSERT_TRUE(doc.RestoreDocument(file, {}).ok());
    EXPECT_EQ(seen.replaced, 2);
    doc.OnNewDocument();
    EXPECT_EQ(seen.replaced, 3);
    // A file that cannot be opened leaves the log, and the history, alone.
    EXPECT_FALSE(doc.OnOpenDocument(dir.filePath(QStringLiteral("missing.pmr"))).ok());
    EXPECT_EQ(seen.replaced, 3);
}

// --- Messages ---------------------------------------------------------------------------

TEST(RecordMessages, NameTheCause)
{
    const QString file = QStringLiteral("/tmp/記録.pmr");
    // Causes inside the file's content have fixed texts without the path, and on saving both fall
    // back to the same general message. Causes from the file system start with the path and read
    // the same for opening and saving. None gives an empty string.
    const struct
    {
        RecordError error;
        QString open;
        QString save;
    } cases[] = {
        {RecordError::None, QString(), QString()},
        {RecordError::EndOfFile, QStringLiteral("予期しないファイル形式です。"),
         QStringLiteral("ドキュメントの保存に失敗しました。")},
        {RecordError::BadFormat, QStringLiteral("ドキュメントを開くことに失敗しました。"),
         QStringLiteral("ドキュメントの保存に失敗しました。")},
        {RecordError::FileNotFound, file + QStringLiteral(" が見つかりませんでした。"),
         file + QStringLiteral(" が見つかりませんでした。")},
        {RecordError::BadPath, file + QStringLiteral(" に正しくないパスが含まれています。"),
         file + QStringLiteral(" に正しくないパスが含まれています。")},
        {RecordError::AccessDenied, file + QStringLiteral(" へのアクセスは拒否されました。"),
         file + QStringLiteral(" へのアクセスは拒否されました。")},
        {RecordError::DiskFull,
         file + QStringLiteral(" へのアクセス中にディスクがいっぱいになりました。"),
         file + QStringLiteral(" へのアクセス中にディスクがいっぱいになりました。")},
        {RecordError::SharingViolation,
         file + QStringLiteral(" へのアクセス中に共有違反が発生しました。"),
         file + QStringLiteral(" へのアクセス中に共有違反が発生しました。")},
        {RecordError::HardwareIO,
         file + QStringLiteral(" へのアクセス中にハードウェア I/O エラーが発生しました。"),
         file + QStringLiteral(" へのアクセス中にハードウェア I/O エラーが発生しました。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.error));
        const RecordStatus status{c.error, file};
        EXPECT_EQ(openFailureMessage(status), c.open);
        EXPECT_EQ(saveFailureMessage(status), c.save);
    }
}

TEST(RecordMessages, EveryFileErrorNamesThePath)
{
    const QString file = QStringLiteral("/tmp/記録.pmr");
    // FileGeneric has no row in the table above. Here just the leading path and the space after it
    // are checked, so the wording may change freely.
    for (const RecordError error :
         {RecordError::SharingViolation, RecordError::HardwareIO, RecordError::FileGeneric}) {
        SCOPED_TRACE(int(error));
        EXPECT_TRUE(openFailureMessage({error, file}).startsWith(file + u' '));
        EXPECT_TRUE(saveFailureMessage({error, file}).startsWith(file + u' '));
    }
}

TEST(RecordMessages, FullDeviceIsDiskFull)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.exists())
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail with "no space left". Without a buffer the failure reaches
    // writeRecords() directly, and the cause can then be read from the device.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_FALSE(writeRecords(full, sampleLog()).ok());
    EXPECT_EQ(classifyIoFailure(full), FileError::DiskFull);
}

TEST(RecordMessages, FullDeviceThroughTheFileBuffer)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.exists())
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    // The eight bytes fit into QFile's buffer, so this call does not show the failure yet. It
    // surfaces at flush(), and the cause must still be recognised there.
    full.write("20240105");
    EXPECT_FALSE(full.flush());
    EXPECT_EQ(classifyIoFailure(full), FileError::DiskFull);
}

} // namespace
