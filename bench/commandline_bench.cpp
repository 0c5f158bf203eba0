// Command-line benchmark: the whole pomari process on logs made by the
// century generator with the shipped catalog's names, each figure against
// its baseline in the same run, the sides interleaved.
//
//   version  pomari --version against a QtCore program that prints one line
//            (this program started again with --print-line): what starting
//            the command line costs beyond QtCore itself
//   day   pomari --day on a 1,000-year log, against a process that reads and
//         checks the same file and builds no table (this program started
//         again with --validate FILE), and against pomari --day without a
//         log (what starting the program costs): wall and CPU of the whole
//         process
//   csv   the CSV export of a 100-year log written to a file through the
//         checked atomic write, against the same write of the same bytes
//         already in memory (in this process: wall and CPU); and the peak
//         resident memory of pomari --export-csv on a 10-year and a 100-year
//         log
//
//   commandline_bench [--reps N] [--only version,day,csv] [--pomari PROGRAM] [--keep DIR]
//
// --pomari runs another build of the program on the same files, for figures
// before and after a change.

#include "atomicfile.h"
#include "benchstats.h"
#include "centurylog.h"
#include "csvexport.h"
#include "loadlog.h"
#include "recordfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

using benchstats::median;
using benchstats::Sample;

[[noreturn]] void die(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "commandline_bench: %s %s\n", what, qPrintable(detail));
    std::exit(3);
}

std::string text(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

// What one child process took: wall time from its start to its end and
// its CPU time (user and system, all threads).
Sample runChild(const std::vector<std::string> &arguments, const char *output = "/dev/null")
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const benchstats::Clock::time_point start = benchstats::Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        die("cannot start", QString::fromStdString(arguments[0]));
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        die("cannot wait for", QString::fromStdString(arguments[0]));
    Sample run;
    run.wall = benchstats::secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("failed:", QString::fromStdString(arguments[0] + " " + arguments[1]));
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// The peak resident memory of a run, in KiB. A child's own peak would count
// this process's memory too (the kernel keeps the peak of the memory the
// child had before its exec, which was this process's), so the run is
// started by /usr/bin/time, whose small process starts the program.
double peakMemoryKb(const std::vector<std::string> &arguments, const QString &root,
                    const char *output)
{
    const std::string report = text(root + QStringLiteral("/peak.txt"));
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    runChild(timed, output);
    QFile file(QString::fromStdString(report));
    if (!file.open(QIODevice::ReadOnly))
        die("cannot read", file.fileName());
    return file.readAll().trimmed().toDouble();
}

// The child side of the baseline: reads and checks the whole file as the
// program's read does, keeping no entry.
int validate(const QString &path)
{
    MealLog log;
    const RecordStatus status = loadLog(path, log, [](QStringView) { return false; });
    return status.ok() ? 0 : 1;
}

// The child side of the --version baseline.
int printLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::puts("Pomari");
    return 0;
}

void writeLog(const QString &path, int days, const centurylog::CatalogFoods &foods)
{
    MealLog log;
    centurylog::fillDays(log, foods, days);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !writeRecords(out, log).ok())
        die("cannot write", path);
}

void printSides(const char *title, const std::vector<std::pair<const char *, std::vector<Sample>>> &sides)
{
    std::printf("%s\n", title);
    const std::vector<Sample> &first = sides.front().second;
    for (const auto &[name, samples] : sides) {
        std::printf("  %-44s wall %s (min %s)  CPU %s", name,
                    benchstats::formatSeconds(benchstats::medianWall(samples)).c_str(),
                    benchstats::formatSeconds(benchstats::minWall(samples)).c_str(),
                    benchstats::formatSeconds(benchstats::medianCpu(samples)).c_str());
        if (&samples != &first)
            std::printf("  | first side / this: wall %.2fx, CPU %.2fx (paired medians)",
                        benchstats::pairedRatio(first, samples, &Sample::wall),
                        benchstats::pairedRatio(first, samples, &Sample::cpu));
        std::printf("\n");
    }
}

void benchVersion(const std::string &pomari, const std::string &self, int reps)
{
    const std::vector<std::vector<std::string>> commands = {{pomari, "--version"}, {self, "--print-line"}};
    const std::vector<std::vector<Sample>> samples = benchstats::interleave(
        reps, commands.size(), [&](size_t side) { return runChild(commands[side]); });
    printSides("--version (whole processes)", {{"pomari --version", samples[0]},
                                               {"a QtCore program printing one line", samples[1]}});
    std::printf("  goal: within 1.3x the QtCore program\n");
}

