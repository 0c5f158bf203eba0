// startup_bench: whole-process start-up of the real program against a
// minimal Qt Widgets baseline, in the same run.
//
// Each program is started with QProcess, with no arguments, on the
// offscreen platform (QT_QPA_PLATFORM=offscreen) and with the paintprobe
// library preloaded (LD_PRELOAD). The probe ends the process right after
// its first painted main window and writes a line with CLOCK_MONOTONIC
// instants; the harness reads the same clock just before it starts the
// process, so every figure is "time since the process was started" and
// neither program carries any benchmark code. Both run in the same
// environment: a fresh temporary HOME and XDG folders (no user settings,
// no user catalog) and an empty working folder.
//
// After warm-up rounds, the programs are started in turn, N times each:
// the baseline, the program with no log, the program opening a generated
// 100-year log (its file given on the command line). The report gives
// median, min and max of each phase for all three, and the medians of the
// ratios within each round of the time to the first complete frame:
// program/baseline, and 100-year log/no log.
//
// Usage:
//   startup_bench [--pairs N] [--warmup N] [--timeout S] [--target R]
//                 [--enforce] [--baseline PATH] [--program PATH]
//                 [--probe PATH] [--verbose]
//
// --pairs N     measured rounds (default 20)
// --warmup N    unmeasured rounds first (default 3)
// --timeout S   seconds one start may take before it counts as failed (30)
// --target R    the ratio both medians are compared with (default 1.3)
// --enforce     exit with status 2 when a median ratio is over the target
// --baseline, --program, --probe
//               other files than the ones this build made
// --verbose     print every sample
//
// Exit status: 0 measured, 1 a start failed or bad usage, 2 over the
// target with --enforce.

#include "../benchstats.h"
#include "../centurylog.h"
#include "savelog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#ifndef STARTUP_BASELINE_PATH
#error "STARTUP_BASELINE_PATH must name the startup_baseline executable"
#endif
#ifndef STARTUP_PROGRAM_PATH
#error "STARTUP_PROGRAM_PATH must name the pomari executable"
#endif
#ifndef STARTUP_PROBE_PATH
#error "STARTUP_PROBE_PATH must name the paintprobe library"
#endif

