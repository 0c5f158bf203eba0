#include "cli.h"
#include "commandline.h"
#include "pomariapp.h"

#include <QApplication>

#include <cstdio>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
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
    QApplication app(argc, argv);
    describeApplication();
    CPomariApp pomari(QCoreApplication::arguments());
    if (const std::optional<int> failure = pomari.InitInstance())
        return *failure;
    return pomari.ExitInstance(QApplication::exec());
}
