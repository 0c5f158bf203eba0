#pragma once

#include "filestatus.h"

#include <functional>

class QIODevice;

// Whether a file may be replaced when its owner and group cannot be kept:
// the new file would then belong to whoever saves it.
enum class OwnerChange { Refuse, Allow };

// Whose file is written. A file the user chose may be reached through a
// symbolic link, which is followed, and may belong to someone else (see
// OwnerChange). A file the program keeps for itself, as its crash copies,
// is written only over the user's own regular file at that very name: a
// link or another user's file there is refused, since anyone able to write
// into the folder could have put it there to have another file replaced.
enum class Destination { UserChosen, ProgramOwn };

// Replaces the file at path with the bytes write puts on the device it is
// given, or leaves it byte for byte as it was. The bytes go to a new file
// in the same folder; every write is checked, the new file takes the old
// one's owner, group and mode (setgid included) and is synced to disk, then
// renamed over the old one, and the folder is synced so that the rename
// survives a power cut.
//
// The new file has no name until it is complete where the file system
// allows that; otherwise, and for the moment before the rename, it has a
// short name of fixed length (see isTemporaryName), so that a name as long
// as the system allows can still be saved. Such files that runs which died
// left behind in the folder are removed.
//
// Refused, with nothing written: an existing target that is not a regular
// file (BadPath), and, unless ownerChange allows it, a file whose owner or
// group this process cannot give the new file (OtherOwner). write returns
// false when it fails for a reason of its own; the device's write errors are
// found without it. When the file is in place but the folder could not be
// synced the status is ok() but not durable.
FileStatus writeFileAtomically(const QString &path,
                               const std::function<bool(QIODevice &)> &write,
                               OwnerChange ownerChange = OwnerChange::Refuse,
                               Destination destination = Destination::UserChosen);

// Whether name is one the atomic write gives its new files for a moment.
bool isTemporaryName(const QString &name);
// Removes from folder such files that runs which died left behind.
void removeStaleTemporaryFiles(const QString &folder);

// Why an existing file may not be written through by this program: the
// cases where someone else could have put it there in place of its own.
enum class UnsafeFile { None, Link, NotRegular, OtherOwner, HardLinked };

// Opens the existing file name inside folder (a descriptor, or AT_FDCWD
// for a path) with flags, never through a symbolic link, and only when it
// is the user's own regular file with no other name. Returns the
// descriptor, or -1 with errno set and, when the file is there but must
// not be used, unsafe saying why.
int openOwnFile(int folder, const QByteArray &name, int flags, UnsafeFile &unsafe);
