#pragma once

#include <QMainWindow>

#include <array>

class COverviewWindow;
class CPomariDoc;
class CPomariView;
class DailyTarget;
class DocumentCommands;
struct OverviewSheet;
class QAction;
class QLabel;
class QMenu;
class RecentFileList;

// The program's one window: fixed size, with the menu, the tool bar, the
// status bar and the day view.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 360;

    CMainFrame(CPomariDoc &document, CPomariView *view, DocumentCommands &commands,
               const RecentFileList &recentFiles, QWidget *parent = nullptr);

    CPomariView *view() const { return m_view; }

    // The overview (集計) measures days against this target; set it before
    // the overview first opens. Until then the frame has its own default.
    void setDailyTarget(DailyTarget *target);
    DailyTarget &dailyTarget() const { return *m_dailyTarget; }
    // The overview window once it has been opened, shown or not.
    COverviewWindow *overviewWindow() const { return m_overview; }

    // Empties the message pane while the pointer is over a command without
    // a prompt string; false brings back the idle text.
    void showNoPrompt(bool pointed);

public slots:
    void updateRecentFileActions();
    void updateCaption();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void about();
    // The overview window, and the print and PDF of its range (of the
    // shown day's month while it is closed).
    void showOverview();
    OverviewSheet printedSheet() const;
    void printOverview();
    void exportOverviewPdf();

    CPomariDoc &m_document;
    CPomariView *m_view;
    DocumentCommands &m_commands;
    const RecentFileList &m_recentFiles;

    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_recentPlaceholder = nullptr;
    std::array<QAction *, 4> m_recentActions{};
    QAction *m_exitAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_inputAction = nullptr;
    QAction *m_nextDayAction = nullptr;
    QAction *m_prevDayAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_quickAddAction = nullptr;
    QLabel *m_readyLabel = nullptr;
    // Copying days: 前日と同じ in 操作, copy and paste in 編集.
    QAction *m_copyPreviousDayAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    // Going to a date: 日付を指定 and 今日 in 操作, Alt+arrows by key only.
    QAction *m_goToDateAction = nullptr;
    QAction *m_todayAction = nullptr;
    // The overview: 集計 in 操作 and on the bar, 印刷 and PDF in ファイル.
    QAction *m_overviewAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_pdfAction = nullptr;
    DailyTarget *m_dailyTarget = nullptr;
    COverviewWindow *m_overview = nullptr;
};
