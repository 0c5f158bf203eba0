#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Input without a size (a pipe) is read up to this many bytes, no further.
inline constexpr qint64 kUnsizedInputCap = qint64(1) << 30;

// What opening a path for reading found.
struct ReadableFile
{
    enum Kind {
        Regular,      // a plain file: its size is known
        Pipe,         // a FIFO or an anonymous pipe: read up to kUnsizedInputCap
        NotFound,
        Deleted,      // a folder deleted while still in use (a removed current folder)
        BadPath,      // a folder, or a path through something that is no folder
        AccessDenied, // refused by the system: systemError says why
        Refused,      // a device or a socket: never read
    };
    Kind kind = NotFound;
    // The system's error (errno) where the open failed, else 0.
    int systemError = 0;
    // Open for reading (blocking again) when kind is Regular or Pipe.
    std::unique_ptr<QFile> file;

    bool ok() const { return file != nullptr; }
};

// Opens path for reading without ever blocking in the open itself (a FIFO
// with no writer, a device), then checks what it opened: only a regular
// file or a pipe is kept open.
ReadableFile openReadable(const QString &path);
