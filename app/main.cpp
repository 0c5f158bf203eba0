#include "cli.h"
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

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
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
    if (wantsCommandLineMode(argumentsOf(argc, argv))) {
        QCoreApplication app(argc, argv);
        describeApplication();
        return runCommandLine(QCoreApplication::arguments());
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