namespace {

using benchstats::median;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// One start, in milliseconds since the harness started the process.
struct Sample
{
    double loaded = 0; // libraries mapped, before main()
    double app = 0;    // application object being constructed
    double paint = 0;  // first paint event of the main window
    double frame = 0;  // that first frame complete
    QString window;    // class and size of the painted window
};

struct Phase
{
    const char *label;
    double Sample::*member;
};

constexpr Phase kPhases[] = {
    {"libraries loaded (before main)", &Sample::loaded},
    {"QApplication constructed", &Sample::app},
    {"first paint event", &Sample::paint},
    {"first frame complete", &Sample::frame},
};

class Runner
{
public:
    Runner(const QString &probe, int timeoutMs) : m_timeoutMs(timeoutMs)
    {
        QDir root(m_root.path());
        for (const char *name : {"home", "config", "data", "cache", "runtime", "cwd"})
            root.mkpath(QLatin1String(name));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        m_workingDir = root.filePath(QStringLiteral("cwd"));

        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                                 "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE",
                                 "QT_DEBUG_PLUGINS", "QT_LOGGING_RULES"})
            m_environment.remove(QLatin1String(name));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("LD_PRELOAD"), probe);
        m_environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             root.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                             root.filePath(QStringLiteral("cache")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                             root.filePath(QStringLiteral("runtime")));
    }

    bool isValid() const { return m_root.isValid(); }

    // Writes the 100-year log into the temporary folder; its path, or an
    // empty text when it cannot be saved.
    QString writeCenturyLog() const
    {
        MealLog log;
        centurylog::fillCentury(log, centurylog::makeCatalogFoods());
        const QString path = QDir(m_root.path()).filePath(QStringLiteral("century.pmr"));
        return saveLog(path, log).ok() ? path : QString();
    }

    // Starts program once and waits for the probe's line; nullopt (with
    // the reason printed) when the start failed.
    std::optional<Sample> run(const QString &program, const QStringList &arguments = {})
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(m_environment);
        process.setWorkingDirectory(m_workingDir);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardInputFile(QProcess::nullDevice());

        const qint64 startNs = monotonicNs();
        process.start();
        if (!process.waitForStarted(m_timeoutMs)) {
            std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", qPrintable(program),
                         qPrintable(process.errorString()));
            return std::nullopt;
        }
        if (!process.waitForFinished(m_timeoutMs)) {
            process.kill();
            process.waitForFinished();
            std::fprintf(stderr,
                         "startup_bench: %s showed no painted main window within %d ms\n%s",
                         qPrintable(program), m_timeoutMs,
                         process.readAllStandardError().constData());
            return std::nullopt;
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        static const QRegularExpression line(QStringLiteral(
            "^paintprobe: loaded=(\\d+) app=(\\d+) paint=(\\d+) frame=(\\d+) (.*)$"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(errors);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
            || !match.hasMatch()) {
            std::fprintf(stderr,
                         "startup_bench: %s ended (status %d) without the probe's line; "
                         "its messages:\n%s\n",
                         qPrintable(program), process.exitCode(), qPrintable(errors));
            return std::nullopt;
        }
        auto since = [&](int group) {
            return double(match.captured(group).toLongLong() - startNs) / 1e6;
        };
        return Sample{since(1), since(2), since(3), since(4), match.captured(5)};
    }

private:
    QTemporaryDir m_root;
    QString m_workingDir;
    QProcessEnvironment m_environment;
    int m_timeoutMs;
};

std::vector<double> column(const std::vector<Sample> &samples, double Sample::*member)
{
    std::vector<double> values;
    for (const Sample &sample : samples)
        values.push_back(sample.*member);
    return values;
}

