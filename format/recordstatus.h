#pragma once

#include "filestatus.h"

// Why reading or writing a record file failed: the file system's causes,
// with the same values as FileError, and the record layout's own. Each
// cause picks the message the user sees; see openFailureMessage and
// saveFailureMessage.
enum class RecordError {
    None = int(FileError::None),
    FileNotFound = int(FileError::FileNotFound),
    BadPath = int(FileError::BadPath),
    AccessDenied = int(FileError::AccessDenied),
    SharingViolation = int(FileError::SharingViolation),
    DiskFull = int(FileError::DiskFull),
    HardwareIO = int(FileError::HardwareIO),
    FileGeneric = int(FileError::FileGeneric),
    OtherOwner = int(FileError::OtherOwner),
    EndOfFile,        // the file ends inside a count, a length or a text
    BadFormat,        // a length the format refuses
};

constexpr RecordError recordError(FileError error) { return RecordError(int(error)); }

struct RecordStatus
{
    RecordError error = RecordError::None;
    QString path;     // the file concerned, for the messages that name it
    // For a file written: false when it is in place but the folder could
    // not be synced, so that a power cut may still undo the rename.
    bool durable = true;

    bool ok() const { return error == RecordError::None; }
    bool operator==(const RecordStatus &) const = default;
};

inline RecordStatus recordStatus(const FileStatus &file)
{
    return {recordError(file.error), file.path, file.durable};
}

// The message shown when opening a log failed with this status.
QString openFailureMessage(const RecordStatus &status);
// The message shown when saving a log failed with this status.
QString saveFailureMessage(const RecordStatus &status);
