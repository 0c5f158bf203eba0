#pragma once

// The window's entry point, exported by the window module that the pomari
// program loads for window mode only. It builds the QApplication from the
// arguments, calls applicationCreated as soon as the application exists,
// and runs the window to its end; returns the exit status.
extern "C" int pomariWindowMain(int argc, char **argv, void (*applicationCreated)());
