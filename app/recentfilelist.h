#pragma once

#include <QStringList>

class QSettings;

// The most recently opened or saved logs, most recent first, kept in the
// settings store under "Recent File List" as File1 to File4.
class RecentFileList
{
public:
    static constexpr int kMaxSize = 4;

    void read(QSettings &settings);
    void write(QSettings &settings) const;

    // Puts path at the head, dropping an older mention and the oldest entry
    // beyond the limit.
    void add(const QString &path);
    void remove(const QString &path);
    const QStringList &paths() const { return m_paths; }

private:
    QStringList m_paths;
};
