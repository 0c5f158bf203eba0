#pragma once

#include <QStringList>

// Whether the arguments ask for one of the command-line modes, which need
// no display and create no window.
bool wantsCommandLineMode(const QStringList &arguments);

// Runs the command-line mode the arguments ask for, printing to standard
// output and standard error; returns the process exit status. Needs a
// QCoreApplication.
int runCommandLine(const QStringList &arguments);
