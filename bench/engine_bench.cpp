// Engine benchmark for Pomari.
//
// Builds, in a temporary folder, a 100-year meal log (36,525 days from
// 2000-01-01, three meals a day, three items per meal from the shipped
// catalog, so that names are as long as a real log's) and a large four-file
// food catalog, then measures each engine
// operation against a raw-I/O baseline taken in the same run:
//
//   1. open   CPomariDoc::OnOpenDocument   vs  reading the file's bytes raw
//   2. save   CPomariDoc::OnSaveDocument   vs  raw write + fsync + rename +
//             fsync of the folder (the durability the save promises),
//             with backups on (a folder on the same disk, so a second name
//             of the replaced file, and the retention rule on ten backups),
//             the save without backups timed alongside as the figure before
//   3. memory heap held by the loaded log  vs  the file's size
//   4. ComposeDaySummary for a day in the middle of the century  vs  copying
//             the day's three lists out of the tables
//   5. FoodCatalog::LoadFoodCatalog on 4 files of 2,500 lines with nutrients
//
// Google Benchmark runs the registered pairs first; then every pair is timed
// again by hand, interleaved (the order of the sides rotates every round)
// so that load from other processes hits both sides alike, and a summary
// table gives medians and ratios. Every time is the whole process's CPU
// beside the wall clock, and the load average is printed before and after.
// Usage:
//
//   engine_bench [--quick] [--reps N] [--no-gbench] [--keep DIR]
//                [--only LIST] [--benchmark_... flags of Google Benchmark]
//
// --quick       3 repetitions without warm-ups, short Google Benchmark runs,
//               no check that the saved log reads back equal
// --reps N      repetitions of each manual timing (default 21, quick 3)
// --no-gbench   skip the Google Benchmark part, print the summary only
// --keep DIR    write the generated files to DIR and keep them
// --only LIST   summary sections to run, comma-separated, among
//               open,save,memory,day,catalog (all by default)
//
// The heap figure comes from a child process (this program started again
// with --memory-probe FILE) so that it sees a heap untouched by the rest.

#include "benchstats.h"
#include "calendarcursor.h"
#include "centurylog.h"
#include "daysummary.h"
#include "foodcatalog.h"
#include "pomaridoc.h"
#include "recordfile.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::formatSeconds;
using benchstats::secondsSince;

using namespace centurylog;
using benchstats::median;

constexpr int kBulkLinesPerFile = 2500;

[[noreturn]] void die(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "engine_bench: %s %s\n", what, qPrintable(detail));
    std::exit(3);
}

// Wall time is what the figures report; the process's CPU time of the last
// timed step is kept beside it, as a check when other processes load the
// machine (for I/O-bound steps it leaves out the waiting, so it is lower).
// The whole process's, so that work a step hands to other threads counts.
double g_lastCpuSeconds = 0;

class Stopwatch
{
public:
    // Wall seconds since construction; the CPU seconds go to g_lastCpuSeconds.
    double stop()
    {
        const benchstats::Sample sample = m_watch.stop();
        g_lastCpuSeconds = sample.cpu;
        return sample.wall;
    }

private:
    benchstats::Stopwatch m_watch;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        die("cannot write", path);
}

void writeCatalogFiles(const QString &dir, const CatalogFoods &foods)
{
    QDir().mkpath(dir);
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c) {
        QByteArray text;
        for (const centurylog::Food &food : foods[size_t(c)])
            text += (food.name + u':' + food.kcal + centurylog::nutrientFields(food) + u'\n').toUtf8();
        writeFile(dir + u'/' + FoodCatalog::fileNames()[size_t(c)], text);
    }
}

// The bulk catalog's names are made from 15 base foods per category.
struct BaseFood
{
    const char16_t *name;
    int kcal;
};

struct CategoryBase
{
    std::array<BaseFood, 15> foods;
    const char16_t *variantSuffix;
    double variantFactor;
};

const std::array<CategoryBase, FoodCatalog::kCategoryCount> &categoryBases()
{
    static const std::array<CategoryBase, FoodCatalog::kCategoryCount> bases = {{
        // 主食
        {{{{u"ごはん（茶碗1杯）", 252}, {u"玄米ごはん", 248}, {u"おかゆ", 142},
           {u"おにぎり（鮭）", 190}, {u"おにぎり（梅）", 170}, {u"食パン（6枚切り）", 158},
           {u"バターロール", 95}, {u"クロワッサン", 179}, {u"かけうどん", 300},
           {u"きつねうどん", 390}, {u"ざるそば", 300}, {u"醤油ラーメン", 450},
           {u"焼きそば", 550}, {u"カレーライス", 750}, {u"親子丼", 700}}},
         u"（大盛り）", 1.5},
        // 主菜
        {{{{u"鮭の塩焼き", 130}, {u"さばの味噌煮", 250}, {u"さんまの塩焼き", 300},
           {u"ぶりの照り焼き", 280}, {u"鶏の唐揚げ", 300}, {u"豚の生姜焼き", 330},
           {u"ハンバーグ", 450}, {u"とんかつ", 480}, {u"肉じゃが", 250},
           {u"麻婆豆腐", 300}, {u"焼き餃子（6個）", 350}, {u"天ぷら盛り合わせ", 450},
           {u"すき焼き", 600}, {u"筑前煮", 200}, {u"だし巻き卵", 120}}},
         u"（ハーフ）", 0.5},
        // 副菜
        {{{{u"ほうれん草のおひたし", 20}, {u"小松菜のおひたし", 15},
           {u"いんげんのごま和え", 55}, {u"きんぴらごぼう", 90}, {u"ひじきの煮物", 80},
           {u"切り干し大根の煮物", 70}, {u"ポテトサラダ", 160}, {u"冷奴", 80},
           {u"納豆（1パック）", 100}, {u"きゅうりの浅漬け", 15}, {u"白菜の漬物", 10},
           {u"かぼちゃの煮物", 120}, {u"卯の花", 90}, {u"茶碗蒸し", 80},
           {u"野菜サラダ", 30}}},
         u"（小鉢）", 0.6},
        // 汁物
        {{{{u"わかめの味噌汁", 30}, {u"豆腐の味噌汁", 50}, {u"なめこの味噌汁", 30},
           {u"しじみの味噌汁", 35}, {u"豚汁", 110}, {u"けんちん汁", 80},
           {u"かきたま汁", 60}, {u"お吸い物", 10}, {u"コーンスープ", 90},
           {u"ミネストローネ", 100}, {u"クラムチャウダー", 150}, {u"中華スープ", 30},
           {u"粕汁", 120}, {u"すまし汁", 15}, {u"卵スープ", 60}}},
         u"（具だくさん）", 1.4},
    }};
    return bases;
}

