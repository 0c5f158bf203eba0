#include "cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pomari"));
    QCoreApplication::setApplicationVersion(QStringLiteral(POMARI_VERSION));
    return runCommandLine(QCoreApplication::arguments());
}
