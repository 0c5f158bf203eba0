// Runs the built pomari program the way a user or a script would.

#include "calendarcursor.h"
#include "daysummary.h"
#include "foodcatalog.h"
#include "loadlog.h"
#include "recordfile.h"
#include "recordjson.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string_view>

using namespace std::literals;

namespace {

struct RunResult
{
    // Stays at -1 when the program does not start or runs out of time. No test expects that value,
    // so such a run cannot pass as a result.
    int exitCode = -1;
    // Decoding can drop a byte-order mark and replaces malformed bytes, so tests that care about
    // exact output compare outBytes instead.
    QString out;
    QByteArray outBytes; // out as written
    QString err;
};

// Where the program's standard output goes.
enum class Output {
    // Standard output goes into RunResult. With the other two values the captured text stays
    // empty, whatever the program tries to write.
    Captured,
    DevFull,     // every write fails with ENOSPC
    ClosedPipe,  // a pipe whose reader is gone: writes fail with EPIPE
};

// Whether the program sees a display.
enum class Display {
    // Keeps the three display variables just as the test process has them.
    Inherited,
    None,       // no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
    Offscreen,  // a window would open on the offscreen platform and stay
    DeadX11,      // DISPLAY names an X server that does not answer
    DeadWayland,  // only WAYLAND_DISPLAY, naming no compositor
};

// Filled with designated initializers, which must follow the order of the members. A new member
// therefore has to go where the existing calls still name theirs in order.
struct RunOptions
{
    // Empty means the fixture's empty folder and not the current folder of the test process.
    QString workingDir = {};
    QByteArray input = {};
    Output output = Output::Captured;
    Display display = Display::Inherited;
    // Arguments are passed through printf '%b', so that "\\0377" gives the
    // byte 0xFF, which no QString argument of QProcess can.
    bool rawBytes = false;
    // Counted from the moment the program has started. When it is over, runWith kills the program
    // and reports a failure.
    int timeoutMs = 120000;
    // What a run may take before it counts as a memory blow-up.
    rlim_t addressSpace = RLIM_INFINITY;
    // Writes the program's standard input instead of input.
    QProcess *feeder = nullptr;
    QString program = QStringLiteral(POMARI_EXECUTABLE);
    // The locale's variables (LANG=ja_JP.UTF-8) instead of LC_ALL=C.UTF-8.
    QStringList locale = {};
};

// Gives each test a temporary folder with a small catalog, an empty home and an empty working
// folder, and runs the program as a child process that sees those instead of the user's. The tests
// then compare its exit code, both output streams and the files it leaves.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(empty()));
        // ごはん stands in two categories with different calories, 252 and 999, to show which one
        // counts. The comment line holds a colon, so a reader that looked only for the separator
        // would take it for a food.
        writeCatalog(catalogDir(), {"ごはん:252\n食パン:158\n# 単位:kcal\n", "鮭の塩焼き:130\n",
                                    "冷奴:80\nごはん:999\n", "みそ汁:30\n"});
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString catalogDir() const { return path(QStringLiteral("catalog")); }
    QString home() const { return path(QStringLiteral("home")); }
    QString empty() const { return path(QStringLiteral("empty")); }

    // Opening for writing empties an existing file, so a test can use one path again for several
    // inputs. The bytes have reached the file when the function returns, as QFile closes itself at
    // the end of its scope.
    static void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static QByteArray readBytes(const QString &file)
    {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        return in.readAll();
    }

    static void writeCatalog(const QString &dir, const std::array<QByteArray, 4> &contents)
    {
        ASSERT_TRUE(QDir().mkpath(dir));
        // The order is that of the categories: staples, main dishes, side dishes, soups. The
        // contents passed in are matched to these names by position.
        const QStringList names = {QStringLiteral("syupomari.txt"), QStringLiteral("syusai.txt"),
                                   QStringLiteral("hukusai.txt"), QStringLiteral("sirumono.txt")};
        for (int i = 0; i < 4; ++i)
            writeBytes(QDir(dir).filePath(names[i]), contents[size_t(i)]);
    }