// 2,500 lines per file: prefix x base food x suffix names with their
// calories and all four nutrient fields, and about one line in forty of the
// kinds the reader skips.
// The files differ in form as real ones do: LF, CR LF, a UTF-8 mark.
struct BulkCatalogInfo
{
    int lines = 0;
    int skipped = 0;
    qint64 bytes = 0;
};

BulkCatalogInfo writeBulkCatalogFiles(const QString &dir)
{
    static const char16_t *const prefixes[] = {u"", u"特製", u"自家製", u"和風", u"減塩",
                                               u"国産", u"手作り", u"季節の", u"本格",
                                               u"昔ながらの", u"具だくさん", u"熟成"};
    static const char16_t *const suffixes[] = {
        u"", u"（小）", u"（大盛り）", u"（半人前）", u"（1人前）", u"（2人前）", u"（定食）",
        u"（単品）", u"（持ち帰り）", u"（冷凍）", u"（レトルト）", u"（お弁当）",
        u"（朝食用）", u"（減量）"};
    static const double factors[] = {1.0, 0.7, 1.5, 0.5, 1.0, 2.0, 1.6,
                                     1.0, 1.0, 0.9, 0.9, 1.3, 0.8, 0.6};
    static const char *const skippedLines[] = {"# 一覧（手入力）", "", "名称未定:約200",
                                               "ーーーーーーーー", "メモ:あとで確認"};
    QDir().mkpath(dir);
    BulkCatalogInfo info;
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c) {
        const CategoryBase &base = categoryBases()[size_t(c)];
        const char *eol = c == 1 ? "\r\n" : "\n";
        QByteArray text;
        if (c == 2)
            text += "\xEF\xBB\xBF";
        int combo = 0;
        for (int line = 0; line < kBulkLinesPerFile; ++line) {
            if (line % 40 == 17) {
                text += skippedLines[(line / 40) % std::size(skippedLines)];
                ++info.skipped;
            } else {
                const int f = combo % 15;
                const int p = (combo / 15) % int(std::size(prefixes));
                const int s = (combo / 15 / int(std::size(prefixes))) % int(std::size(suffixes));
                ++combo;
                const QString name = QString::fromUtf16(prefixes[p])
                                     + QString::fromUtf16(base.foods[size_t(f)].name)
                                     + QString::fromUtf16(suffixes[s]);
                const int kcal = int(std::lround(base.foods[size_t(f)].kcal * factors[s]));
                // Protein, fat and carbohydrate share the energy 15/25/60;
                // salt is a tenth of a gram per 40 kcal.
                const QString fields[] = {gramsText(kcal * 15 / 40), gramsText(kcal * 25 / 90),
                                          gramsText(kcal * 60 / 40), gramsText(kcal / 40)};
                text += (name + u':' + QString::number(kcal) + u':' + fields[0] + u':' + fields[1]
                         + u':' + fields[2] + u':' + fields[3])
                            .toUtf8();
            }
            text += eol;
            ++info.lines;
        }
        info.bytes += text.size();
        writeFile(dir + u'/' + FoodCatalog::fileNames()[size_t(c)], text);
    }
    return info;
}

// The same century with one name of seven characters per meal, out of 120:
// about 43 bytes per entry in the file, where the names weigh least.
void fillCenturyWithShortNames(MealLog &log)
{
    SplitMix64 rng(kSeed);
    QDate day = firstDay();
    for (int i = 0; i < kDays; ++i, day = day.addDays(1)) {
        const QString key = CalendarCursor(day).GetDateKey();
        for (const Meal meal : kMeals)
            log.table(meal).ReplaceMealList(
                key, {QStringLiteral("食品%1").arg(rng.below(120), 5, 10, QChar(u'0'))});
    }
}

// ---------------------------------------------------------------------------
// Heap accounting.

// Bytes the allocator holds for the program: small chunks in use plus
// blocks it mapped on their own (large vectors go there).
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

qint64 chunkBytes(const void *block)
{
    return block ? qint64(malloc_usable_size(const_cast<void *>(block)) + sizeof(size_t)) : 0;
}

const void *stringBlock(const QString &text)
{
    return const_cast<QString::DataPointer &>(text.data_ptr()).d_ptr();
}

struct TableAccount
{
    qint64 entries = 0;
    qint64 items = 0;
    qint64 nameBlocks = 0, nameBytes = 0;
};

TableAccount accountLog(const MealLog &log)
{
    TableAccount account;
    std::unordered_set<const void *> names;
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        account.entries += table.GetCount();
        for (const MealTable::EntryRef entry : table) {
            account.items += entry.items.size();
            for (const QString &name : entry.items) {
                if (const void *block = stringBlock(name); block && names.insert(block).second) {
                    ++account.nameBlocks;
                    account.nameBytes += chunkBytes(block);
                }
            }
        }
    }
    return account;
}

// Child process: load the log into a fresh document and report the heap.
// It also times the two ways of reading the file in a process that has not
// read it before, as a program does when it starts: the bytes read in
// blocks of the size the record reader uses into one reused buffer (what
// cat does; the file is in the page cache), then the open.
constexpr size_t kChunk = 64 * 1024;

