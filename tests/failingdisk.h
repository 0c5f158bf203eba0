#pragma once

// A disk that fails once on request. A test program built with
// failingdisk.cpp supplies the system's fsync and openat itself, passing
// every call on to the system except the one a test asked to fail. The
// program's libraries are linked in statically, so their calls come here.

// What a failing sync is made on.
enum class SyncedKind { File, Folder };

// Makes the next fsync of a file, or of a folder, fail with error.
void failNextSync(SyncedKind kind, int error);
// Makes the next open of a file without a name (O_TMPFILE) fail with
// error, as on a file system that cannot make one.
void refuseNextUnnamedFile(int error);
// Whether a failure asked for has not happened yet.
bool failurePending();
