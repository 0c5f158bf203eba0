#pragma once

#include <QString>

class QFileDevice;

// Why opening, reading or writing a file failed, as the system tells it.
// Each cause picks the message the user sees; see fileFailureMessage.
enum class FileError {
    None,
    FileNotFound,
    BadPath,
    AccessDenied,
    SharingViolation,
    DiskFull,
    HardwareIO,
    FileGeneric,      // the file failed for a reason not listed above
    OtherOwner,       // saving would give another user's file to this one
};

struct FileStatus
{
    FileError error = FileError::None;
    QString path;     // the file concerned, for the messages that name it
    // For a file written: false when it is in place but the folder could
    // not be synced, so that a power cut may still undo the rename.
    bool durable = true;

    bool ok() const { return error == FileError::None; }
    bool operator==(const FileStatus &) const = default;
};

// The message naming the file and the cause; empty when nothing failed.
QString fileFailureMessage(const FileStatus &status);
// The warning shown when the file at path was saved but is not durable: a
// power cut may still undo the save.
QString notDurableMessage(const QString &path);

// The cause of a failure to open the file at path.
FileError classifyOpenFailure(const QString &path, bool forWriting);
// The cause of a failed read, write or commit on an open file.
FileError classifyIoFailure(const QFileDevice &file);
// The cause behind a system error number (errno).
FileError fileErrorFromSystem(int systemError);

// text with each control character written as \uXXXX, so that a message
// naming a path or a key shows it instead of passing the raw character on.
QString printableText(const QString &text);