int runMemoryProbe(const QString &path)
{
    double coldReadAll = 0, coldReadAllCpu = 0;
    {
        std::vector<char> chunk(kChunk);
        const QByteArray name = QFile::encodeName(path);
        Stopwatch watch;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            die("memory probe: cannot read", path);
        qint64 done = 0;
        for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;)
            done += got;
        ::close(fd);
        coldReadAll = watch.stop();
        coldReadAllCpu = g_lastCpuSeconds;
        if (done == 0)
            die("memory probe: empty file", path);
    }
    const qint64 before = heapInUse();
    auto doc = std::make_unique<CPomariDoc>();
    Stopwatch watch;
    const RecordStatus status = doc->OnOpenDocument(path);
    const double coldOpen = watch.stop();
    const double coldOpenCpu = g_lastCpuSeconds;
    if (!status.ok())
        die("memory probe: cannot open", path);
    const qint64 loaded = heapInUse();
    const TableAccount account = accountLog(doc->log());
    doc.reset();
    const qint64 destroyed = heapInUse();
    std::printf("before %lld\nloaded %lld\ndestroyed %lld\n", before, loaded,
                destroyed);
    std::printf("cold_readall_ns %lld\ncold_readall_cpu_ns %lld\n", qint64(coldReadAll * 1e9),
                qint64(coldReadAllCpu * 1e9));
    std::printf("cold_open_ns %lld\ncold_open_cpu_ns %lld\n", qint64(coldOpen * 1e9),
                qint64(coldOpenCpu * 1e9));
    std::printf("entries %lld\nitems %lld\n", account.entries, account.items);
    std::printf("name_blocks %lld\nname_bytes %lld\n", account.nameBlocks,
                account.nameBytes);
    return 0;
}

// ---------------------------------------------------------------------------
// Shared state for both halves of the run.

struct Fixture
{
    QString root;
    QString logPath;          // the 100-year log, as the engine saved it
    QString shortLogPath;     // 100 years, one short name per meal
    qint64 shortLogSize = 0;
    QString saveDir;          // where the save measures write
    QString savePath;         // engine save target
    QString rawSavePath;      // raw save target (its temporary beside it)
    QString backupRoot;       // where the saves with backups keep them
    QString catalogDir;       // the shipped catalog's foods
    QString bulkCatalogDir;   // 4 x 2,500 lines
    QByteArray logBytes;      // the log file's bytes
    qint64 logSize = 0;
    BulkCatalogInfo bulkInfo;
    std::unique_ptr<CPomariDoc> doc;   // the log as read back (quick: as generated)
    FoodCatalog catalog;               // the shipped catalog's foods
    CalendarCursor middleDay{QDate(2000, 1, 1)};
    std::vector<char> readBuffer;      // preallocated, touched once
    double generateSeconds = 0;
};

Fixture *g_fixture = nullptr;

// ---- the measured operations, each returning seconds -----------------------

double timeEngineOpen(const QString &path)
{
    auto doc = std::make_unique<CPomariDoc>();
    Stopwatch start;
    const RecordStatus status = doc->OnOpenDocument(path);
    const double seconds = start.stop();
    if (!status.ok() || doc->log().m_dinner.GetCount() != kDays)
        die("engine open failed", path);
    return seconds;   // the document is destroyed outside the timing
}

// Baseline A: QFile::readAll into a fresh QByteArray (open, size, allocate,
// read, close) -- what "read the whole file into memory" costs.
double timeReadAll(const QString &path, qint64 expected)
{
    QByteArray bytes;
    Stopwatch start;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            die("cannot open", path);
        bytes = file.readAll();
    }
    const double seconds = start.stop();
    if (bytes.size() != expected)
        die("short read", path);
    return seconds;   // freeing the buffer is outside the timing
}

// Baseline B: open/read/close into a buffer allocated and touched beforehand.
double timeReadPrealloc(const QString &path, std::vector<char> &buffer, qint64 expected)
{
    const QByteArray name = QFile::encodeName(path);
    Stopwatch start;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die("cannot open", path);
    qint64 done = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - size_t(done));
        if (got <= 0)
            break;
        done += got;
    }
    ::close(fd);
    const double seconds = start.stop();
    if (done != expected)
        die("short read", path);
    return seconds;
}

// Baseline for the steps in memory: a copy of the log's bytes, which any
// pass over them at least does.
double timeCopyBytes(const QByteArray &bytes)
{
    Stopwatch start;
    QByteArray copy(bytes.constData(), bytes.size());
    const double seconds = start.stop();
    benchmark::DoNotOptimize(copy.constData());
    return seconds;
}

// Sub-step: parse only, from the bytes already in memory.
double timeParseFromMemory(const QByteArray &bytes)
{
    auto log = std::make_unique<MealLog>();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Stopwatch start;
    const RecordStatus status = readRecords(buffer, *log);
    const double seconds = start.stop();
    if (!status.ok() || log->m_dinner.GetCount() != kDays)
        die("parse from memory failed");
    return seconds;
}

double timeEngineSave(CPomariDoc &doc, const QString &path, const QString &backupRoot = {})
{
    doc.setBackupRoot(backupRoot);
    Stopwatch start;
    const RecordStatus status = doc.OnSaveDocument(path);
    const double seconds = start.stop();
    if (!status.ok())
        die("engine save failed", path);
    return seconds;
}

// Baseline: the same bytes, the same durability as the engine's save --
// a new file in the target's folder, written, fsync'ed, closed, renamed
// over the target, and the folder fsync'ed so that the rename survives.
double timeRawSave(const QByteArray &bytes, const QString &path, bool sync, bool rename)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".new";
    Stopwatch start;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        die("cannot create", path);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put <= 0)
            die("cannot write", path);
        done += put;
    }
    if (sync && ::fsync(fd) != 0)
        die("fsync failed", path);
    if (::close(fd) != 0)
        die("close failed", path);
    if (rename && ::rename(temp.constData(), target.constData()) != 0)
        die("rename failed", path);
    if (sync) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0)
            die("folder fsync failed", path);
        ::close(dir);
    }
    const double seconds = start.stop();
    if (!rename)
        ::unlink(temp.constData());
    return seconds;
}

