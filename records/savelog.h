#pragma once

#include "mealtable.h"
#include "recordstatus.h"

#include <functional>

class QIODevice;

// Whether a file may be replaced when its owner and group cannot be kept:
// the new file would then belong to whoever saves it.
enum class OwnerChange { Refuse, Allow };

// Replaces the file at path with the bytes write puts on the device it is
// given, or leaves it byte for byte as it was. The bytes go to a new file
// in the same folder; every write is checked, the new file takes the old
// one's owner, group and mode (setgid included) and is synced to disk, then
// renamed over the old one, and the folder is synced so that the rename
// survives a power cut. A symbolic link is followed and stays a link.
//
// Refused, with nothing written: an existing target that is not a regular
// file (BadPath), and, unless ownerChange allows it, a file whose owner or
// group this process cannot give the new file (OtherOwner). write returns
// false when it fails for a reason of its own; the device's write errors are
// found without it.
RecordStatus writeFileAtomically(const QString &path,
                                 const std::function<bool(QIODevice &)> &write,
                                 OwnerChange ownerChange = OwnerChange::Refuse);

// Writes log to path in the record layout, atomically as above.
RecordStatus saveLog(const QString &path, const MealLog &log,
                     OwnerChange ownerChange = OwnerChange::Refuse);