    // Writes the log with the project's own writer and returns its path. The file is closed when
    // its QFile goes out of scope, so the path can be handed to the program at once.
    QString writeLog(const QString &name, const MealLog &log) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(writeRecords(file, log).ok());
        return file.fileName();
    }

    RunResult run(const QStringList &arguments, const QString &workingDir = {},
                  const QByteArray &input = {}) const
    {
        return runWith(arguments, {.workingDir = workingDir, .input = input});
    }

    // Runs pomari with a home and data folder of the test's own, so that no
    // file of the user's is read.
    RunResult runWith(const QStringList &arguments, const RunOptions &options) const
    {
        // Prepares environment, streams and limits first, then starts the program, feeds it and
        // waits. The order matters, since QProcess takes its settings at the start.
        QProcess process;
        // The pipe between two processes has to be set up before either of them starts. From here
        // on the program's standard input belongs to the feeder, which is why no input is written
        // further down.
        if (options.feeder) {
            options.feeder->setStandardOutputProcess(&process);
            options.feeder->start();
        }
        // Starts from the real environment and then overrides what could lead to the user's files.
        // XDG_DATA_DIRS names the empty folder, so that a catalog installed on the system is not
        // found.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), empty());
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // LANGUAGE can outrank the locale variables when messages are chosen, so a value left from
        // the user's session could change the expected texts.
        environment.remove(QStringLiteral("LANGUAGE"));
        if (!options.locale.isEmpty()) {
            // LC_ALL set above would outrank LANG and LC_MESSAGES, so the three go before the
            // row's own variables are inserted.
            for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
                environment.remove(QString::fromLatin1(name));
            // Splits at the first equals sign: "LANG=ja_JP.UTF-8" gives the name LANG and the
            // value ja_JP.UTF-8. Later equals signs would stay in the value.
            for (const QString &variable : options.locale)
                environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        // All three variables are cleared first, so each of the cases below adds just the one it
        // is about.
        if (options.display != Display::Inherited) {
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(QString::fromLatin1(name));
        }
        if (options.display == Display::Offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (options.display == Display::DeadX11)
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4099"));
        if (options.display == Display::DeadWayland)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("pomari-nowhere-0"));
        process.setProcessEnvironment(environment);
        // The program also looks for a catalog in its current folder, so the default is a folder
        // known to hold none.
        process.setWorkingDirectory(options.workingDir.isEmpty() ? empty() : options.workingDir);

        // Stays -1 unless the closed pipe is asked for. The child and the cleanup below both take
        // that as nothing to do.
        int pipeWriter = -1;
        if (options.output == Output::DevFull)
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        if (options.output == Output::ClosedPipe) {
            int ends[2];
            // O_CLOEXEC keeps these descriptors from staying open in the started program. The
            // reading end is closed at once, so there is no reader left by the time the program
            // writes.
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ::close(ends[0]);
            pipeWriter = ends[1];
        }
        // Copied out of the options so that the function run in the child captures two plain
        // values.
        const rlim_t addressSpace = options.addressSpace;
        // Runs in the child between fork and exec, where only simple system calls are allowed. The
        // dup2 puts the broken pipe in place of the standard output QProcess has set up, and the
        // copy it makes does not carry the close-on-exec flag.
        process.setChildProcessModifier([pipeWriter, addressSpace] {
            if (pipeWriter >= 0)
                ::dup2(pipeWriter, STDOUT_FILENO);
            // Sets the soft and the hard limit alike, so that the program cannot raise its own
            // limit again.
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        if (options.rawBytes) {
            // The shell takes the program off the list, then goes through the arguments it had at
            // the start of the loop: each pass drops the first and appends its decoded form, so
            // the order is the same at the end. exec replaces the shell, and the exit status is
            // the program's own. Command substitution strips line feeds at the end of an argument.
            const QString script = QStringLiteral(
                "program=$1; shift; for a; do shift; set -- \"$@\" \"$(printf '%b' \"$a\")\"; done; "
                "exec \"$program\" \"$@\"");
            // The "sh" after the script becomes $0, so the program's path is $1, as the script
            // expects.
            process.start(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"),
                                      options.program}
                              + arguments);
        } else {
            process.start(options.program, arguments);
        }
        // The child has its own copy by now. This one would otherwise stay open in the test
        // process after each such run.
        if (pipeWriter >= 0)
            ::close(pipeWriter);
        RunResult result;
        if (!process.waitForStarted(30000)) {
            ADD_FAILURE() << "could not start " << options.program.toStdString();
            return result;
        }
        // Closing the channel gives the program an end of file even when the input is empty.
        // Without it a run that reads standard input would wait until the time limit.
        if (!options.feeder) {
            process.write(options.input);
            process.closeWriteChannel();
        }
        // The second wait collects the killed process before its QProcess is destroyed. The result
        // returned still has exit code -1 and empty texts.
        if (!process.waitForFinished(options.timeoutMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "pomari did not finish within " << options.timeoutMs << " ms";
            return result;
        }
        // A program ended by a signal does not exit normally. In the closed pipe rows it therefore
        // has to notice the failed write and exit by itself instead of dying of SIGPIPE.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        result.exitCode = process.exitCode();
        result.outBytes = process.readAllStandardOutput();
        result.out = QString::fromUtf8(result.outBytes);
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Holds everything a test creates and is deleted with the fixture object.
    QTemporaryDir m_dir;
};

const QString kLeapDay = QStringLiteral("20200229");

// A log with neighbours on both sides of the leap day: a lunch on 28 February and a breakfast on 1
// March, which must not show up on the 29th. ケーキ is in none of the catalogs used here, so its
// calories are unknown.
MealLog leapDayLog()
{
    // The three groups are breakfast, lunch and dinner, in that order, each a list of day keys
    // with their foods.
    return makeLog({{kLeapDay, {"ごはん", "みそ汁"}}, {"20200301", {"食パン"}}},
                   {{"20200228", {"ごはん"}}},
                   {{kLeapDay, {"ケーキ", "鮭の塩焼き"}}});
}

// --- Printing a day ------------------------------------------------------------------------

TEST_F(CommandLine, DayPrintsEachMealAndTheTotal)
{
    const QString log = writeLog(QStringLiteral("leap.pmr"), leapDayLog());
    const RunResult result = run({"--day", "2020-02-29", "--catalog", catalogDir(), log});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QString());
    // The total is 252 + 30 + 130 = 412. ケーキ is not in the catalog: it is printed with no number
    // and adds nothing. Lunch has no foods but keeps its heading.
    EXPECT_EQ(result.out, QStringLiteral("2020年02月29日(土) の食事内容\n"
                                         "朝食\n"
                                         "  ごはん(252kcal)\n"
                                         "  みそ汁(30kcal)\n"
                                         "昼食\n"
                                         "夕食\n"
                                         "  ケーキ(kcal)\n"
                                         "  鮭の塩焼き(130kcal)\n"
                                         "合計カロリー：412 kcal\n"));
}

// A catalog whose lines give nutrients, some unknown, and a food it lacks.
TEST_F(CommandLine, NutrientsAddCsvColumnsAndADayLine)
{
    // The lines cover the forms a nutrient can take: a number, a known 0, a dash, an empty field,
    // and 食パン with no nutrient fields whatsoever.
    const QString catalog = path(QStringLiteral("nutrient-catalog"));
    writeCatalog(catalog, {"ごはん:234:3.8:0.5:55.7:0\n食パン:158\n", "鮭の塩焼き:130:22.4:4.1:0.1:1.4\n",
                           "冷奴:80:6.6:-::0.1\n", "みそ汁:30:2.2:0.7:3.0:1.5\n"});
    const QString log = writeLog(
        QStringLiteral("nutrients.pmr"),
        makeLog({{kLeapDay, {"ごはん", "みそ汁", "冷奴"}}, {"20200301", {"食パン"}}}, {},
                {{kLeapDay, {"ケーキ", "鮭の塩焼き"}}}));

    const RunResult csv = run({"--export-csv", log, "--nutrients", "--catalog", catalog});
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.err, QString());
    // Compared as bytes because of the byte-order mark and the CR LF line ends. A dash and an
    // empty field both give an empty cell, while a known 0 is written; the 3.0 of みそ汁 comes out as
    // 3.
    EXPECT_EQ(csv.outBytes,
              QByteArray("\xEF\xBB\xBF") + QStringLiteral(
                  "日付,食事,品名,カテゴリ,kcal,たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g)\r\n"
                  "2020-02-29,朝食,ごはん,主食,234,3.8,0.5,55.7,0\r\n"
                  "2020-02-29,朝食,みそ汁,汁物,30,2.2,0.7,3,1.5\r\n"
                  "2020-02-29,朝食,冷奴,副菜,80,6.6,,,0.1\r\n"
                  "2020-02-29,夕食,ケーキ,,,,,,\r\n"
                  "2020-02-29,夕食,鮭の塩焼き,主菜,130,22.4,4.1,0.1,1.4\r\n"
                  "2020-03-01,朝食,食パン,主食,158,,,,\r\n").toUtf8());
    // Without the option the fields after kcal change nothing.
    const RunResult plain = run({"--export-csv", log, "--catalog", catalog});
    EXPECT_TRUE(plain.outBytes.startsWith(
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("日付,食事,品名,カテゴリ,kcal\r\n"
                                                     "2020-02-29,朝食,ごはん,主食,234\r\n").toUtf8()));

    // The calories add up to 234 + 30 + 80 + 130 = 474. The same text serves both runs below, as
    // the option may only append a line to it.
    const QString dayText = QStringLiteral("2020年02月29日(土) の食事内容\n朝食\n  ごはん(234kcal)\n"
                                           "  みそ汁(30kcal)\n  冷奴(80kcal)\n昼食\n夕食\n"
                                           "  ケーキ(kcal)\n  鮭の塩焼き(130kcal)\n"
                                           "合計カロリー：474 kcal\n");
    const RunResult day = run({"--day", "2020-02-29", "--nutrients", "--catalog", catalog, log});
    EXPECT_EQ(day.exitCode, 0);
    // Protein is 3.8 + 2.2 + 6.6 + 22.4 = 35.0 g, with ケーキ as the one unknown. Fat is 0.5 + 0.7 +
    // 4.1 = 5.3 g; 冷奴 has none stated, so two are unknown. At 4, 9 and 4 kcal per gram the three
    // give 140, 47.7 and 235.2 of 422.9 kcal, which rounds to 33, 11 and 56 %.
    EXPECT_EQ(day.out, dayText
                           + QStringLiteral("たんぱく質 35.0 g 以上（1 品は不明）　"
                                            "脂質 5.3 g 以上（2 品は不明）　"
                                            "炭水化物 58.8 g 以上（2 品は不明）　"
                                            "食塩相当量 3.0 g 以上（1 品は不明）　"
                                            "エネルギー比 P 33 %・F 11 %・C 56 %\n"));
    EXPECT_EQ(run({"--day", "2020-02-29", "--catalog", catalog, log}).out, dayText);
}

TEST_F(CommandLine, DayWithoutLogIsEmpty)
{
    // No log is named and the home folder is empty, so the day is printed with its three headings
    // and a total of 0. That counts as success.
    const RunResult result = run({"--day", "2019-01-05", "--catalog", catalogDir()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QStringLiteral("2019年01月05日(土) の食事内容\n朝食\n昼食\n夕食\n"
                                         "合計カロリー：0 kcal\n"));
}

TEST_F(CommandLine, DayOfZeroLengthLogIsEmpty)
{
    // A file of no bytes is taken as a log without records. It differs from a log cut short, which
    // is refused with exit code 1.
    writeBytes(path(QStringLiteral("empty.pmr")), {});
    const RunResult result =
        run({"--day", "2020-02-29", "--catalog", catalogDir(), path(QStringLiteral("empty.pmr"))});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("\n朝食\n昼食\n夕食\n合計カロリー：0 kcal\n")))
        << result.out.toStdString();
}