// Sub-step: serialise only, into memory.
double timeSerialiseToMemory(const MealLog &log, qint64 expected)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    Stopwatch start;
    const RecordStatus status = writeRecords(buffer, log);
    const double seconds = start.stop();
    if (!status.ok() || out.size() != expected)
        die("serialise to memory failed");
    return seconds;
}

constexpr int kComposeCallsPerSample = 20000;

// Seconds per ComposeDaySummary call, over a batch of calls.
double timeComposePerCall(Fixture &f, int calls)
{
    Stopwatch start;
    for (int i = 0; i < calls; ++i) {
        DaySummary summary = ComposeDaySummary(f.middleDay, f.doc->log(), f.catalog);
        benchmark::DoNotOptimize(summary);
    }
    const double seconds = start.stop() / calls;
    g_lastCpuSeconds /= calls;
    return seconds;
}

// Baseline for the day: its three lists copied out of the tables, the
// least any view of a day does, per call over a batch.
double timeDayListsPerCall(Fixture &f, int calls)
{
    const QString key = f.middleDay.GetDateKey();
    Stopwatch start;
    for (int i = 0; i < calls; ++i) {
        for (const Meal meal : kMeals) {
            const std::optional<MealTable::Items> items = f.doc->log().table(meal).FindMealList(key);
            ItemList list = items ? items->toList() : ItemList();
            benchmark::DoNotOptimize(list);
        }
    }
    const double seconds = start.stop() / calls;
    g_lastCpuSeconds /= calls;
    return seconds;
}

double timeCatalogLoad(const QString &dir, qsizetype expectedNames)
{
    auto catalog = std::make_unique<FoodCatalog>();
    Stopwatch start;
    const std::optional<CatalogError> error = catalog->LoadFoodCatalog(dir);
    const double seconds = start.stop();
    if (error)
        die("catalog load failed", error->path);
    qsizetype names = 0;
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c)
        names += catalog->GetCategoryItems(c).size();
    if (names != expectedNames)
        die("catalog has an unexpected number of names");
    return seconds;
}

// Baseline for the catalog (for reference only; its target is absolute):
// reading the four files' bytes.
double timeCatalogRead(const QString &dir)
{
    std::array<QByteArray, FoodCatalog::kCategoryCount> contents;
    Stopwatch start;
    for (int c = 0; c < FoodCatalog::kCategoryCount; ++c) {
        QFile file(dir + u'/' + FoodCatalog::fileNames()[size_t(c)]);
        if (!file.open(QIODevice::ReadOnly))
            die("cannot open catalog file");
        contents[size_t(c)] = file.readAll();
    }
    return start.stop();
}

// ---------------------------------------------------------------------------
// Google Benchmark registrations (the pairs, side by side in its output).

