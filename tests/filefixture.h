#pragma once

// Files on disk in the tests: their bytes, and logs written in the record
// layout without going through the document.

#include "recordfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeLog(const QString &path, const MealLog &log)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && writeRecords(file, log).ok();
}
