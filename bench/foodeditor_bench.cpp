// The food editor (食品の登録と編集) with a 10,000-food catalog: opening it
// with the 100-year log against opening it with no log, and each keystroke
// in its filter with the 100-year log open. The real dialog, in-process on
// the offscreen platform. Openings are interleaved (no log, 100-year log,
// no log, ...) so that a change of machine load hits both sides; every
// figure is wall and whole-process CPU time, and the load average is
// printed before and after.
//
//   foodeditor_bench [PAIRS]   (default 15 pairs)

#include "benchstats.h"
#include "centurylog.h"
#include "foodcatalog.h"
#include "foodeditor.h"
#include "foodeditordialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace {

using benchstats::median;

constexpr int kFoodsPerCategory = 2500;

// The century log's foods, less the first two variants of each category
// (which the log then holds as foods no list knows), padded with variants
// of the base foods to 10,000 names.
bool writeCatalog(const QString &dir)
{
    const centurylog::CatalogFoods foods = centurylog::makeCatalogFoods();
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
        const std::vector<centurylog::Food> &pool = foods[size_t(category)];
        QByteArray bytes;
        int written = 0;
        for (size_t i = 0; i < pool.size(); ++i) {
            if (i == 1 || i == 3)
                continue;
            bytes += (pool[i].name + u':' + pool[i].kcal + u'\n').toUtf8();
            ++written;
        }
        for (int i = 0; written < kFoodsPerCategory; ++i, ++written) {
            const centurylog::Food &base = pool[size_t(i) % pool.size()];
            bytes += QStringLiteral("%1 その%2:%3\n").arg(base.name).arg(i).arg(base.kcal).toUtf8();
        }
        QFile file(QDir(dir).filePath(FoodCatalog::fileNames()[size_t(category)]));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

double nowMs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

struct Timing
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Times what runs between construction and add().
class Stopwatch
{
public:
    Stopwatch() : m_wall(nowMs(CLOCK_MONOTONIC)), m_cpu(nowMs(CLOCK_PROCESS_CPUTIME_ID)) {}
    void addTo(Timing &timing) const
    {
        timing.wall.push_back(nowMs(CLOCK_MONOTONIC) - m_wall);
        timing.cpu.push_back(nowMs(CLOCK_PROCESS_CPUTIME_ID) - m_cpu);
    }

private:
    double m_wall;
    double m_cpu;
};

void settle(QWidget &dialog)
{
    QApplication::processEvents();
    dialog.repaint();
    QApplication::processEvents();
}

// Reads the catalog and opens the dialog on log, as the program's command
// does, until it has painted.
std::unique_ptr<FoodEditorDialog> open(const QString &catalogDir, const MealLog &log, Timing &timing)
{
    const Stopwatch stopwatch;
    std::optional<FoodEditor> editor = FoodEditor::read(catalogDir, nullptr);
    if (!editor)
        return nullptr;
    auto dialog = std::make_unique<FoodEditorDialog>(std::move(*editor), log, catalogDir, catalogDir);
    dialog->show();
    settle(*dialog);
    stopwatch.addTo(timing);
    return dialog;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QStringLiteral("unknown");
}

void report(const char *what, const Timing &timing)
{
    std::printf("  %-32s wall median %7.2f ms, max %7.2f ms; CPU median %7.2f ms, max %7.2f ms\n",
                what, median(timing.wall), *std::max_element(timing.wall.begin(), timing.wall.end()),
                median(timing.cpu), *std::max_element(timing.cpu.begin(), timing.cpu.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    QTemporaryDir dir;
    if (!dir.isValid() || !writeCatalog(dir.path())) {
        std::fprintf(stderr, "cannot write the catalog into %s\n", qPrintable(dir.path()));
        return 1;
    }
    const MealLog noLog;
    MealLog century;
    centurylog::fillCentury(century, centurylog::makeCatalogFoods());

    // Typed one key at a time, then taken back: the last key shows the
    // whole catalog again.
    const QString typed = QStringLiteral("さばの");
    Timing withoutLog, withLog, keystrokes;
    Timing warmUp;
    open(dir.path(), noLog, warmUp);
    open(dir.path(), century, warmUp);
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        open(dir.path(), noLog, withoutLog);
        const std::unique_ptr<FoodEditorDialog> dialog = open(dir.path(), century, withLog);
        if (!dialog) {
            std::fprintf(stderr, "cannot read the catalog back\n");
            return 1;
        }
        ratios.push_back(withLog.wall.back() / withoutLog.wall.back());
        auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        const auto timeKey = [&](Qt::Key key, const QString &text) {
            const Stopwatch stopwatch;
            QTest::sendKeyEvent(QTest::Click, filter, key, text, Qt::NoModifier);
            settle(*dialog);
            stopwatch.addTo(keystrokes);
        };
        for (const QChar c : typed)
            timeKey(Qt::Key_unknown, QString(c));
        for (qsizetype i = 0; i < typed.size(); ++i)
            timeKey(Qt::Key_Backspace, {});
    }
    std::printf("food editor, %d-food catalog, %d interleaved pairs\n",
                kFoodsPerCategory * FoodCatalog::kCategoryCount, pairs);
    report("open, no log", withoutLog);
    report("open, 100-year log", withLog);
    const double ratio = median(ratios);
    std::printf("  open ratio, 100-year log / no log (median of pairs): %.3fx  (target <= 1.2x: %s)\n",
                ratio, ratio <= 1.2 ? "met" : "NOT met");
    report("filter keystroke, 100-year log", keystrokes);
    // Wall time on a loaded machine holds other processes' turns; the
    // process's CPU time is what the keystroke itself costs.
    const double slowest = *std::max_element(keystrokes.cpu.begin(), keystrokes.cpu.end());
    std::printf("  slowest keystroke, CPU %.2f ms  (target <= 20 ms: %s)\n", slowest,
                slowest <= 20 ? "met" : "NOT met");
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