void BM_Open_Engine(benchmark::State &state)
{
    for (auto _ : state) {
        auto doc = std::make_unique<CPomariDoc>();
        benchmark::DoNotOptimize(doc->OnOpenDocument(g_fixture->logPath));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_Open_BaselineReadAll(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes;
        {
            QFile file(g_fixture->logPath);
            file.open(QIODevice::ReadOnly);
            bytes = file.readAll();
        }
        benchmark::DoNotOptimize(bytes.constData());
        state.PauseTiming();
        bytes = QByteArray();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_Open_BaselineReadPrealloc(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            timeReadPrealloc(g_fixture->logPath, g_fixture->readBuffer, g_fixture->logSize));
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_Save_Engine(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_fixture->doc->OnSaveDocument(g_fixture->savePath));
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_Save_EngineWithBackups(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(timeEngineSave(*g_fixture->doc, g_fixture->savePath, g_fixture->backupRoot));
    g_fixture->doc->setBackupRoot({});
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_Save_BaselineWriteFsyncRename(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            timeRawSave(g_fixture->logBytes, g_fixture->rawSavePath, true, true));
    state.SetBytesProcessed(state.iterations() * g_fixture->logSize);
}

void BM_ComposeDaySummary(benchmark::State &state)
{
    for (auto _ : state) {
        DaySummary summary =
            ComposeDaySummary(g_fixture->middleDay, g_fixture->doc->log(), g_fixture->catalog);
        benchmark::DoNotOptimize(summary);
    }
}

void BM_LoadFoodCatalog_Engine(benchmark::State &state)
{
    for (auto _ : state) {
        auto catalog = std::make_unique<FoodCatalog>();
        benchmark::DoNotOptimize(catalog->LoadFoodCatalog(g_fixture->bulkCatalogDir));
        state.PauseTiming();
        catalog.reset();
        state.ResumeTiming();
    }
}

void BM_LoadFoodCatalog_BaselineReadAll(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(timeCatalogRead(g_fixture->bulkCatalogDir));
}

void registerBenchmarks()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("open/engine_OnOpenDocument", BM_Open_Engine)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("open/baseline_QFile_readAll", BM_Open_BaselineReadAll)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("open/baseline_read_prealloc", BM_Open_BaselineReadPrealloc)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("save/engine_OnSaveDocument", BM_Save_Engine)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("save/engine_OnSaveDocument_with_backups", BM_Save_EngineWithBackups)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("save/baseline_write_fsync_rename_fsync_folder",
                                 BM_Save_BaselineWriteFsyncRename)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("day/ComposeDaySummary", BM_ComposeDaySummary)
        ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("catalog/engine_LoadFoodCatalog", BM_LoadFoodCatalog_Engine)
        ->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("catalog/baseline_readAll_4_files",
                                 BM_LoadFoodCatalog_BaselineReadAll)
        ->Unit(kMillisecond)->UseRealTime();
}

// ---------------------------------------------------------------------------
// Setup.

void buildFixture(Fixture &f, const QString &root, bool verifyRoundTrip)
{
    const auto start = Clock::now();
    f.root = root;
    f.logPath = root + QStringLiteral("/century.pmr");
    f.shortLogPath = root + QStringLiteral("/century-short.pmr");
    f.saveDir = root + QStringLiteral("/save");
    f.savePath = f.saveDir + QStringLiteral("/engine.pmr");
    f.rawSavePath = f.saveDir + QStringLiteral("/raw.pmr");
    f.backupRoot = root + QStringLiteral("/backups");
    f.catalogDir = root + QStringLiteral("/catalog");
    f.bulkCatalogDir = root + QStringLiteral("/catalog10000");
    QDir().mkpath(f.saveDir);

    const CatalogFoods foods = makeCatalogFoods();
    writeCatalogFiles(f.catalogDir, foods);
    f.bulkInfo = writeBulkCatalogFiles(f.bulkCatalogDir);

    {
        auto generated = std::make_unique<MealLog>();
        fillCentury(*generated, foods);
        QFile out(f.logPath);
        if (!out.open(QIODevice::WriteOnly) || !writeRecords(out, *generated).ok())
            die("cannot save the generated log", f.logPath);
        out.close();
        // The measures work on the log as the engine read it.
        f.doc = std::make_unique<CPomariDoc>();
        if (!f.doc->OnOpenDocument(f.logPath).ok())
            die("cannot reopen the generated log", f.logPath);
        if (verifyRoundTrip && !(f.doc->log() == *generated))
            die("the reopened log differs from the generated one");
    }
    {
        MealLog shortNames;
        fillCenturyWithShortNames(shortNames);
        QFile out(f.shortLogPath);
        if (!out.open(QIODevice::WriteOnly) || !writeRecords(out, shortNames).ok())
            die("cannot save the generated log", f.shortLogPath);
        f.shortLogSize = out.size();
    }
    QFile file(f.logPath);
    if (!file.open(QIODevice::ReadOnly))
        die("cannot read", f.logPath);
    f.logBytes = file.readAll();
    f.logSize = f.logBytes.size();
    f.readBuffer.assign(size_t(f.logSize) + 4096, '\0');

    if (const auto error = f.catalog.LoadFoodCatalog(f.catalogDir))
        die("cannot load the catalog", error->path);
    f.middleDay = CalendarCursor(firstDay().addDays(kDays / 2));
    // Both save targets exist from the start, so every save replaces a file.
    writeFile(f.savePath, f.logBytes);
    writeFile(f.rawSavePath, f.logBytes);
    f.generateSeconds = secondsSince(start);
}

// ---------------------------------------------------------------------------
// The manual, interleaved timings and the table.

// Times one measure against one or more baselines, interleaved: each round
// runs all of them, in an order that rotates from round to round, so that
// load from other processes falls on every side alike. Each side runs once
// first as a warm-up.
struct Interleaved
{
    std::vector<double> measure;
    std::vector<double> measureCpu;
    std::vector<std::vector<double>> baselines;
    std::vector<std::vector<double>> baselinesCpu;
    std::vector<std::vector<double>> ratios;   // per round, measure / baseline
    double medianMeasure() const { return median(measure); }
    double minMeasure() const { return *std::min_element(measure.begin(), measure.end()); }
    double medianMeasureCpu() const { return median(measureCpu); }
    double medianBaselineCpu(size_t i = 0) const { return median(baselinesCpu[i]); }
    double medianBaseline(size_t i = 0) const { return median(baselines[i]); }
    double medianPairedRatio(size_t i = 0) const { return median(ratios[i]); }
};

// Quick runs skip the warm-ups: the fixture has just touched every file.
bool g_warmUp = true;

Interleaved timeInterleaved(int reps, const std::function<double()> &measure,
                            const std::vector<std::function<double()>> &baselines)
{
    std::vector<std::function<double()>> sides{measure};
    sides.insert(sides.end(), baselines.begin(), baselines.end());
    if (g_warmUp) {
        for (const auto &side : sides)
            side();
    }
    Interleaved result;
    result.baselines.resize(baselines.size());
    result.baselinesCpu.resize(baselines.size());
    result.ratios.resize(baselines.size());
    std::vector<double> round(sides.size());
    std::vector<double> roundCpu(sides.size());
    for (int r = 0; r < reps; ++r) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t s = (size_t(r) + k) % sides.size();
            round[s] = sides[s]();
            roundCpu[s] = g_lastCpuSeconds;
        }
        result.measure.push_back(round[0]);
        result.measureCpu.push_back(roundCpu[0]);
        for (size_t b = 0; b < baselines.size(); ++b) {
            result.baselines[b].push_back(round[b + 1]);
            result.baselinesCpu[b].push_back(roundCpu[b + 1]);
            result.ratios[b].push_back(round[0] / round[b + 1]);
        }
    }
    return result;
}

double loadAverage()
{
    double load = -1;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

struct MemoryResult
{
    qint64 before = 0, loaded = 0, destroyed = 0;
    qint64 coldReadAllNs = 0, coldReadAllCpuNs = 0, coldOpenNs = 0, coldOpenCpuNs = 0;
    qint64 entries = 0, items = 0, nameBlocks = 0, nameBytes = 0;
    qint64 held() const { return loaded - before; }
};

MemoryResult probeMemory(const QString &path)
{
    QProcess child;
    const QString self =
        QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    child.start(self, {QStringLiteral("--memory-probe"), path});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        die("memory probe failed", QString::fromLocal8Bit(child.readAllStandardError()));
    MemoryResult r;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const qint64 value = parts[1].toLongLong();
        const QByteArray &k = parts[0];
        if (k == "before") r.before = value;
        else if (k == "cold_readall_ns") r.coldReadAllNs = value;
        else if (k == "cold_readall_cpu_ns") r.coldReadAllCpuNs = value;
        else if (k == "cold_open_ns") r.coldOpenNs = value;
        else if (k == "cold_open_cpu_ns") r.coldOpenCpuNs = value;
        else if (k == "loaded") r.loaded = value;
        else if (k == "destroyed") r.destroyed = value;
        else if (k == "entries") r.entries = value;
        else if (k == "items") r.items = value;
        else if (k == "name_blocks") r.nameBlocks = value;
        else if (k == "name_bytes") r.nameBytes = value;
    }
    return r;
}