void printStats(const char *who, const std::vector<double> &values)
{
    std::printf("  %-14s %9.1f %9.1f %9.1f\n", who, median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Start-up to the first painted main window, program against a Qt Widgets baseline."));
    parser.addHelpOption();
    const QCommandLineOption pairsOption(QStringLiteral("pairs"), QStringLiteral("Measured rounds."),
                                         QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption warmupOption(QStringLiteral("warmup"),
                                          QStringLiteral("Unmeasured rounds first."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("Seconds one start may take."),
                                           QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption targetOption(QStringLiteral("target"),
                                          QStringLiteral("Ratio both medians are to meet."),
                                          QStringLiteral("R"), QStringLiteral("1.3"));
    const QCommandLineOption enforceOption(QStringLiteral("enforce"),
                                           QStringLiteral("Exit 2 when over the target."));
    const QCommandLineOption baselineOption(QStringLiteral("baseline"),
                                            QStringLiteral("Baseline executable."),
                                            QStringLiteral("PATH"),
                                            QStringLiteral(STARTUP_BASELINE_PATH));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("Program executable."),
                                           QStringLiteral("PATH"),
                                           QStringLiteral(STARTUP_PROGRAM_PATH));
    const QCommandLineOption probeOption(QStringLiteral("probe"),
                                         QStringLiteral("Probe library to preload."),
                                         QStringLiteral("PATH"),
                                         QStringLiteral(STARTUP_PROBE_PATH));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print every sample."));
    parser.addOptions({pairsOption, warmupOption, timeoutOption, targetOption, enforceOption,
                       baselineOption, programOption, probeOption, verboseOption});
    parser.process(app);

    bool ok = true;
    auto number = [&](const QCommandLineOption &option) {
        bool valid = false;
        const double value = parser.value(option).toDouble(&valid);
        ok = ok && valid && value >= 0;
        return value;
    };
    const int pairs = int(number(pairsOption));
    const int warmups = int(number(warmupOption));
    const int timeoutMs = int(number(timeoutOption) * 1000);
    const double target = number(targetOption);
    if (!ok || pairs < 1 || timeoutMs < 1) {
        std::fprintf(stderr, "startup_bench: bad option value; see --help\n");
        return 1;
    }
    const QString baseline = parser.value(baselineOption);
    const QString program = parser.value(programOption);
    const QString probe = QFileInfo(parser.value(probeOption)).absoluteFilePath();
    for (const QString &file : {baseline, program, probe}) {
        if (!QFileInfo(file).isFile()) {
            std::fprintf(stderr, "startup_bench: %s does not exist; build it first\n",
                         qPrintable(file));
            return 1;
        }
    }

    Runner runner(probe, timeoutMs);
    if (!runner.isValid()) {
        std::fprintf(stderr, "startup_bench: cannot create a temporary folder\n");
        return 1;
    }
    const QString centuryLog = runner.writeCenturyLog();
    if (centuryLog.isEmpty()) {
        std::fprintf(stderr, "startup_bench: cannot write the 100-year log\n");
        return 1;
    }
    const bool verbose = parser.isSet(verboseOption);
    std::printf("startup_bench: offscreen platform, %d warm-up and %d measured rounds "
                "(baseline, program, program with a 100-year log)\n  baseline %s\n"
                "  program  %s\n  probe    %s\n  log      %s (%lld bytes)\n",
                warmups, pairs, qPrintable(baseline), qPrintable(program), qPrintable(probe),
                qPrintable(centuryLog), QFileInfo(centuryLog).size());
    std::fflush(stdout);

    std::vector<Sample> baselineSamples;
    std::vector<Sample> programSamples;
    std::vector<Sample> logSamples;
    std::vector<double> programRatios;
    std::vector<double> logRatios;
    for (int i = 0; i < warmups + pairs; ++i) {
        const std::optional<Sample> a = runner.run(baseline);
        if (!a)
            return 1;
        const std::optional<Sample> b = runner.run(program);
        if (!b)
            return 1;
        const std::optional<Sample> c = runner.run(program, {centuryLog});
        if (!c)
            return 1;
        if (i == 0)
            std::printf("  windows painted: baseline %s, program %s, with the log %s\n",
                        qPrintable(a->window), qPrintable(b->window), qPrintable(c->window));
        const bool measured = i >= warmups;
        if (verbose)
            std::printf("  %s %2d  baseline %7.1f ms  program %7.1f ms  with the log %7.1f ms\n",
                        measured ? "round " : "warmup", measured ? i - warmups + 1 : i + 1,
                        a->frame, b->frame, c->frame);
        if (!measured)
            continue;
        baselineSamples.push_back(*a);
        programSamples.push_back(*b);
        logSamples.push_back(*c);
        programRatios.push_back(b->frame / a->frame);
        logRatios.push_back(c->frame / b->frame);
    }

    std::printf("\nmilliseconds since the process was started\n");
    for (const Phase &phase : kPhases) {
        std::printf("%-39s %9s %9s %9s\n", phase.label, "median", "min", "max");
        printStats("baseline", column(baselineSamples, phase.member));
        printStats("program", column(programSamples, phase.member));
        printStats("with the log", column(logSamples, phase.member));
    }
    bool met = true;
    const auto report = [&](const char *what, const std::vector<double> &ratios) {
        const double ratio = median(ratios);
        met = met && ratio <= target;
        std::printf("first frame, %s: median of %d ratios %.2f (min %.2f, max %.2f); "
                    "target <= %.2f: %s\n",
                    what, pairs, ratio, *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), target,
                    ratio <= target ? "met" : "NOT met");
    };
    std::printf("\n");
    report("program/baseline", programRatios);
    report("100-year log/no log", logRatios);
    return parser.isSet(enforceOption) && !met ? 2 : 0;
}