TEST_F(CommandLine, DayAcceptsTheEndsOfTheCalendar)
{
    // The first and the last day the program accepts. The weekday in the heading shows that the
    // date arithmetic holds at both ends.
    const struct
    {
        const char *day;
        QString header;
    } cases[] = {
        {"0001-01-01", QStringLiteral("0001年01月01日(月) の食事内容\n")},
        {"9999-12-31", QStringLiteral("9999年12月31日(金) の食事内容\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        const RunResult result = run({"--day", c.day, "--catalog", catalogDir()});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.startsWith(c.header)) << result.out.toStdString();
    }
}

TEST_F(CommandLine, DayRefusesTextsThatAreNoDate)
{
    // Covers days missing from their month, 29 February in a common year, years outside 1 to 9999,
    // a thirteenth month, and texts of another form. "20200229" is how the log spells its keys,
    // yet the option does not take it.
    for (const char *day : {"2020-02-30", "2019-02-29", "10000-01-01", "0000-12-31", "2020-13-01",
                            "20200229", "yesterday", ""}) {
        SCOPED_TRACE(day);
        const RunResult result = run({"--day", day, "--catalog", catalogDir()});
        // A refused argument gives 1, while an unreadable catalog gives 2, so a script can tell
        // the two apart.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_EQ(result.out, QString());
    }
}

// --- The catalog --------------------------------------------------------------------------

const QString kSmallCatalogListing = QStringLiteral("主食\n"
                                                    "  ごはん:252\n"
                                                    "  食パン:158\n"
                                                    "主菜\n"
                                                    "  鮭の塩焼き:130\n"
                                                    "副菜\n"
                                                    "  冷奴:80\n"
                                                    "  ごはん:252\n"
                                                    "汁物\n"
                                                    "  みそ汁:30\n");

TEST_F(CommandLine, ListCatalogPrintsEachCategory)
{
    // The side dishes file gives ごはん 999 kcal, but the listing shows 252 there as well: a name has
    // one value in the whole catalog, and the earlier category decides it.
    const RunResult result = run({"--list-catalog", "--catalog", catalogDir()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QString());
    EXPECT_EQ(result.out, kSmallCatalogListing);
}

TEST_F(CommandLine, CatalogFromTheCurrentFolder)
{
    // The working folder itself holds the four files, and no option points to them.
    const RunResult result = run({"--list-catalog"}, catalogDir());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kSmallCatalogListing);
}

TEST_F(CommandLine, ShippedCatalogIsFoundWithoutOptions)
{
    // The working folder, the home and the data folders set by runWith hold no catalog, so the one
    // listed must come with the program.
    const RunResult result = run({"--list-catalog"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const QStringList categories = {QStringLiteral("主食"), QStringLiteral("主菜"),
                                    QStringLiteral("副菜"), QStringLiteral("汁物")};
    QStringList seen;
    QList<int> counts;
    // Reads the listing back: a line without the two leading blanks opens a category, and the
    // lines after it are counted towards that category.
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("  "))) {
            seen.append(line);
            counts.append(0);
            continue;
        }
        // Guards the next line, as last() on an empty list is not allowed.
        ASSERT_FALSE(counts.isEmpty()) << "item before any category";
        ++counts.last();
        // "  name:kcal" with the calories in ASCII digits.
        const qsizetype colon = line.lastIndexOf(u':');
        // The last colon is taken, so the number is what follows it. It must lie beyond index 2,
        // since the indent fills 0 and 1 and the name needs at least one character.
        ASSERT_GT(colon, 2) << line.toStdString();
        bool ok = false;
        line.sliced(colon + 1).toInt(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
    }
    EXPECT_EQ(seen, categories);
    // The bound is low on purpose of room for edits: a foods list may grow or shrink, but a
    // category that was lost or cut short is noticed. Both lists grow together above, so one index
    // serves them.
    for (qsizetype i = 0; i < counts.size(); ++i)
        EXPECT_GE(counts[i], 30) << seen[i].toStdString();
}

TEST_F(CommandLine, MissingCatalogFileIsNamed)
{
    const QString partial = path(QStringLiteral("partial"));
    // Writes all four files and then removes one, so the missing file is the only fault. The
    // staples file, which comes before it, is complete.
    writeCatalog(partial, {"ごはん:252\n", "", "冷奴:80\n", "みそ汁:30\n"});
    ASSERT_TRUE(QFile::remove(QDir(partial).filePath(QStringLiteral("syusai.txt"))));
    const QString log = writeLog(QStringLiteral("leap.pmr"), leapDayLog());

    // Two modes that need the catalog have to report it in the same way.
    const QStringList commands[] = {
        {"--list-catalog", "--catalog", partial},
        {"--day", "2020-02-29", "--catalog", partial, log},
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(QStringLiteral("syusai.txt"))) << result.err.toStdString();
        // The staples could have been printed before the gap was found. Nothing may be, so the
        // whole catalog has to be read before any output.
        EXPECT_EQ(result.out, QString());
    }
}

// --- Logs that cannot be read -------------------------------------------------------------

TEST_F(CommandLine, UnreadableLogPrintsTheReason)
{
    QByteArray whole;
    {
        // The inner scope closes the file before the shortened copy is made.
        QFile file(writeLog(QStringLiteral("whole.pmr"), leapDayLog()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    // Without its last 3 bytes the log ends before the contents it has announced, which the reader
    // must notice.
    writeBytes(path(QStringLiteral("cut.pmr")), whole.first(whole.size() - 3));
    const QString missing = path(QStringLiteral("missing.pmr"));

    const struct
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        {"truncated", path(QStringLiteral("cut.pmr")), QStringLiteral("予期しないファイル形式です。\n")},
        {"missing", missing, missing + QStringLiteral(" が見つかりませんでした。\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One command reads a single day and the other the whole log, and both have to give the
        // same message for the same file.
        const QStringList commands[] = {
            {"--day", "2020-02-29", "--catalog", catalogDir(), c.file},
            {"--export-json", c.file},
        };
        for (const QStringList &arguments : commands) {
            SCOPED_TRACE(arguments.first().toStdString());
            const RunResult result = run(arguments);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, c.message);
            EXPECT_EQ(result.out, QString());
        }
    }
}

// --day reads only its day, yet every file gives the text or the error a
// read of the whole log gives: the day where the log repeats it, spells it
// with a U+0000 or holds it out of order, and files cut short or broken.
TEST_F(CommandLine, DayGivesWhatTheWholeLogGives)
{
    // Serves as a comparison of two readers: loadLog in this process tells what each file should
    // give, and the program has to match it, in its text for a good file and in its message for a
    // bad one. No expected output is written down, so a row needs only bytes and a date.
    const QByteArray sample = recordBytes(sampleLog());
    const QByteArray leap = recordBytes(leapDayLog());
    const QString day = QStringLiteral("20240105");
    const struct
    {
        const char *name;
        QByteArray file;
        // In the form the option takes, YYYY-MM-DD, while the keys in the file are spelled
        // YYYYMMDD.
        const char *date;
    } cases[] = {
        {"sample", sample, "2024-01-05"},
        {"day without records", sample, "2024-01-07"},
        {"leap day", leap, "2020-02-29"},
        {"repeated and out of order",
         RecordBytes().i32(4).text(u"20240106").i32(1).text(u"パン").text(day).i32(1).text(u"ごはん")
             .text(day).i32(1).text(u"冷奴").text(u"20240104").i32(0)
             .i32(1).text(units(u"20240105\0x"sv)).i32(2).text(u"みそ汁").text(u"食パン")
             .i32(2).text(day).i32(0).text(day).i32(1).text(u"鮭の塩焼き"),
         "2024-01-05"},
        {"cut inside a later day", sample.first(sample.size() - 5), "2024-01-05"},
        {"cut inside the day", sample.first(40), "2024-01-05"},
        {"count beyond the file", RecordBytes().i32(1).text(day).i32(0x7FFFFFFF).text(u"a"),
         "2024-01-05"},
        {"length beyond the format",
         RecordBytes().i32(1).text(u"20240104").i32(1).hex("FF FE FF FF FF FF").u32(0x80000000u)
             .hex("61 00"),
         "2024-01-05"},
    };
    // Loaded from the folder the program is pointed to, so both sides look up the same calories.
    FoodCatalog catalog;
    ASSERT_FALSE(catalog.LoadFoodCatalog(catalogDir()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("day.pmr"));
        writeBytes(file, c.file);
        const QDate date = QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate);
        // The row with two entries for one day and the row with the key followed by U+0000 rely on
        // this call: whatever it makes of them, the program must print the same.
        const LoadedLog whole = loadLog(file);

        const RunResult result = run({"--day", c.date, "--catalog", catalogDir(), file});
        // The row decides nothing itself. A damaged part behind the wanted day makes the whole
        // read fail, and then the day must fail too, although it could have been printed.
        if (whole.status.ok()) {
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.out,
                      summaryText(ComposeDaySummary(CalendarCursor(date), whole.log, catalog)));
            EXPECT_EQ(result.err, QString());
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, QString());
            EXPECT_EQ(result.err, openFailureMessage(whole.status) + u'\n');
        }
    }
}

// --- Hostile inputs: hangs and memory -------------------------------------------------------

// Each run has a time limit and an address-space limit, so that a reader that
// blocks or piles up memory fails the row instead of hanging or swamping the
// machine. The limit leaves the program its usual mappings plus a margin, far
// below what a reader that allocates for a claimed size reaches.
// AddressSanitizer reserves terabytes of address space up front, so its
// builds keep only the time limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kAddressSpace = RLIM_INFINITY;
#else
// 512 shifted by 20 bits is 536,870,912 bytes, or 512 MiB.
constexpr rlim_t kAddressSpace = rlim_t(512) << 20;
#endif
constexpr int kTimeoutMs = 120000;

struct HostileInputCase
{
    const char *name;
    // Makes the hostile file in dir (whose catalog folder holds four good
    // files) and gives the arguments.
    std::function<QStringList(const QString &dir, const QString &catalog)> prepare;
    // The expected exit code, which also decides where part is searched: 0 means standard output,
    // anything else standard error.
    int status;
    // A part of standard error, or of standard output for a success.
    QString part;
    // A shell command whose output is the program's standard input.
    const char *feeder = nullptr;
    // Reads tens of MB or more: minutes under the sanitizers, which lift
    // the address-space limit anyway, so only the ordinary build runs it.
    bool heavy = false;
};

void PrintTo(const HostileInputCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface, because TestWithParam would bring a second Test
// base next to the one CommandLine has.
class HostileInput : public CommandLine, public ::testing::WithParamInterface<HostileInputCase>
{
};

// A row first prepares its file, then the program runs under both limits, and last the exit code
// and one message are compared. A crash or a run that takes too long fails inside runWith.
TEST_P(HostileInput, FailsCleanlyWithinLimits)
{
    const HostileInputCase &c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    if (c.heavy)
        GTEST_SKIP() << "too slow under AddressSanitizer; the ordinary build runs it";
#endif
    const QStringList arguments = c.prepare(m_dir.path(), catalogDir());
    // A fatal failure inside the preparation ends only the function it happened in, so it is asked
    // for here before the program is run on half-made input.
    if (HasFatalFailure())
        return;
    // Lives in the test and not in runWith, since it must outlast the run: the options carry just
    // a pointer to it.
    QProcess feeder;
    RunOptions options{.timeoutMs = kTimeoutMs, .addressSpace = kAddressSpace};
    if (c.feeder) {
        // Lets a feeder command name the files made by prepare without a path, as the one that
        // repeats random.bin does.
        feeder.setWorkingDirectory(m_dir.path());
        feeder.setProgram(QStringLiteral("/bin/sh"));
        feeder.setArguments({QStringLiteral("-c"), QLatin1String(c.feeder)});
        options.feeder = &feeder;
    }
    QElapsedTimer timer;
    timer.start();
    const RunResult result = runWith(arguments, options);
    // A feeder that loops goes on after the program has closed the pipe, because only the cat
    // inside it dies, so it has to be killed. For rows without a feeder both calls do nothing.
    feeder.kill();
    feeder.waitForFinished();
    EXPECT_EQ(result.exitCode, c.status) << result.err.toStdString();
    EXPECT_TRUE((c.status == 0 ? result.out : result.err).contains(c.part))
        << "stderr: " << result.err.toStdString();
    // Goes into GoogleTest's XML report, where a run that gets slower shows long before it reaches
    // the time limit.
    RecordProperty("milliseconds", int(timer.elapsed()));
}

QString makeFifo(const QString &path)
{
    // Opening such a pipe for reading normally waits for a writer, and no writer ever comes here.
    // A program that just opens the file would hang until the time limit. The path is returned so
    // that the call can stand inside an argument list.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    return path;
}

// A folder deleted while this process keeps it open, named as the program
// sees it: the way a removed current folder is seen. The last one made
// stays open until the next.
QString deletedFolder(const QString &dir)
{
    // Kept between calls, as the path returned works only while the descriptor is open and the
    // caller has no handle to close it by.
    static int held = -1;
    if (held >= 0)
        ::close(held);
    const QByteArray folder = QFile::encodeName(dir + "/deleted");
    EXPECT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Opened before the folder is removed: the descriptor keeps it alive without a name. The
    // started program does not inherit it because of O_CLOEXEC, so the path below has to go
    // through this process.
    held = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(held, 0);
    EXPECT_EQ(::rmdir(folder.constData()), 0);
    // Names the descriptor by this process's id, since /proc/self would mean the program itself
    // once it looks the path up. The folder's old name is free again, so the next call can create
    // it anew.
    return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(held);
}

QString catalogFile(const QString &catalog)
{
    return QDir(catalog).filePath(QStringLiteral("syupomari.txt"));
}

const char kNotAFormat[] = "予期しないファイル形式です。";

// The rows fall into files that block when opened, devices that never end, folders in the place of
// files, and streams or files that claim or repeat far more than they should hold. Those that need
// a special file put it in place themselves, through the folder passed to them.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileInput,
    ::testing::Values(
        HostileInputCase{"RecordFifoNobodyWrites",
                         [](const QString &dir, const QString &) {
                             return QStringList{"--export-json", makeFifo(dir + "/log.pmr")};
                         },
                         1, kNotAFormat},
        HostileInputCase{"DayOfRecordFifoNobodyWrites",
                         [](const QString &dir, const QString &catalog) {
                             return QStringList{"--day", "2020-02-29", "--catalog", catalog,
                                                makeFifo(dir + "/log.pmr")};
                         },
                         1, kNotAFormat},
        HostileInputCase{"CatalogFifoNobodyWrites",
                         [](const QString &, const QString &catalog) {
                             // The good file has to go first, as a named pipe cannot be created
                             // over an existing name.
                             QFile::remove(catalogFile(catalog));
                             makeFifo(catalogFile(catalog));
                             return QStringList{"--list-catalog", "--catalog", catalog};
                         },
                         2, "Cannot open the catalog file "},
        HostileInputCase{"CatalogLinkedToDevZero",
                         [](const QString &, const QString &catalog) {
                             QFile::remove(catalogFile(catalog));
                             // The link has an ordinary name while its target never ends, so the
                             // program has to judge what the name leads to and not the name
                             // itself.
                             EXPECT_TRUE(QFile::link("/dev/zero", catalogFile(catalog)));
                             return QStringList{"--list-catalog", "--catalog", catalog};
                         },
                         2, "Cannot open the catalog file "},
        HostileInputCase{"CatalogFolder",
                         [](const QString &, const QString &catalog) {
                             QFile::remove(catalogFile(catalog));
                             EXPECT_TRUE(QDir().mkdir(catalogFile(catalog)));
                             return QStringList{"--list-catalog", "--catalog", catalog};
                         },
                         2, "Cannot open the catalog file "},
        HostileInputCase{"CatalogOf100MBOfEmptyLines",
                         [](const QString &, const QString &catalog) {
                             QFile file(QDir(catalog).filePath(QStringLiteral("syusai.txt")));
                             // Append keeps the good line of the file and puts 100 blocks of 1 MiB
                             // behind it.
                             EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
                             const QByteArray block(1 << 20, '\n');
                             for (int i = 0; i < 100; ++i)
                                 file.write(block);
                             // Stands after all the empty lines, so its place in the listing
                             // proves that the file was read to the end within the memory limit.
                             file.write("焼き魚:150\n");
                             return QStringList{"--list-catalog", "--catalog", catalog};
                         },
                         0, "  焼き魚:150\n", nullptr, true},
        HostileInputCase{"ExportDevUrandom",
                         [](const QString &, const QString &) {
                             // Refused because it is a device. The message is about access and not
                             // about the format, so the bytes are not what decides.
                             return QStringList{"--export-json", "/dev/urandom"};
                         },
                         1, "/dev/urandom へのアクセスは拒否されました。"},
        HostileInputCase{"DayOfDevZero",
                         [](const QString &, const QString &catalog) {
                             return QStringList{"--day", "2020-02-29", "--catalog", catalog,
                                                "/dev/zero"};
                         },
                         1, "/dev/zero へのアクセスは拒否されました。"},
        HostileInputCase{"RecordFolder",
                         [](const QString &dir, const QString &) {
                             return QStringList{"--export-json", dir};
                         },
                         1, "に正しくないパスが含まれています。"},
        // A pipe is still read; one that never ends stops at 1 GiB. Its
        // 16 million entries of 16 million one-byte items all fit in that,
        // and all repeat one key, so only the cap can end it.
        HostileInputCase{"EndlessPipe",
                         [](const QString &, const QString &) {
                             // Four bytes of 1 make the count 0x01010101 = 16,843,009, and the
                             // stream then goes on with the same byte. An entry takes 2 bytes of
                             // key, 4 of count and 2 for each item, about 33.7 MB, so the 1 GiB
                             // limit is passed inside the 32nd entry.
                             return QStringList{"--export-json", "/dev/stdin"};
                         },
                         1, "/dev/stdin へのアクセス中に予期しないエラーが発生しました。",
                         "printf '\\001\\001\\001\\001'; exec tr '\\000' '\\001' < /dev/zero",
                         true},
        // Two thousand million entries cannot fit in what a pipe may give.
        HostileInputCase{"EndlessPipeCountingTooManyEntries",
                         [](const QString &, const QString &) {
                             // The four bytes are 0x7FFFFFFF = 2,147,483,647 in little-endian
                             // order. Even the smallest entry needs 5 bytes, one for an empty key
                             // and four for a count, which makes over 10 GB.
                             return QStringList{"--export-json", "/dev/stdin"};
                         },
                         1, kNotAFormat, "printf '\\377\\377\\377\\177'; exec cat /dev/zero"},
        // The same pseudo-random bytes over and over: a count or a length
        // soon claims more than can follow.
        HostileInputCase{"EndlessRandomPipe",
                         [](const QString &dir, const QString &) {
                             QFile file(dir + "/random.bin");
                             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                             // The fixed seed gives the same bytes on each run and each machine,
                             // as the standard lays down the output of mt19937. A failure can thus
                             // be repeated.
                             std::mt19937 random(20261217);
                             // May start without contents, since the loop below sets each byte.
                             QByteArray block(1 << 20, Qt::Uninitialized);
                             for (char &byte : block)
                                 byte = char(random());
                             file.write(block);
                             return QStringList{"--export-json", "/dev/stdin"};
                         },
                         1, kNotAFormat, "while cat random.bin; do :; done"},
        HostileInputCase{"ImportFromFifoNobodyWrites",
                         [](const QString &dir, const QString &) {
                             // Without a writer the pipe reads as empty, so the message comes from
                             // the JSON parser, which misses its first character.
                             return QStringList{"--import-json", makeFifo(dir + "/log.json"),
                                                dir + "/out.pmr"};
                         },
                         1, "JSON error at character 0: expected '{'"},
        HostileInputCase{"ImportFromDevZero",
                         [](const QString &dir, const QString &) {
                             // Here the file is refused before the parser sees it, unlike the
                             // named pipe above, and no JSON message appears.
                             return QStringList{"--import-json", "/dev/zero", dir + "/out.pmr"};
                         },
                         1, "/dev/zero へのアクセスは拒否されました。"},
        HostileInputCase{"ImportFromDevUrandom",
                         [](const QString &dir, const QString &) {
                             return QStringList{"--import-json", "/dev/urandom", dir + "/out.pmr"};
                         },
                         1, "/dev/urandom へのアクセスは拒否されました。"},
        HostileInputCase{"ImportFromFolder",
                         [](const QString &dir, const QString &) {
                             return QStringList{"--import-json", dir, dir + "/out.pmr"};
                         },
                         1, "に正しくないパスが含まれています。"},
        HostileInputCase{"ImportFromDeletedFolder",
                         [](const QString &dir, const QString &) {
                             // The folder no longer has a name, so the answer is that it was not
                             // found, while the row before, with a folder still in place, is told
                             // that the path is wrong.
                             return QStringList{"--import-json", deletedFolder(dir),
                                                dir + "/out.pmr"};
                         },
                         1, "が見つかりませんでした。"},
        HostileInputCase{"RecordDeletedFolder",
                         [](const QString &dir, const QString &) {
                             return QStringList{"--export-json", deletedFolder(dir)};
                         },
                         1, "が見つかりませんでした。"},
        // 10 million entries of one key in 50 MB: only the first is kept.
        HostileInputCase{"TenMillionRepeatedKeys",
                         [](const QString &dir, const QString &) {
                             const QString log = dir + "/repeated.pmr";
                             QFile file(log);
                             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                             // The count of the first meal comes first and has to match the
                             // entries that follow: 100 writes of a block of 100,000 entries make
                             // the 10,000,000.
                             file.write(RecordBytes().i32(10'000'000));
                             // One entry is 6 bytes: a length of 1, the letter k, and a count of 0
                             // items in four bytes.
                             const QByteArray entry = RecordBytes().u8(1).u8('k').i32(0);
                             QByteArray block;
                             for (int i = 0; i < 100'000; ++i)
                                 block.append(entry);
                             for (int i = 0; i < 100; ++i)
                                 file.write(block);
                             // The counts for the other two meals, both 0. Without them the file
                             // would end too early and be refused instead of exported.
                             file.write(RecordBytes().i32(0).i32(0));
                             return QStringList{"--export-json", log};
                         },
                         0, "\"k\": []", nullptr, true}),
    [](const ::testing::TestParamInfo<HostileInputCase> &info) { return info.param.name; });

// --- JSON ------------------------------------------------------------------------------------

TEST_F(CommandLine, ExportThenImportGivesTheSameRecordFile)
{
    // An ordinary log, an empty one, and one full of awkward texts: a key with U+0000 inside, half
    // a surrogate pair, characters JSON has to escape, an empty key with an empty food, and a text
    // of 300 characters, more than a single length byte can count.
    const MealLog logs[] = {
        leapDayLog(),
        MealLog(),
        makeLog({{units(u"2024\0X"sv), {units(u"\xD800"), units(u"\"\\\n")}}},
                {{QString(), {QString()}}}, {{"20240105", {QString(300, QChar(u'汁'))}}}),
    };
    int index = 0;
    for (const MealLog &log : logs) {
        SCOPED_TRACE(index);
        const QString original = writeLog(QStringLiteral("original%1.pmr").arg(index), log);
        const RunResult exported = run({"--export-json", original});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_EQ(exported.err, QString());

        // The output was decoded and is encoded again here. Half a surrogate pair has no UTF-8
        // form, so it survives this only because the export writes it as an escape.
        const QByteArray json = exported.out.toUtf8();
        QString error;
        const std::optional<MealLog> parsed = mealLogFromJson(json, error);
        ASSERT_TRUE(parsed.has_value()) << error.toStdString();
        // Checked before the import, which tells a fault in the export apart from one in the way
        // back.
        EXPECT_EQ(*parsed, log);

        const QString jsonFile = path(QStringLiteral("log%1.json").arg(index));
        const QString copy = path(QStringLiteral("copy%1.pmr").arg(index));
        writeBytes(jsonFile, json);
        const RunResult imported = run({"--import-json", jsonFile, copy});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_EQ(imported.out, QString());
        // The files are compared byte for byte, which is stricter than comparing the logs: the
        // order of the keys and the way lengths are written must be the same too.
        EXPECT_EQ(readBytes(copy), readBytes(original));
        ++index;
    }
}

TEST_F(CommandLine, ExportReadsALogFromAPipe)
{
    const QString file = writeLog(QStringLiteral("sample.pmr"), sampleLog());
    // The bytes go to the program through its standard input, which is a pipe. It has no size to
    // ask for and cannot be read twice, unlike a file.
    const RunResult result = run({"--export-json", "/dev/stdin"}, {}, readBytes(file));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QString error;
    const std::optional<MealLog> parsed = mealLogFromJson(result.out.toUtf8(), error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(*parsed, sampleLog());
}

// Each import over the log keeps the file it replaces; --list-backups gives
// them newest first, with the days each holds, for a script to pick from.
TEST_F(CommandLine, ImportsKeepBackupsThatListBackupsPrints)
{
    const QString diary = writeLog(QStringLiteral("diary.pmr"), sampleLog());
    const QByteArray sampleBytes = readBytes(diary);
    // Nothing has been replaced yet, so the list is empty.
    EXPECT_EQ(run({"--list-backups", diary}).out, QString());

    const QString emptyJson = path(QStringLiteral("empty.json"));
    writeBytes(emptyJson, R"({"breakfast": {}, "lunch": {}, "dinner": {}})");
    // The first import replaces the sample log and the second the empty log left by the first. So
    // two backups are expected, the empty one newer than the sample.
    for (int i = 0; i < 2; ++i) {
        const RunResult imported = run({"--import-json", emptyJson, diary});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_EQ(imported.err, QString());
    }
    // Read after both imports. The second wrote the same empty log again, so these are also the
    // bytes that the newer backup holds.
    const QByteArray emptyBytes = readBytes(diary);

    const RunResult listed = run({"--list-backups", diary});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.err, QString());
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << listed.out.toStdString();
    const QStringList newest = lines[0].split(u'\t');
    const QStringList oldest = lines[1].split(u'\t');
    // Six fields divided by tabs. The second is the size in bytes, followed by the number of days,
    // the first and last day, and the path. Without the check the indexes below could run past the
    // end.
    ASSERT_EQ(newest.size(), 6);
    ASSERT_EQ(oldest.size(), 6);
    // A log without days gives the count 0 and a dash for both its first and its last day.
    EXPECT_EQ(newest.mid(1, 4), (QStringList{QString::number(emptyBytes.size()), "0", "-", "-"}));
    EXPECT_EQ(oldest.mid(1, 4),
              (QStringList{QString::number(sampleBytes.size()), "2", "2024-01-05", "2024-01-06"}));
    // Equal values are allowed, since the two imports follow each other closely.
    EXPECT_GE(newest[0], oldest[0]);
    // Lies below the data folder that runWith sets, not next to the diary, and carries the diary's
    // file name.
    EXPECT_TRUE(oldest[5].startsWith(home() + QStringLiteral("/.local/share/Pomari/backups/diary.pmr-")));
    EXPECT_EQ(readBytes(oldest[5]), sampleBytes);
}

TEST_F(CommandLine, InvalidJsonWritesNothing)
{
    // The three inputs fail at different stages: a text that breaks off, valid JSON without the
    // dinner, and a food that is a number instead of a text.
    const struct
    {
        const char *name;
        QByteArray json;
    } inputs[] = {
        {"not JSON", "{\"breakfast\": "},
        {"wrong shape", "{\"breakfast\": {}, \"lunch\": {}}"},
        {"item not a text", "{\"breakfast\": {\"20240105\": [252]}, \"lunch\": {}, \"dinner\": {}}"},
    };
    // A log starts each of its three meals with a count of four bytes, so twelve zero bytes make a
    // log without records.
    const QByteArray existing = QByteArray(12, '\0');
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        const QString jsonFile = path(QStringLiteral("bad.json"));
        writeBytes(jsonFile, input.json);

        const QString fresh = path(QStringLiteral("fresh.pmr"));
        // With a target that does not exist yet, no file may appear, not even an empty one.
        RunResult result = run({"--import-json", jsonFile, fresh});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_FALSE(QFile::exists(fresh));

        const QString kept = path(QStringLiteral("kept.pmr"));
        writeBytes(kept, existing);
        // With a target that exists, its bytes must stay. The import thus has to parse its input
        // completely before it touches the output.
        result = run({"--import-json", jsonFile, kept});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_EQ(readBytes(kept), existing);
    }
}

TEST_F(CommandLine, ImportFromMissingJsonFails)
{
    const QString out = path(QStringLiteral("out.pmr"));
    const RunResult result = run({"--import-json", path(QStringLiteral("missing.json")), out});
    EXPECT_EQ(result.exitCode, 1);
    // Names the input, so the message is not about the output file, which does not exist either.
    EXPECT_TRUE(result.err.contains(QStringLiteral("missing.json"))) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// --- The window as a module of its own ---------------------------------------------------

// A copy of the program alone in a folder: the command line needs nothing
// beside it; the window, which it loads from beside it, cannot start and
// says why instead of opening.
TEST_F(CommandLine, ProgramWithoutItsWindowModule)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("alone"))));
    const QString alone = path(QStringLiteral("alone/pomari"));
    // QFile::copy takes the permissions along, so the copy can be run like the original.
    ASSERT_TRUE(QFile::copy(QStringLiteral(POMARI_EXECUTABLE), alone));
    struct Row
    {
        const char *name;
        QStringList arguments;
        int status;
        QString outPart;
        QStringList errParts;
    };
    // The first two rows must work without the module, and the third must fail with a message that
    // names it.
    const Row rows[] = {
        {"Version", {"--version"}, 0, "Pomari ", {}},
        {"DayWithoutLog", {"--day", "2019-01-05", "--catalog", catalogDir()}, 0,
         "合計カロリー：0 kcal\n", {}},
        {"Window", {}, 1, {}, {"Cannot load the window: ", "pomari-window.so"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The offscreen platform rules out a missing display as the cause. If the window did open,
        // it would stay, and the shorter limit of 20 seconds ends such a run earlier.
        const RunResult result = runWith(
            row.arguments, {.display = Display::Offscreen, .timeoutMs = 20000, .program = alone});
        EXPECT_EQ(result.exitCode, row.status) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(row.outPart)) << result.out.toStdString();
        if (row.errParts.isEmpty()) {
            EXPECT_EQ(result.err, QString());
        }
        for (const QString &part : row.errParts)
            EXPECT_TRUE(result.err.contains(part)) << result.err.toStdString();
    }
}

