#pragma once

// A disk that fails once on request. A test program built with
// failingdisk.cpp supplies the system's fsync and openat itself, passing
// every call on to the system except the one a test asked to fail. It also
// supplies write, to fill the disk part-way through a file. The
// program's libraries are linked in statically, so their calls come here.

// What a failing sync is made on.
enum class SyncedKind { File, Folder };

// Makes the next fsync of a file, or of a folder, fail with error.
void failNextSync(SyncedKind kind, int error);
// Makes the next open of a file without a name (O_TMPFILE) fail with
// error, as on a file system that cannot make one.
void refuseNextUnnamedFile(int error);
// Lets the next writes to regular files put bytes more bytes on the disk,
// the one that crosses the mark taking only what fits, then fails the next
// write with error, as a disk that fills up or breaks part-way.
void failWritesAfter(long long bytes, int error);
// Whether a failure asked for has not happened yet.
bool failurePending();
