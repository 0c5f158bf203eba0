/*
 * Saves a log through writeFileAtomically; its callback returns only ok(), so the cause reported
 * is writeFileAtomically's, not writeRecords'.
 */
#include "savelog.h"

#include "recordfile.h"

RecordStatus saveLog(const QString &path, const MealLog &log, OwnerChange ownerChange,
                     Destination destination)
{
    return recordStatus(writeFileAtomically(
        path, [&log](QIODevice &device) { return writeRecords(device, log).ok(); }, ownerChange,
        destination));
}
