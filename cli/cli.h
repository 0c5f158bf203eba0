#pragma once

struct CommandLine;

// Runs a command-line mode, or refuses arguments parseCommandLine refused,
// printing to standard output and standard error; returns the process exit
// status. A failed write to standard output is a failure. Needs a
// QCoreApplication for the modes.
int runCommandLine(const CommandLine &commandLine);
