// paintprobe: a tiny library preloaded (LD_PRELOAD) into a Qt Widgets
// program by startup_bench, so that the program's start-up can be timed
// from outside without any benchmark code in the program itself.
//
// It notes four CLOCK_MONOTONIC instants:
//   loaded  its own constructor ran: the executable and every shared
//           library are mapped and relocated, main() has not run yet;
//   app     the QCoreApplication (or QApplication) is being constructed
//           (a Q_COREAPP_STARTUP_FUNCTION: Qt calls it from inside the
//           application object's constructor);
//   paint   the first QEvent::Paint delivered to a top-level QMainWindow
//           (seen by an event filter on the application object, which sees
//           every event of the GUI thread);
//   frame   the first event-loop turn after that paint: the whole window,
//           children included, has been painted and flushed.
// At "frame" it writes one line to stderr and ends the process at once
// with _exit(0), so that nothing the program does on exit is measured:
//
//   paintprobe: loaded=NS app=NS paint=NS frame=NS class=NAME size=WxH
//
// NS are nanoseconds of CLOCK_MONOTONIC, the clock the harness reads just
// before it starts the process, so each instant is comparable with it.

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 loadedNs = 0;
qint64 appNs = 0;
qint64 paintNs = 0;

[[noreturn]] void reportAndExit(const QWidget *window)
{
    const qint64 frameNs = monotonicNs();
    char line[512];
    const int length = std::snprintf(
        line, sizeof line,
        "paintprobe: loaded=%lld app=%lld paint=%lld frame=%lld class=%s size=%dx%d\n",
        static_cast<long long>(loadedNs), static_cast<long long>(appNs),
        static_cast<long long>(paintNs), static_cast<long long>(frameNs),
        window->metaObject()->className(), window->width(), window->height());
    if (length > 0) {
        // One write of a short line: atomic on a pipe, so it is never
        // interleaved with the program's own messages.
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, line, std::min<size_t>(size_t(length), sizeof line - 1));
    }
    ::_exit(0);
}

class FirstPaintFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            const auto *window = qobject_cast<const QMainWindow *>(watched);
            if (window && window->isWindow()) {
                m_seen = true;
                paintNs = monotonicNs();
                // The window's own paint event comes first; its children
                // are painted and the backing store flushed in the same
                // pass. A queued call runs once that pass is over.
                QMetaObject::invokeMethod(
                    this, [window] { reportAndExit(window); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void noteLoaded()
{
    loadedNs = monotonicNs();
}

void installFirstPaintFilter()
{
    appNs = monotonicNs();
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintFilter(app));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(noteLoaded)
Q_COREAPP_STARTUP_FUNCTION(installFirstPaintFilter)