// --- Arguments, output and their failures: one table -----------------------------------

struct CliCase
{
    // The members that follow have defaults that describe a quiet success: exit code 0, nothing
    // printed and no file changed. A row states only where it differs, and in this order, as
    // designated initializers demand.
    const char *name;
    QStringList arguments = {};  // run in a folder holding the files of CliTable::SetUp
    Output output = Output::Captured;
    Display display = Display::Inherited;
    bool rawBytes = false;
    int status = 0;
    QString outPart = {};       // expected in standard output; empty: it must be empty
    QStringList errParts = {};  // expected in standard error; none: it must be empty
    // The file must be new: it is taken out of the listing after the run, and what is left has to
    // match the listing from before.
    QString writes = {};        // the one file the run may create; the others stay as they are
    QStringList locale = {};    // as RunOptions::locale
    // For rows about language: the Japanese message has to replace the English one and not stand
    // beside it.
    QString errAbsent = {};     // must not be in standard error
};

void PrintTo(const CliCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs each row in a prepared folder and compares that folder before and after, so that a mode
// that reads can be seen to write nothing. The rows name their files relative to it.
class CliTable : public CommandLine, public ::testing::WithParamInterface<CliCase>
{
protected:
    void SetUp() override
    {
        // Comes first, as it creates the folders the rest writes into.
        CommandLine::SetUp();
        ASSERT_TRUE(QDir().mkpath(runDir()));
        // Leaves out 食パン, so that the export of 1 March has a food without category and calories.
        writeCatalog(QDir(runDir()).filePath(QStringLiteral("catalog")),
                     {"ごはん:252\n", "鮭の塩焼き:130\n", "冷奴:80\n", "みそ汁:30\n"});
        // writeLog puts its file in the temporary folder above, so the log is copied into the
        // folder the rows run in.
        ASSERT_TRUE(QFile::copy(writeLog(QStringLiteral("leap.pmr"), leapDayLog()), inRun("leap.pmr")));
        // Three foods lie under keys that are no date: two under hello and one under 30 February.
        // The CSV rows expect a warning about 3, also when a range is given.
        ASSERT_TRUE(QFile::copy(writeLog(QStringLiteral("keys.pmr"),
                                         makeLog({{"hello", {"ごはん", "みそ汁"}}, {"20240105", {"ごはん"}}},
                                                 {{"20240230", {"冷奴"}}}, {})),
                                inRun("keys.pmr")));
        ASSERT_TRUE(QFile::copy(
            writeLog(QStringLiteral("cells.pmr"),
                     makeLog({{"20240105", {"=1+1", "a;b", "a\tb", "ごはん"}}}, {}, {})),
            inRun("cells.pmr")));
        // An exported table and an ordinary one. The rows expect different answers: the first is
        // taken as a log without records and brings a warning, the second is refused for its
        // format.
        writeBytes(inRun("days.csv"), "日付,食事,品名\r\n2024-01-05,朝食,ごはん\r\n");
        writeBytes(inRun("plain.csv"), "a,b\n1,2\n");
        // Logs and JSON with one and with two keys that are no date.
        ASSERT_TRUE(QFile::copy(
            writeLog(QStringLiteral("onefood.pmr"), makeLog({{"hello", {"ごはん"}}}, {}, {})),
            inRun("onefood.pmr")));
        ASSERT_TRUE(QFile::copy(
            writeLog(QStringLiteral("twofoods.pmr"), makeLog({{"hello", {"ごはん", "みそ汁"}}}, {}, {})),
            inRun("twofoods.pmr")));
        writeBytes(inRun("onekey.json"),
                   "{\"breakfast\": {\"hello\": []}, \"lunch\": {}, \"dinner\": {}}");
        writeBytes(inRun("twokeys.json"),
                   "{\"breakfast\": {\"hello\": []}, \"lunch\": {\"world\": []}, \"dinner\": {}}");
        writeBytes(inRun("days.json"), mealLogToJson(leapDayLog()));
        // Six keys are no date: the empty one, hello, the one with dashes, 30 February, the one in
        // full-width digits, and the one in year 0. The key with U+0000 inside counts as 6
        // January, and the first and last day of the calendar are valid, so the warning must say
        // 6.
        writeBytes(inRun("keys.json"),
                   "{\"breakfast\": {\"\": [], \"hello\": [], \"2024-01-05\": [], \"20240230\": [], "
                   "\"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94\xEF\xBC\x90\xEF\xBC\x91"
                   "\xEF\xBC\x90\xEF\xBC\x95\": [], \"00000101\": [], \"20240105\": [\"a\"], "
                   "\"20240106\\u0000X\": []}, \"lunch\": {\"99991231\": [], \"00010101\": []}, "
                   "\"dinner\": {}}");
        // The bytes before the bad one are 29 of JSON, numbered 0 to 28, and 3 of 食, numbered 29
        // to 31. The 0xFF is thus byte 32, the number both language rows expect.
        writeBytes(inRun("malformed.json"),
                   "{\"breakfast\": {\"20240105\": [\"\xE9\xA3\x9F\xFF\"]}, \"lunch\": {}, "
                   "\"dinner\": {}}");
        // A log under a name that is not UTF-8.
        const int fd = ::open(badName().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        // The file holds a good log, so its name is the only reason left for the program to refuse
        // it.
        const QByteArray log = readBytes(inRun("leap.pmr"));
        ASSERT_EQ(::write(fd, log.constData(), size_t(log.size())), log.size());
        ::close(fd);
    }

    // QTemporaryDir cannot remove a file whose name is not UTF-8.
    void TearDown() override { ::unlink(badName().constData()); }

    // Joined as bytes after the folder has been encoded, since a QString cannot carry these two.
    // Rows with rawBytes spell the same name as "\\0377\\0376".
    QByteArray badName() const { return QFile::encodeName(runDir()) + "/\xFF\xFE"; }
    QString runDir() const { return path(QStringLiteral("run")); }
    QString inRun(const char *name) const { return QDir(runDir()).filePath(QString::fromUtf8(name)); }

    // Every file of the folder by its raw name, with its bytes; read with
    // the system's calls, as QDir lists no name that is not UTF-8.
    QMap<QByteArray, QByteArray> snapshot() const
    {
        QMap<QByteArray, QByteArray> files;
        const QByteArray dir = QFile::encodeName(runDir());
        DIR *listing = ::opendir(dir.constData());
        EXPECT_NE(listing, nullptr);
        // The condition also ends the loop at once when the folder could not be opened, so a
        // failure gives an empty map and no crash.
        while (const dirent *entry = listing ? ::readdir(listing) : nullptr) {
            // Built from raw bytes and passed straight to open, because a way through QString
            // would change the name that is not UTF-8.
            const QByteArray name = dir + '/' + entry->d_name;
            const int fd = ::open(name.constData(), O_RDONLY);
            EXPECT_GE(fd, 0) << name.toStdString();
            QByteArray bytes;
            char buffer[4096];
            ssize_t got = 0;
            // A read may give less than the buffer holds, so it goes on until 0 for the end or a
            // negative value for an error.
            while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, got);
            if (fd >= 0)
                ::close(fd);
            // A folder reads as EISDIR: its name is kept, its contents are not.
            files.insert(entry->d_name, bytes);
        }
        if (listing)
            ::closedir(listing);
        return files;
    }
};

// Takes a picture of the folder, runs the program once, and compares exit code, both streams and
// the folder. An empty expectation is a check as well: that stream has to be empty.
TEST_P(CliTable, StatusAndMessages)
{
    const CliCase &c = GetParam();
    const QMap<QByteArray, QByteArray> before = snapshot();
    // Thirty seconds are enough for these small files and keep a window that opens by mistake from
    // holding up the table for long.
    const RunResult result =
        runWith(c.arguments, {.workingDir = runDir(), .output = c.output, .display = c.display,
                              .rawBytes = c.rawBytes, .timeoutMs = 30000, .locale = c.locale});
    EXPECT_EQ(result.exitCode, c.status) << result.err.toStdString();
    // The rows that write to the full device or the closed pipe pass here with no text, as nothing
    // of theirs is captured.
    if (c.outPart.isEmpty()) {
        EXPECT_EQ(result.out, QString());
    } else {
        EXPECT_TRUE(result.out.contains(c.outPart)) << result.out.toStdString();
    }
    // For the closed pipe this is the point of the row: exit code 1 without a message.
    if (c.errParts.isEmpty()) {
        EXPECT_EQ(result.err, QString());
    }
    for (const QString &part : c.errParts)
        EXPECT_TRUE(result.err.contains(part)) << result.err.toStdString();
    if (!c.errAbsent.isEmpty()) {
        EXPECT_FALSE(result.err.contains(c.errAbsent)) << result.err.toStdString();
    }

    QMap<QByteArray, QByteArray> after = snapshot();
    if (!c.writes.isEmpty()) {
        // remove gives the number of entries taken out, so 0 means that the file was not created.
        EXPECT_TRUE(after.remove(c.writes.toUtf8()))
            << c.writes.toStdString() << " was not written";
    }
    // Compares the names first, as a missing or extra file then shows by name. The full comparison
    // below covers the bytes, which would be unreadable in a message.
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before) << "a file was changed";
}

