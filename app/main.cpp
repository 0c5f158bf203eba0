#include "cli.h"
#include "commandline.h"
#include "translations.h"
#include "windowmain.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void printError(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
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
    const QString message = commandLineTextWithoutApplication(QT_TRANSLATE_NOOP(
        "CommandLineText", "Cannot connect to the display (DISPLAY=%1, WAYLAND_DISPLAY=%2)."));
    printError(message.arg(QFile::decodeName(display), QFile::decodeName(wayland)));
    std::_Exit(1);
}

void describeApplication()
{
    QCoreApplication::setApplicationName(pomariApplicationName());
    QCoreApplication::setOrganizationName(pomariOrganizationName());
    QCoreApplication::setApplicationVersion(QStringLiteral(POMARI_VERSION));
}

void windowApplicationCreated()
{
    qInstallMessageHandler(g_previousHandler);
    describeApplication();
}

// The window and the libraries it needs are loaded only here, so that the
// command-line modes start with QtCore alone. The module lies at a fixed
// place relative to the program's real path, in the build tree as installed.
int runWindow(int argc, char **argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path module =
        (program.parent_path() / POMARI_WINDOW_MODULE).lexically_normal();
    void *handle = error ? nullptr : dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto windowMain =
        handle ? reinterpret_cast<decltype(&pomariWindowMain)>(dlsym(handle, "pomariWindowMain"))
               : nullptr;
    if (!windowMain) {
        const QString message = commandLineTextWithoutApplication(
            QT_TRANSLATE_NOOP("CommandLineText", "Cannot load the window: %1"));
        printError(message.arg(QString::fromUtf8(error ? error.message().c_str() : dlerror())));
        return 1;
    }
    g_previousHandler = qInstallMessageHandler(exitWhenNoDisplayAnswers);
    return windowMain(argc, argv, windowApplicationCreated);
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are checked before anything else, so that a wrong one
    // is refused the same way with or without a display.
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.mode != Mode::Window || !commandLine.error.isEmpty()) {
        const std::vector<char *> arguments(argv, argv + argc);
        QCoreApplication app(argc, argv);
        describeApplication();
        installCommandLineTranslations();
        // Parsed again for the messages in the user's language, from the
        // arguments as given (the application may take some for itself).
        return runCommandLine(parseCommandLine(int(arguments.size()), arguments.data()));
    }
    if (!hasDisplay()) {
        printError(commandLineTextWithoutApplication(QT_TRANSLATE_NOOP(
            "CommandLineText", "No display (DISPLAY and WAYLAND_DISPLAY are unset); "
                               "start it under a virtual display with: xvfb-run -a pomari")));
        return 1;
    }
    return runWindow(argc, argv);
}
