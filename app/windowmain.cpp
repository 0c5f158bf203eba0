/*
 * Runs the window from start to exit: scaling is chosen before QApplication exists, and a failed
 * InitInstance returns its code without entering the event loop.
 */
#include "windowmain.h"

#include "pomariapp.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int pomariWindowMain(int argc, char **argv, void (*applicationCreated)())
{
    CPomariApp::chooseScaling();
    QApplication app(argc, argv);
    applicationCreated();
    CPomariApp pomari(QCoreApplication::arguments());
    if (const std::optional<int> failure = pomari.InitInstance())
        return *failure;
    return pomari.ExitInstance(QApplication::exec());
}
