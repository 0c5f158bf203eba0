/*
 * Keeps a short list of file paths in memory and copies it to and from numbered settings values.
 * Paths are compared in absolute form, so a relative and an absolute spelling of one file count as
 * one entry.
 */
#include "recentfilelist.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kSection = QStringLiteral("Recent File List");

QString valueName(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void RecentFileList::read(QSettings &settings)
{
    m_paths.clear();
    settings.beginGroup(kSection);
    for (int i = 0; i < kMaxSize; ++i) {
        const QString path = settings.value(valueName(i)).toString();
        // Gaps close up: with only File1 and File3 set, the list has two entries.
        if (!path.isEmpty())
            m_paths.append(path);
    }
    settings.endGroup();
}

void RecentFileList::write(QSettings &settings) const
{
    settings.beginGroup(kSection);
    for (int i = 0; i < kMaxSize; ++i) {
        // Slots past the end are removed, or a shortened list would leave old paths to be read
        // back.
        if (i < m_paths.size())
            settings.setValue(valueName(i), m_paths[i]);
        else
            settings.remove(valueName(i));
    }
    settings.endGroup();
}

void RecentFileList::add(const QString &path)
{
    remove(path);
    m_paths.prepend(QFileInfo(path).absoluteFilePath());
    while (m_paths.size() > kMaxSize)
        m_paths.removeLast();
}

void RecentFileList::remove(const QString &path)
{
    m_paths.removeIf([&path](const QString &entry) { return samePath(entry, path); });
}