void benchDay(const QString &root, const std::string &pomari, const std::string &self, int reps,
              const centurylog::CatalogFoods &foods)
{
    const QString log = root + QStringLiteral("/millennium.pmr");
    writeLog(log, centurylog::millenniumDays(), foods);
    std::printf("1,000-year log: %s, %.1f MB\n", qPrintable(log), double(QFile(log).size()) / 1e6);
    const std::string catalog = POMARI_SOURCE_CATALOG_DIR;
    const std::string day = "2500-06-15";
    const std::vector<std::vector<std::string>> commands = {
        {pomari, "--day", day, "--catalog", catalog, text(log)},
        {self, "--validate", text(log)},
        {pomari, "--day", day, "--catalog", catalog},
    };
    const std::vector<std::vector<Sample>> samples = benchstats::interleave(
        reps, commands.size(), [&](size_t side) { return runChild(commands[side]); });
    printSides("--day on the 1,000-year log (whole processes)",
               {{"pomari --day DATE LOG", samples[0]},
                {"checking read of LOG that keeps nothing", samples[1]},
                {"pomari --day DATE without a log", samples[2]}});
    std::printf("  goals: within 2x the checking read; under 150 ms wall on a quiet machine\n");
}

void writeThrough(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    if (!writeFileAtomically(path, write).ok())
        die("cannot write", path);
}

void benchCsv(const QString &root, const std::string &pomari, int reps,
              const centurylog::CatalogFoods &foods)
{
    FoodCatalog catalog;
    if (catalog.LoadFoodCatalog(QStringLiteral(POMARI_SOURCE_CATALOG_DIR)))
        die("cannot read the shipped catalog");
    MealLog century;
    centurylog::fillDays(century, foods, centurylog::kDays);
    const QByteArray bytes = exportCsv(century, catalog).bytes;
    const QString exported = root + QStringLiteral("/export.csv");
    const QString copied = root + QStringLiteral("/copy.csv");
    const std::vector<std::vector<Sample>> samples =
        benchstats::interleave(reps, 2, [&](size_t side) {
            const benchstats::Stopwatch watch;
            if (side == 0) {
                writeThrough(exported, [&](QIODevice &device) {
                    return writeCsv([&device](QByteArrayView block) {
                               return device.write(block.data(), block.size()) == block.size();
                           },
                                    century, catalog)
                        .ok;
                });
            } else {
                writeThrough(copied, [&](QIODevice &device) {
                    return device.write(bytes) == bytes.size();
                });
            }
            return watch.stop();
        });
    const QByteArray title =
        QStringLiteral("CSV export of the 100-year log, %1 MB (in this process)")
            .arg(double(bytes.size()) / 1e6, 0, 'f', 1)
            .toUtf8();
    printSides(title.constData(), {{"writeCsv through writeFileAtomically", samples[0]},
                                   {"the same bytes through writeFileAtomically", samples[1]}});
    std::printf("  goal: within 2x writing the same bytes\n");

    std::printf("Peak resident memory of pomari --export-csv (median of %d runs)\n", reps);
    for (const int days : {centurylog::kDays / 10, centurylog::kDays}) {
        const QString log = root + QStringLiteral("/days-%1.pmr").arg(days);
        writeLog(log, days, foods);
        const std::vector<std::vector<std::string>> commands = {
            {pomari, "--export-csv", text(log), "--catalog", POMARI_SOURCE_CATALOG_DIR},
            {pomari, "--day", "2000-01-01", "--catalog", POMARI_SOURCE_CATALOG_DIR, text(log)},
        };
        std::vector<double> exportKb, dayKb;
        for (int r = 0; r < reps; ++r) {
            exportKb.push_back(peakMemoryKb(commands[0], root, text(exported).c_str()));
            dayKb.push_back(peakMemoryKb(commands[1], root, "/dev/null"));
        }
        std::printf("  %6d days, log %5.1f MB, CSV %5.1f MB: --export-csv %6.1f MB, "
                    "--day of the same log %6.1f MB\n",
                    days, double(QFile(log).size()) / 1e6, double(QFile(exported).size()) / 1e6,
                    median(exportKb) / 1024, median(dayKb) / 1024);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--validate") == 0)
        return validate(QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--print-line") == 0)
        return printLine(argc, argv);

    int reps = 11;
    bool version = true;
    bool day = true;
    bool csv = true;
    std::string pomari = POMARI_EXECUTABLE;
    QString keepDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            const std::string only = argv[++i];
            version = only.find("version") != std::string::npos;
            day = only.find("day") != std::string::npos;
            csv = only.find("csv") != std::string::npos;
        } else if (arg == "--pomari" && i + 1 < argc) {
            pomari = argv[++i];
        } else if (arg == "--keep" && i + 1 < argc) {
            keepDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--reps N] [--only version,day,csv] [--pomari PROGRAM] "
                                 "[--keep DIR]\n", argv[0]);
            return 1;
        }
    }
    std::unique_ptr<QTemporaryDir> temp;
    QString root = keepDir;
    if (root.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pomari-bench-XXXXXX"));
        if (!temp->isValid())
            die("cannot create a temporary folder");
        root = temp->path();
    }
    QDir().mkpath(root);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("load average before: %s\nprogram: %s, %d repetitions per side\n",
                benchstats::loadAverageLine().c_str(), pomari.c_str(), reps);
    const centurylog::CatalogFoods foods = centurylog::makeCatalogFoods();
    if (version)
        benchVersion(pomari, self, reps);
    if (day)
        benchDay(root, pomari, self, reps, foods);
    if (csv)
        benchCsv(root, pomari, reps, foods);
    std::printf("load average after: %s\n", benchstats::loadAverageLine().c_str());
    return 0;
}