const QString kFullDisk = QStringLiteral("cannot write to standard output: No space left on device");
// The line feed in front requires the usage to start on a line of its own, after the message.
const QString kUsage = QStringLiteral("\nUsage: pomari ");
const QString kNotInTheEncoding =
    QStringLiteral("is not valid UTF-8, the character encoding of file names");

// The rows are grouped by subject: failing output, refused arguments, the display, names outside
// the encoding, import, CSV export, and the language of the messages. Refused arguments give 1 and
// a missing catalog gives 2. Many texts are matched in part, so wording after the quoted piece may
// change without breaking a row. In the date range rows both ends count: from and to on 29
// February give that one day.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliTable,
    ::testing::Values(
        // A failed write to standard output is a failure.
        CliCase{.name = "DayToFullDisk",
                .arguments = {"--day", "2020-02-29", "--catalog", "catalog", "leap.pmr"},
                .output = Output::DevFull, .status = 1, .errParts = {kFullDisk}},
        CliCase{.name = "ListCatalogToFullDisk",
                .arguments = {"--list-catalog", "--catalog", "catalog"},
                .output = Output::DevFull, .status = 1, .errParts = {kFullDisk}},
        CliCase{.name = "ExportToFullDisk", .arguments = {"--export-json", "leap.pmr"},
                .output = Output::DevFull, .status = 1, .errParts = {kFullDisk}},
        CliCase{.name = "HelpToFullDisk", .arguments = {"--help"}, .output = Output::DevFull,
                .status = 1, .errParts = {kFullDisk}},
        CliCase{.name = "VersionToFullDisk", .arguments = {"--version"},
                .output = Output::DevFull, .status = 1, .errParts = {kFullDisk}},
        // A reader that went away ends the run quietly, with a failure.
        CliCase{.name = "ExportToClosedPipe", .arguments = {"--export-json", "leap.pmr"},
                .output = Output::ClosedPipe, .status = 1},
        CliCase{.name = "DayToClosedPipe",
                .arguments = {"--day", "2020-02-29", "--catalog", "catalog", "leap.pmr"},
                .output = Output::ClosedPipe, .status = 1},
        // Unknown options, with or without a display.
        CliCase{.name = "UnknownOptionWithoutDisplay",
                .arguments = {"--export-xml", "leap.pmr"}, .display = Display::None,
                .status = 1, .errParts = {"Unknown option 'export-xml'.\nUsage: pomari ", kUsage}},
        CliCase{.name = "UnknownOptionWithDisplay", .arguments = {"--export-xml", "leap.pmr"},
                .display = Display::Offscreen, .status = 1,
                .errParts = {"Unknown option 'export-xml'.\nUsage: pomari "}},
        CliCase{.name = "UnknownOptionInAMode",
                .arguments = {"--list-catalog", "--catalog", "catalog", "--verbose"},
                .status = 1, .errParts = {"Unknown option 'verbose'.\nUsage: pomari "}},
        CliCase{.name = "WindowSystemOptionInAMode",
                .arguments = {"--list-catalog", "-platform", "offscreen"}, .status = 1,
                .errParts = {"-platform applies to the window only, not to --list-catalog\n"
                             "Usage: pomari --list-catalog [--catalog DIR]\n"}},
        CliCase{.name = "CatalogWhereNoCatalogIsRead",
                .arguments = {"--export-json", "leap.pmr", "--catalog", "catalog"},
                .status = 1,
                .errParts = {"--catalog does not apply to --export-json\n"
                             "Usage: pomari --export-json FILE\n"}},
        CliCase{.name = "TwoModes", .arguments = {"--export-json", "leap.pmr", "--list-catalog"},
                .status = 1,
                .errParts = {"--list-catalog and --export-json cannot be used together\n", kUsage}},
        CliCase{.name = "ModeOptionTwice",
                .arguments = {"--export-json", "leap.pmr", "--export-json", "days.json"},
                .status = 1, .errParts = {"--export-json is given more than once\n"}},
        // File arguments a mode does not take.
        CliCase{.name = "ExportTakesNoFileArgument",
                .arguments = {"--export-json", "leap.pmr", "days.json"}, .status = 1,
                .errParts = {"unexpected argument \"days.json\" for --export-json\n"
                             "Usage: pomari --export-json FILE\n"}},
        CliCase{.name = "ListCatalogTakesNoFileArgument",
                .arguments = {"--list-catalog", "leap.pmr"}, .status = 1,
                .errParts = {"unexpected argument \"leap.pmr\" for --list-catalog\n"}},
        CliCase{.name = "DayTakesOneFile",
                .arguments = {"--day", "2020-02-29", "--catalog", "catalog", "leap.pmr", "leap.pmr"},
                .status = 1, .errParts = {"unexpected argument \"leap.pmr\" for --day\n"}},
        CliCase{.name = "ImportTakesOneRecordFile",
                .arguments = {"--import-json", "days.json", "a.pmr", "b.pmr"}, .status = 1,
                .errParts = {"unexpected argument \"b.pmr\" for --import-json\n"}},
        CliCase{.name = "ImportNeedsARecordFile", .arguments = {"--import-json", "days.json"},
                .status = 1,
                .errParts = {"--import-json needs OUT.pmr\n"
                             "Usage: pomari --import-json FILE OUT.pmr\n"}},
        CliCase{.name = "WindowTakesOneFileWithoutDisplay",
                .arguments = {"leap.pmr", "days.json"}, .display = Display::None, .status = 1,
                .errParts = {"unexpected argument \"days.json\" for the window\n"
                             "Usage: pomari [--quick-add] [--catalog DIR] [FILE]\n"}},
        CliCase{.name = "WindowOnAnX11DisplayThatDoesNotAnswer", .arguments = {"leap.pmr"},
                .display = Display::DeadX11, .status = 1,
                .errParts = {"Cannot connect to the display (DISPLAY=:4099, WAYLAND_DISPLAY=)."}},
        CliCase{.name = "WindowOnAWaylandDisplayThatDoesNotAnswer", .arguments = {"leap.pmr"},
                .display = Display::DeadWayland, .status = 1,
                .errParts = {"(DISPLAY=, WAYLAND_DISPLAY=pomari-nowhere-0)."}},
        CliCase{.name = "WindowTakesOneFileWithDisplay", .arguments = {"leap.pmr", "days.json"},
                .display = Display::Offscreen, .status = 1,
                .errParts = {"unexpected argument \"days.json\" for the window\n"}},
        // Help without a display.
        CliCase{.name = "HelpWithoutDisplay", .arguments = {"--help"}, .display = Display::None,
                .outPart = "Usage: pomari [--quick-add] [--catalog DIR] [FILE]\n"
                           "       pomari --day DATE [--nutrients] [--catalog DIR] [FILE]\n"},
        CliCase{.name = "HelpAllWithoutDisplay", .arguments = {"--help-all"},
                .display = Display::None, .outPart = "\n  -platform NAME[:OPTIONS]"},
        CliCase{.name = "HelpAllWithDisplay", .arguments = {"--help-all"},
                .display = Display::Offscreen, .outPart = "\n  -platform NAME[:OPTIONS]"},
        // Names the file name encoding cannot spell.
        CliCase{.name = "ExportOfANameNotInTheEncoding",
                .arguments = {"--export-json", "\\0377\\0376"}, .rawBytes = true, .status = 1,
                .errParts = {"argument \"\\xFF\\xFE\" " + kNotInTheEncoding}},
        CliCase{.name = "ImportToANameNotInTheEncoding",
                .arguments = {"--import-json", "days.json", "\\0377\\0376.pmr"},
                .rawBytes = true, .status = 1,
                .errParts = {"argument \"\\xFF\\xFE.pmr\" " + kNotInTheEncoding}},
        CliCase{.name = "WindowWithANameNotInTheEncoding", .arguments = {"\\0377\\0376"},
                .display = Display::None, .rawBytes = true, .status = 1,
                .errParts = {"argument \"\\xFF\\xFE\" " + kNotInTheEncoding}},
        // What the JSON import says.
        CliCase{.name = "ImportOfMalformedUtf8",
                .arguments = {"--import-json", "malformed.json", "out.pmr"}, .status = 1,
                .errParts = {"malformed.json: JSON error at byte 32: malformed UTF-8\n"}},
        CliCase{.name = "ImportCountsKeysNoDayShows",
                .arguments = {"--import-json", "keys.json", "out.pmr"},
                .errParts = {"warning: no day shows the meals of 6 of the keys"},
                .writes = "out.pmr"},
        // The CSV export.
        CliCase{.name = "ExportCsvOfOneDay",
                .arguments = {"--export-csv", "leap.pmr", "--from", "2020-02-29", "--to",
                              "2020-02-29", "--catalog", "catalog"},
                .outPart = "日付,食事,品名,カテゴリ,kcal\r\n2020-02-29,朝食,ごはん,主食,252\r\n"
                           "2020-02-29,朝食,みそ汁,汁物,30\r\n2020-02-29,夕食,ケーキ,,\r\n"
                           "2020-02-29,夕食,鮭の塩焼き,主菜,130\r\n"},
        CliCase{.name = "ExportCsvFromADayOn",
                .arguments = {"--export-csv", "leap.pmr", "--from", "2020-03-01", "--catalog",
                              "catalog"},
                .outPart = "kcal\r\n2020-03-01,朝食,食パン,,\r\n"},
        CliCase{.name = "ExportCsvCountsFoodsOfKeysThatAreNoDate",
                .arguments = {"--export-csv", "keys.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n2024-01-05,朝食,ごはん,主食,252\r\n",
                .errParts = {"warning: 3 foods left out: their keys are not dates"}},
        // A range reads only its days, yet counts what the whole file holds.
        CliCase{.name = "ExportCsvOfARangeWithoutRecordsInIt",
                .arguments = {"--export-csv", "leap.pmr", "--from", "2030-01-01", "--catalog",
                              "catalog"},
                .outPart = "日付,食事,品名,カテゴリ,kcal\r\n"},
        CliCase{.name = "ExportCsvOfARangeCountsFoodsOfKeysThatAreNoDate",
                .arguments = {"--export-csv", "keys.pmr", "--from", "2024-01-05", "--to",
                              "2024-01-05", "--catalog", "catalog"},
                .outPart = "kcal\r\n2024-01-05,朝食,ごはん,主食,252\r\n",
                .errParts = {"warning: 3 foods left out: their keys are not dates"}},
        CliCase{.name = "ExportCsvOfNoDate",
                .arguments = {"--export-csv", "leap.pmr", "--from", "2020-02-30", "--catalog",
                              "catalog"},
                .status = 1, .errParts = {"--from: YYYY-MM-DD (0001-01-01 to 9999-12-31): 2020-02-30\n"}},
        CliCase{.name = "ExportCsvOfAShortDate",
                .arguments = {"--export-csv", "leap.pmr", "--to", "2020-3-1", "--catalog", "catalog"},
                .status = 1, .errParts = {"--to: YYYY-MM-DD"}},
        CliCase{.name = "ExportCsvOfAReversedRange",
                .arguments = {"--export-csv", "leap.pmr", "--from", "2020-03-01", "--to",
                              "2020-02-29", "--catalog", "catalog"},
                .status = 1, .errParts = {"--from 2020-03-01 is later than --to 2020-02-29\n"}},
        CliCase{.name = "ExportCsvOfACatalogFile",
                .arguments = {"--export-csv", "catalog/syusai.txt", "--catalog", "catalog"},
                .outPart = "日付,食事,品名,カテゴリ,kcal\r\n",
                .errParts = {"warning: catalog/syusai.txt holds no records\n"}},
        CliCase{.name = "ExportCsvOfAnExportedCsvFile",
                .arguments = {"--export-csv", "days.csv", "--catalog", "catalog"},
                .outPart = "日付,食事,品名,カテゴリ,kcal\r\n",
                .errParts = {"warning: days.csv holds no records\n"}},
        CliCase{.name = "ExportCsvOfACsvFileTheReaderRefuses",
                .arguments = {"--export-csv", "plain.csv", "--catalog", "catalog"}, .status = 1,
                .errParts = {"予期しないファイル形式です。"}},
        CliCase{.name = "ExportCsvQuotesCellsSpreadsheetsWouldSplitOrRun",
                .arguments = {"--export-csv", "cells.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n2024-01-05,朝食,\"'=1+1\",,\r\n"
                           "2024-01-05,朝食,\"a;b\",,\r\n2024-01-05,朝食,\"a\tb\",,\r\n"
                           "2024-01-05,朝食,ごはん,主食,252\r\n"},
        CliCase{.name = "ExportCsvToFullDisk",
                .arguments = {"--export-csv", "leap.pmr", "--catalog", "catalog"},
                .output = Output::DevFull, .status = 1, .errParts = {kFullDisk}},
        CliCase{.name = "ExportCsvOfAMissingLog",
                .arguments = {"--export-csv", "missing.pmr", "--catalog", "catalog"}, .status = 1,
                .errParts = {"missing.pmr"}},
        CliCase{.name = "NutrientsOfAnotherMode",
                .arguments = {"--list-catalog", "--nutrients", "--catalog", "catalog"}, .status = 1,
                .errParts = {"--nutrients does not apply to --list-catalog\n"}},
        CliCase{.name = "RangeOfAnotherMode",
                .arguments = {"--export-json", "leap.pmr", "--from", "2020-02-29"}, .status = 1,
                .errParts = {"--from does not apply to --export-json\n"
                             "Usage: pomari --export-json FILE\n"}},
        CliCase{.name = "ImportOfDatesSaysNothing",
                .arguments = {"--import-json", "days.json", "out.pmr"}, .writes = "out.pmr"},
        // The window's own switch.
        CliCase{.name = "QuickAddIsTheWindows",
                .arguments = {"--day", "2020-02-29", "--quick-add"}, .status = 1,
                .errParts = {"--quick-add does not apply to --day\n"}},
        CliCase{.name = "QuickAddTakesNoValue",
                .arguments = {"--quick-add=yes", "leap.pmr"}, .display = Display::None, .status = 1,
                .errParts = {"--quick-add"}},
        // Messages in the locale's language: Japanese for a Japanese locale,
        // English otherwise, with the count's plural; the file errors'
        // Japanese texts in both.
        CliCase{.name = "EnglishOneFoodLeftOut",
                .arguments = {"--export-csv", "onefood.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n",
                .errParts = {"warning: 1 food left out: its key is not a date (YYYYMMDD, "},
                .locale = {"LANG=C"}},
        CliCase{.name = "EnglishTwoFoodsLeftOut",
                .arguments = {"--export-csv", "twofoods.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n",
                .errParts = {"warning: 2 foods left out: their keys are not dates (YYYYMMDD, "},
                .locale = {"LANG=en_US.UTF-8"}},
        CliCase{.name = "JapaneseOneFoodLeftOut",
                .arguments = {"--export-csv", "onefood.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n",
                .errParts = {"警告: 1 品を書き出しませんでした: キーが日付 (YYYYMMDD, "},
                .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "warning"},
        CliCase{.name = "JapaneseTwoFoodsLeftOut",
                .arguments = {"--export-csv", "twofoods.pmr", "--catalog", "catalog"},
                .outPart = "kcal\r\n", .errParts = {"警告: 2 品を書き出しませんでした: "},
                .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "warning"},
        CliCase{.name = "EnglishOneKeyNoDayShows",
                .arguments = {"--import-json", "onekey.json", "out.pmr"},
                .errParts = {"warning: no day shows the meals of 1 key: it is not a date "},
                .writes = "out.pmr", .locale = {"LANG=C"}},
        CliCase{.name = "EnglishTwoKeysNoDayShows",
                .arguments = {"--import-json", "twokeys.json", "out.pmr"},
                .errParts = {"warning: no day shows the meals of 2 of the keys: they are not "},
                .writes = "out.pmr", .locale = {"LANG=C"}},
        CliCase{.name = "JapaneseTwoKeysNoDayShows",
                .arguments = {"--import-json", "twokeys.json", "out.pmr"},
                .errParts = {"警告: 2 個のキーの食事はどの日にも表示されません: "},
                .writes = "out.pmr", .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "warning"},
        CliCase{.name = "EnglishDateRefused", .arguments = {"--day", "2020-02-30"}, .status = 1,
                .errParts = {"--day: YYYY-MM-DD (0001-01-01 to 9999-12-31) or today: 2020-02-30\n"},
                .locale = {"LANG=C"}},
        CliCase{.name = "JapaneseDateRefused", .arguments = {"--day", "2020-02-30"}, .status = 1,
                .errParts = {"--day: YYYY-MM-DD (0001-01-01～9999-12-31) または today を指定してください: "
                             "2020-02-30\n"},
                .locale = {"LANG=ja_JP.UTF-8"}},
        CliCase{.name = "JapaneseFromMessagesAlone", .arguments = {"--day", "2020-02-30"},
                .status = 1, .errParts = {"または today を指定してください"},
                .locale = {"LANG=C", "LC_MESSAGES=ja_JP.UTF-8"}},
        CliCase{.name = "EnglishCatalogMissing",
                .arguments = {"--list-catalog", "--catalog", "nowhere"}, .status = 2,
                .errParts = {"Cannot open the catalog file nowhere/syupomari.txt.\n"},
                .locale = {"LANG=C"}},
        CliCase{.name = "JapaneseCatalogMissing",
                .arguments = {"--list-catalog", "--catalog", "nowhere"}, .status = 2,
                .errParts = {"カタログ ファイル nowhere/syupomari.txt を開けません。\n"},
                .locale = {"LANG=ja_JP.UTF-8"}},
        CliCase{.name = "EnglishKeepsTheFileErrorsJapanese",
                .arguments = {"--export-json", "missing.pmr"}, .status = 1,
                .errParts = {"missing.pmr が見つかりませんでした。\n"}, .locale = {"LANG=C"}},
        CliCase{.name = "JapaneseJsonRefused",
                .arguments = {"--import-json", "malformed.json", "out.pmr"}, .status = 1,
                .errParts = {"malformed.json: JSON のエラー (32 バイト目): UTF-8 として正しくありません\n"},
                .locale = {"LANG=ja_JP.UTF-8"}},
        CliCase{.name = "JapaneseArgumentsRefused",
                .arguments = {"--export-json", "leap.pmr", "--list-catalog"}, .status = 1,
                .errParts = {"--list-catalog と --export-json は同時に指定できません\n"
                             "使い方: pomari [--quick-add] [--catalog DIR] [FILE]\n"
                             "        pomari --day DATE"},
                .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "Usage"},
        CliCase{.name = "JapaneseUnknownOption", .arguments = {"--export-xml"}, .status = 1,
                .errParts = {"使い方: pomari "}, .locale = {"LANG=ja_JP.UTF-8"},
                .errAbsent = "Unknown option"},
        CliCase{.name = "EnglishHelp", .arguments = {"--help"},
                .outPart = "\nPomari: a record of each day's meals and calories\n\nOptions:\n"
                           "  --quick-add ",
                .locale = {"LANG=C"}},
        CliCase{.name = "JapaneseHelp", .arguments = {"--help"},
                .outPart = "\nPomari: 毎日の食事とカロリーの記録\n\nオプション:\n"
                           "  --quick-add          今日の日付でウィンドウを開き",
                .locale = {"LANG=ja_JP.UTF-8"}},
        CliCase{.name = "EnglishWithoutDisplay", .arguments = {}, .display = Display::None,
                .status = 1,
                .errParts = {"No display (DISPLAY and WAYLAND_DISPLAY are unset); start it under a "
                             "virtual display with: xvfb-run -a pomari\n"},
                .locale = {"LANG=C"}, .errAbsent = "ディスプレイ"},
        CliCase{.name = "JapaneseWithoutDisplay", .arguments = {}, .display = Display::None,
                .status = 1, .errParts = {"ディスプレイがありません。xvfb-run -a pomari で起動できます。\n"},
                .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "No display"},
        CliCase{.name = "EnglishDisplayThatDoesNotAnswer", .arguments = {"leap.pmr"},
                .display = Display::DeadX11, .status = 1,
                .errParts = {"Cannot connect to the display (DISPLAY=:4099, WAYLAND_DISPLAY=).\n"},
                .locale = {"LANG=C"}, .errAbsent = "ディスプレイ"},
        CliCase{.name = "JapaneseDisplayThatDoesNotAnswer", .arguments = {"leap.pmr"},
                .display = Display::DeadX11, .status = 1,
                .errParts = {"ディスプレイに接続できません。(DISPLAY=:4099, WAYLAND_DISPLAY=)\n"},
                .locale = {"LANG=ja_JP.UTF-8"}, .errAbsent = "Cannot connect"}),
    [](const ::testing::TestParamInfo<CliCase> &info) { return info.param.name; });

} // namespace