std::string formatMB(qint64 bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f MB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string formatRatio(double r)
{
    if (std::isnan(r))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, r < 10 ? "%.3fx" : "%.1fx", r);
    return text;
}

struct Row
{
    std::string measure, value, baseline, ratio, target;
    bool met;
};

void printTable(const std::vector<Row> &rows)
{
    const char *headers[] = {"measure", "value (median)", "baseline (median)", "ratio",
                             "target", "result"};
    std::vector<std::array<std::string, 6>> cells;
    cells.push_back({headers[0], headers[1], headers[2], headers[3], headers[4], headers[5]});
    for (const Row &row : rows)
        cells.push_back({row.measure, row.value, row.baseline, row.ratio, row.target,
                         row.met ? "met" : "NOT MET"});
    std::array<size_t, 6> widths{};
    for (const auto &line : cells)
        for (size_t i = 0; i < 6; ++i)
            widths[i] = std::max(widths[i], line[i].size());
    auto rule = [&] {
        std::string text = "+";
        for (size_t w : widths)
            text += std::string(w + 2, '-') + "+";
        std::printf("%s\n", text.c_str());
    };
    rule();
    for (size_t l = 0; l < cells.size(); ++l) {
        std::string text = "|";
        for (size_t i = 0; i < 6; ++i)
            text += " " + cells[l][i] + std::string(widths[i] - cells[l][i].size(), ' ') + " |";
        std::printf("%s\n", text.c_str());
        if (l == 0)
            rule();
    }
    rule();
}

enum Section { SectionOpen, SectionSave, SectionMemory, SectionDay, SectionCatalog, SectionCount };
const char *const kSectionNames[SectionCount] = {"open", "save", "memory", "day", "catalog"};

