#pragma once

#include <QString>

class QFileDevice;

// Why reading or writing a record file failed. Each cause picks the message
// the user sees; see openFailureMessage and saveFailureMessage.
enum class RecordError {
    None,
    EndOfFile,        // the file ends inside a count, a length or a text
    BadFormat,        // a length the format refuses
    FileNotFound,
    BadPath,
    AccessDenied,
    SharingViolation,
    DiskFull,
    HardwareIO,
    FileGeneric,      // the file failed for a reason not listed above
    OtherOwner,       // saving would give another user's file to this one
};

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

// The message shown when opening a log failed with this status.
QString openFailureMessage(const RecordStatus &status);
// The message shown when saving a log failed with this status.
QString saveFailureMessage(const RecordStatus &status);
// The warning shown when a file was saved but is not durable: a power cut
// may still undo the save.
QString notDurableMessage(const RecordStatus &status);

// The cause of a failure to open the file at path.
RecordError classifyOpenFailure(const QString &path, bool forWriting);
// The cause of a failed read, write or commit on an open file.
RecordError classifyIoFailure(const QFileDevice &file);
// The cause behind a system error number (errno).
RecordError recordErrorFromSystem(int systemError);

// text with each control character written as \uXXXX, so that a message
// naming a path or a key shows it instead of passing the raw character on.
QString printableText(const QString &text);
