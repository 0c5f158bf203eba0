#pragma once

#include "atomicfile.h"
#include "mealtable.h"
#include "recordstatus.h"

// Writes log to path in the record layout, atomically (see
// writeFileAtomically).
RecordStatus saveLog(const QString &path, const MealLog &log,
                     OwnerChange ownerChange = OwnerChange::Refuse,
                     Destination destination = Destination::UserChosen);
