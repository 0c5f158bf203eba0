#pragma once

#include "recentfilelist.h"

#include <QObject>
#include <QString>

class CPomariDoc;
class QWidget;

// The file commands on the one meal log: new, open, save, save as, recent
// files and closing, with the offer to save a modified log first. Every
// failure is reported to the user; each command returns whether it went
// through.
class DocumentCommands : public QObject
{
    Q_OBJECT

public:
    DocumentCommands(CPomariDoc &document, RecentFileList &recentFiles, QObject *parent = nullptr);

    // The window that owns the message boxes and file dialogs.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    bool newDocument();
    bool open();
    // Opens path after offering to save (unless offerToSave is false).
    bool openPath(const QString &path, bool offerToSave = true);
    bool openRecent(int index);
    bool save();
    bool saveAs();
    // Whether the log may be closed: offers to save a modified log.
    bool saveModified();

    // The name proposed by save as for a log without a file.
    static QString proposedFileName(const QString &title);

signals:
    void recentFilesChanged();

private:
    bool saveTo(const QString &path);
    void rememberRecent(const QString &path);
    void forgetRecent(const QString &path);

    CPomariDoc &m_document;
    RecentFileList &m_recentFiles;
    QWidget *m_dialogParent = nullptr;
};
