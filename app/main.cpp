#include "cli.h"
#include "commandline.h"
#include "pomariapp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process with abort() when no platform plugin can connect,
// telling the user to reinstall; a display that does not answer is no
// crash, so it is reported like a missing one.
void exitWhenNoDisplayAnswers(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_previousHandler(type, context, text);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "ディスプレイに接続できません。 / Cannot connect to the display "
                 "(DISPLAY=%s, WAYLAND_DISPLAY=%s).\n",
                 display.constData(), wayland.constData());
    std::_Exit(1);
}

void describeApplication()
{
    QCoreApplication::setApplicationName(CPomariApp::kApplication);
    QCoreApplication::setOrganizationName(CPomariApp::kOrganization);
    QCoreApplication::setApplicationVersion(QStringLiteral(POMARI_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are checked before anything else, so that a wrong one
    // is refused the same way with or without a display.
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.mode != Mode::Window || !commandLine.error.isEmpty()) {
        QCoreApplication app(argc, argv);
        describeApplication();
        return runCommandLine(commandLine);
    }
    if (!hasDisplay()) {
        std::fputs("ディスプレイがありません。xvfb-run -a pomari で起動できます。 / "
                   "No display (DISPLAY and WAYLAND_DISPLAY are unset); "
                   "start it under a virtual display with: xvfb-run -a pomari\n",
                   stderr);
        return 1;
    }
    g_previousHandler = qInstallMessageHandler(exitWhenNoDisplayAnswers);
    CPomariApp::chooseScaling();
    QApplication app(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    describeApplication();
    CPomariApp pomari(QCoreApplication::arguments());
    if (const std::optional<int> failure = pomari.InitInstance())
        return *failure;
    return pomari.ExitInstance(QApplication::exec());
}
