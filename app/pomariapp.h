#pragma once

#include "recentfilelist.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class CMainFrame;
class CrashRecovery;
class CPomariDoc;
class CPomariView;
class DailyTarget;
class DocumentCommands;
class EditHistory;
class FoodCatalog;
class LogPreload;
class QTranslator;

// Start-up and shut-down of the windowed program: the settings store, the
// document, the main window with the day view, and the file named on the
// command line. Needs a QApplication.
class CPomariApp : public QObject
{
    Q_OBJECT

public:
    static const QString kOrganization;
    static const QString kApplication;

    explicit CPomariApp(const QStringList &arguments, QObject *parent = nullptr);

    // Called before the QApplication is made: whole device pixels only. At a
    // fractional scale (a larger font: QT_FONT_DPI=144 is 1.5) widgets at
    // half pixels lose the edges of their frames and scroll bars; the fonts
    // carry the larger size instead, and the forms grow with them.
    static void chooseScaling();
    ~CPomariApp() override;

    // Builds everything and shows the window. nullopt to go on to the event
    // loop; otherwise start-up failed (the user has been told why) and the
    // value is the exit status.
    std::optional<int> InitInstance();
    // Saves the settings; returns the exit status.
    int ExitInstance(int status);

    // 設定: whether a start without a file opens the log used last.
    static bool reopensLastLog();
    static void setReopensLastLog(bool reopen);

    CPomariDoc *document() const { return m_document.get(); }
    CMainFrame *mainFrame() const { return m_frame.get(); }
    CPomariView *view() const;
    const RecentFileList &recentFiles() const { return m_recentFiles; }
    DailyTarget &dailyTarget() const { return *m_dailyTarget; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTranslations();
    // The session or the system ends the program: whatever is open, nothing
    // is asked; unsaved changes stay in the recovery copy and the log's lock
    // is let go. The caller then ends the process.
    void endWithoutQuestions();
    // Opens the log read ahead from the head of the recent files, or says
    // in the status bar why it is not open.
    void reopenLastLog(LogPreload &preload);
    void offerRecovery();
    void restoreFailed(const QString &originalPath);

    QStringList m_arguments;
    RecentFileList m_recentFiles;
    std::unique_ptr<DailyTarget> m_dailyTarget;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<CPomariDoc> m_document;
    std::unique_ptr<FoodCatalog> m_catalog;
    std::unique_ptr<EditHistory> m_history;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CrashRecovery> m_recovery;
};