int runSummary(Fixture &f, int reps, const std::array<bool, SectionCount> &selected)
{
    std::printf("\n=== Manual interleaved timings: %d repetitions each, medians ===\n", reps);
    std::printf("Log file: %s: %d days x 3 meals x %d items, %d entries, %s\n",
                qPrintable(QDir::toNativeSeparators(f.logPath)), kDays, kItemsPerMeal, kDays * 3,
                formatMB(f.logSize).c_str());
    std::printf("Bulk catalog: 4 files, %d lines (%d skipped), %s\n", f.bulkInfo.lines,
                f.bulkInfo.skipped, formatMB(f.bulkInfo.bytes).c_str());
    std::printf("Fixture generation: %s\n\nDetails (medians):\n",
                formatSeconds(f.generateSeconds).c_str());
    const double loadBefore = loadAverage();
    std::printf("Load average (/proc/loadavg) before the timings: %s\n",
                benchstats::loadAverageLine().c_str());
    std::fflush(stdout);
    std::vector<Row> rows;

    if (selected[SectionOpen]) {
        const Interleaved open = timeInterleaved(
            reps, [&] { return timeEngineOpen(f.logPath); },
            {[&] { return timeReadAll(f.logPath, f.logSize); },
             [&] { return timeReadPrealloc(f.logPath, f.readBuffer, f.logSize); }});
        const Interleaved parse =
            timeInterleaved(reps, [&] { return timeParseFromMemory(f.logBytes); },
                            {[&] { return timeCopyBytes(f.logBytes); }});
        std::printf("  open    engine %s (min %s, CPU %s) | QFile::readAll %s (paired ratio %s) "
                    "| read() into a preallocated buffer %s (paired ratio %s)\n",
                    formatSeconds(open.medianMeasure()).c_str(),
                    formatSeconds(open.minMeasure()).c_str(),
                    formatSeconds(open.medianMeasureCpu()).c_str(),
                    formatSeconds(open.medianBaseline(0)).c_str(),
                    formatRatio(open.medianPairedRatio(0)).c_str(),
                    formatSeconds(open.medianBaseline(1)).c_str(),
                    formatRatio(open.medianPairedRatio(1)).c_str());
        std::printf("          CPU time: engine %s vs QFile::readAll %s, ratio %s (less "
                    "sensitive to other processes than the wall-clock ratio)\n",
                    formatSeconds(open.medianMeasureCpu()).c_str(),
                    formatSeconds(open.medianBaselineCpu()).c_str(),
                    formatRatio(open.medianMeasureCpu() / open.medianBaselineCpu()).c_str());
        std::printf("          sub-step: readRecords from a QBuffer holding the bytes "
                    "(parse only, no file) %s (min %s, CPU %s) | a copy of the bytes %s "
                    "(paired ratio %s)\n",
                    formatSeconds(parse.medianMeasure()).c_str(),
                    formatSeconds(parse.minMeasure()).c_str(),
                    formatSeconds(parse.medianMeasureCpu()).c_str(),
                    formatSeconds(parse.medianBaseline()).c_str(),
                    formatRatio(parse.medianPairedRatio()).c_str());
        const double ratio = open.medianMeasure() / open.medianBaseline(0);
        rows.push_back({"1. open 100-year log (OnOpenDocument)",
                        formatSeconds(open.medianMeasure()),
                        formatSeconds(open.medianBaseline(0)) + " QFile::readAll",
                        formatRatio(ratio), "<= 5x", ratio <= 5.0});
        std::fflush(stdout);
    }

    if (selected[SectionSave]) {
        const Interleaved save = timeInterleaved(
            reps, [&] { return timeEngineSave(*f.doc, f.savePath, f.backupRoot); },
            {[&] { return timeRawSave(f.logBytes, f.rawSavePath, true, true); },
             [&] { return timeEngineSave(*f.doc, f.savePath); }});
        const Interleaved serialise = timeInterleaved(
            reps, [&] { return timeSerialiseToMemory(f.doc->log(), f.logSize); },
            {[&] { return timeCopyBytes(f.logBytes); },
             [&] { return timeRawSave(f.logBytes, f.rawSavePath, false, false); }});
        std::printf("  save    engine with backups %s (min %s, CPU %s) | raw write+fsync+close+rename+folder fsync %s "
                    "(paired ratio %s) | engine without backups %s (paired ratio to raw %s)\n",
                    formatSeconds(save.medianMeasure()).c_str(),
                    formatSeconds(save.minMeasure()).c_str(),
                    formatSeconds(save.medianMeasureCpu()).c_str(),
                    formatSeconds(save.medianBaseline()).c_str(),
                    formatRatio(save.medianPairedRatio()).c_str(),
                    formatSeconds(save.medianBaseline(1)).c_str(),
                    formatRatio(save.medianBaseline(1) / save.medianBaseline()).c_str());
        std::printf("          sub-steps: writeRecords into a QBuffer (serialise only) %s "
                    "(CPU %s) | a copy of the bytes %s (paired ratio %s) | raw write+close "
                    "without fsync %s\n",
                    formatSeconds(serialise.medianMeasure()).c_str(),
                    formatSeconds(serialise.medianMeasureCpu()).c_str(),
                    formatSeconds(serialise.medianBaseline(0)).c_str(),
                    formatRatio(serialise.medianPairedRatio(0)).c_str(),
                    formatSeconds(serialise.medianBaseline(1)).c_str());
        const double ratio = save.medianMeasure() / save.medianBaseline();
        rows.push_back({"2. save 100-year log with backups (OnSaveDocument)",
                        formatSeconds(save.medianMeasure()),
                        formatSeconds(save.medianBaseline()) + " write+fsync+rename+folder fsync",
                        formatRatio(ratio), "<= 1.3x", ratio <= 1.3});
        std::fflush(stdout);
    }

    if (selected[SectionMemory]) {
        // Each probe is a fresh process; the heap figures are the same every
        // time, the first-open timings vary and are taken as medians.
        const int probes = reps >= 11 ? 5 : 1;
        MemoryResult memory;
        std::vector<double> coldOpen, coldOpenCpu, coldReadAll, coldReadAllCpu, coldRatio;
        for (int p = 0; p < probes; ++p) {
            memory = probeMemory(f.logPath);
            coldOpen.push_back(memory.coldOpenNs * 1e-9);
            coldOpenCpu.push_back(memory.coldOpenCpuNs * 1e-9);
            coldReadAll.push_back(memory.coldReadAllNs * 1e-9);
            coldReadAllCpu.push_back(memory.coldReadAllCpuNs * 1e-9);
            coldRatio.push_back(double(memory.coldOpenNs) / double(memory.coldReadAllNs));
        }
        std::printf("  first read in a fresh process (%d processes, cold heap, file in the page "
                    "cache): OnOpenDocument %s (CPU %s) | read() in 64 KiB blocks %s (CPU %s) | "
                    "paired ratio %s\n",
                    probes, formatSeconds(median(coldOpen)).c_str(),
                    formatSeconds(median(coldOpenCpu)).c_str(),
                    formatSeconds(median(coldReadAll)).c_str(),
                    formatSeconds(median(coldReadAllCpu)).c_str(),
                    formatRatio(median(coldRatio)).c_str());
        std::printf("  memory  heap in use (mallinfo2 uordblks + hblkhd, fresh process): "
                    "before %s, loaded %s, after destroying the document %s\n",
                    formatMB(memory.before).c_str(), formatMB(memory.loaded).c_str(),
                    formatMB(memory.destroyed).c_str());
        std::printf("          %lld entries, %lld items: %.1f bytes held per entry | %lld "
                    "distinct item texts %s\n",
                    memory.entries, memory.items,
                    double(memory.held()) / double(std::max<qint64>(memory.entries, 1)),
                    memory.nameBlocks, formatMB(memory.nameBytes).c_str());
        const double coldMedian = median(coldRatio);
        rows.push_back({"1b. open in a fresh process", formatSeconds(median(coldOpen)),
                        formatSeconds(median(coldReadAll)) + " read() in blocks",
                        formatRatio(coldMedian), "<= 8x", coldMedian <= 8.0});
        const MemoryResult shortNames = probeMemory(f.shortLogPath);
        std::printf("          short names: %s file, %.1f bytes per entry; %s held, %.1f bytes "
                    "per entry\n",
                    formatMB(f.shortLogSize).c_str(),
                    double(f.shortLogSize) / double(std::max<qint64>(shortNames.entries, 1)),
                    formatMB(shortNames.held()).c_str(),
                    double(shortNames.held()) / double(std::max<qint64>(shortNames.entries, 1)));
        const double ratio = double(memory.held()) / double(f.logSize);
        rows.push_back({"3. heap held by loaded log", formatMB(memory.held()),
                        formatMB(f.logSize) + " file size", formatRatio(ratio), "<= 1.0x",
                        ratio <= 1.0});
        const double shortRatio = double(shortNames.held()) / double(f.shortLogSize);
        rows.push_back({"3b. heap held, short-name log", formatMB(shortNames.held()),
                        formatMB(f.shortLogSize) + " file size", formatRatio(shortRatio),
                        "<= 1.0x", shortRatio <= 1.0});
        std::fflush(stdout);
    }

    if (selected[SectionDay]) {
        const int calls = reps >= 11 ? kComposeCallsPerSample : kComposeCallsPerSample / 4;
        const Interleaved compose =
            timeInterleaved(reps, [&] { return timeComposePerCall(f, calls); },
                            {[&] { return timeDayListsPerCall(f, calls); }});
        const double perCall = compose.medianMeasure();
        std::printf("  day     ComposeDaySummary(%s) with the shipped catalog: %s per call "
                    "(min %s, CPU %s; %d calls per sample) | the three lists copied out %s "
                    "(paired ratio %s)\n",
                    qPrintable(f.middleDay.date().toString(Qt::ISODate)),
                    formatSeconds(perCall).c_str(), formatSeconds(compose.minMeasure()).c_str(),
                    formatSeconds(compose.medianMeasureCpu()).c_str(), calls,
                    formatSeconds(compose.medianBaseline()).c_str(),
                    formatRatio(compose.medianPairedRatio()).c_str());
        rows.push_back({"4. ComposeDaySummary (mid-century day)", formatSeconds(perCall),
                        formatSeconds(compose.medianBaseline()) + " lists copied out",
                        formatRatio(compose.medianPairedRatio()), "< 10 us", perCall < 10e-6});
        std::fflush(stdout);
    }

    if (selected[SectionCatalog]) {
        const qsizetype names = f.bulkInfo.lines - f.bulkInfo.skipped;
        const Interleaved catalog = timeInterleaved(
            reps, [&] { return timeCatalogLoad(f.bulkCatalogDir, names); },
            {[&] { return timeCatalogRead(f.bulkCatalogDir); }});
        std::printf("  catalog engine %s (min %s, CPU %s) | readAll of the 4 files %s (paired "
                    "ratio %s)\n",
                    formatSeconds(catalog.medianMeasure()).c_str(),
                    formatSeconds(catalog.minMeasure()).c_str(),
                    formatSeconds(catalog.medianMeasureCpu()).c_str(),
                    formatSeconds(catalog.medianBaseline()).c_str(),
                    formatRatio(catalog.medianPairedRatio()).c_str());
        const double value = catalog.medianMeasure();
        rows.push_back({"5. LoadFoodCatalog (4 x 2,500 lines)", formatSeconds(value),
                        formatSeconds(catalog.medianBaseline()) + " readAll (info)",
                        formatRatio(value / catalog.medianBaseline()), "< 10 ms",
                        value < 10e-3});
    }

    const double loadAfter = loadAverage();
    std::printf("\nLoad average (/proc/loadavg) after the timings: %s",
                benchstats::loadAverageLine().c_str());
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf("\nMachine: %ld cores; 1-minute load average %.2f before the timings, %.2f "
                "after%s\n",
                cores, loadBefore, loadAfter,
                std::max(loadBefore, loadAfter) > double(cores)
                    ? " -- other processes competed for the CPUs: wall-clock figures are "
                      "inflated; compare the CPU and min figures above"
                    : "");
    std::printf("\n");
    printTable(rows);
    const bool allMet = std::all_of(rows.begin(), rows.end(), [](const Row &r) { return r.met; });
    std::printf("%s\n", allMet ? "All targets met." : "Some targets are NOT met.");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--memory-probe") == 0)
        return runMemoryProbe(QString::fromLocal8Bit(argv[2]));

    bool quick = false;
    bool gbench = true;
    int reps = -1;
    QString keepDir;
    std::array<bool, SectionCount> selected;
    selected.fill(true);
    std::vector<char *> benchArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--no-gbench") == 0) {
            gbench = false;
        } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            selected.fill(false);
            for (const QString &name : QString::fromLocal8Bit(argv[++i]).split(u',')) {
                bool known = false;
                for (int s = 0; s < SectionCount; ++s) {
                    if (name == QLatin1String(kSectionNames[s]))
                        selected[size_t(s)] = known = true;
                }
                if (!known)
                    die("unknown section for --only:", name);
            }
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keepDir = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s [--quick] [--reps N] [--no-gbench] [--keep DIR]\n"
                        "       [--only open,save,memory,day,catalog] [--benchmark_* flags]\n",
                        argv[0]);
            return 0;
        } else {
            benchArgs.push_back(argv[i]);
        }
    }
    if (reps < 0)
        reps = quick ? 3 : 21;
    g_warmUp = !quick;

    std::unique_ptr<QTemporaryDir> temp;
    QString root;
    if (keepDir.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                               + QStringLiteral("/pomari-bench-XXXXXX"));
        if (!temp->isValid())
            die("cannot create a temporary folder");
        root = temp->path();
    } else {
        QDir().mkpath(keepDir);
        root = QDir(keepDir).absolutePath();
    }

    // Freed memory stays with the allocator (no trimming, no separate
    // mappings for large blocks), so every repetition of every measure
    // starts from the same heap state, rather than one side paying the
    // kernel for fresh pages while the other reuses warm ones. A first read
    // into a cold heap is timed apart, in the fresh processes of the heap
    // probe.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 16 << 20);

    Fixture fixture;
    g_fixture = &fixture;
    std::printf("Generating the 100-year log and catalogs in %s ...\n", qPrintable(root));
    std::fflush(stdout);
    buildFixture(fixture, root, !quick);
    std::printf("Done in %s: log %s (%lld bytes)\n",
                formatSeconds(fixture.generateSeconds).c_str(), formatMB(fixture.logSize).c_str(),
                qint64(fixture.logSize));

    if (gbench) {
        // Defaults first, so that flags given on the command line win.
        static std::string minTime =
            quick ? "--benchmark_min_time=0.02" : "--benchmark_min_time=0.3";
        static std::string repetitions =
            quick ? "--benchmark_repetitions=1" : "--benchmark_repetitions=3";
        static std::string aggregates = "--benchmark_display_aggregates_only=true";
        benchArgs.insert(benchArgs.begin() + 1,
                         {minTime.data(), repetitions.data(), aggregates.data()});
        int benchArgc = int(benchArgs.size());
        benchArgs.push_back(nullptr);
        benchmark::Initialize(&benchArgc, benchArgs.data());
        if (benchmark::ReportUnrecognizedArguments(benchArgc, benchArgs.data()))
            return 1;
        registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } else if (benchArgs.size() > 1) {
        std::fprintf(stderr, "engine_bench: unknown argument %s\n", benchArgs[1]);
        return 1;
    }

    return runSummary(fixture, reps, selected);
}
