#pragma once

#include "foodcommands.h"
#include "overviewcommands.h"

#include <QMainWindow>

#include <array>

class CPomariDoc;
class CPomariView;
class DailyTarget;
class DocumentCommands;
class FoodCatalog;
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

    // catalog is the one the view shows; the food editor reloads it.
    CMainFrame(CPomariDoc &document, CPomariView *view, FoodCatalog &catalog,
               DocumentCommands &commands, const RecentFileList &recentFiles,
               DailyTarget &dailyTarget,
               QWidget *parent = nullptr);

    CPomariView *view() const { return m_view; }
    // The overview window once it has been opened, shown or not.
    COverviewWindow *overviewWindow() const { return m_overviewCommands.overviewWindow(); }

    // Empties the message pane while the pointer is over a command without
    // a prompt string; false brings back the idle text.
    void showNoPrompt(bool pointed);

    // The session manager is about to end the session: the same offer to
    // save as closing the window, when it lets the program ask (mayAsk).
    // False to cancel the log-out. Unasked, the changes stay unsaved.
    bool commitData(bool mayAsk);
    // Whether the user has saved or let go the log's changes since it last
    // changed, so that nothing of it is left to recover.
    bool changesSettled() const;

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
    void editSettings();
    // Asks about unsaved changes, once per change of the log.
    bool settleChanges();

    CPomariDoc &m_document;
    CPomariView *m_view;
    DocumentCommands &m_commands;
    const RecentFileList &m_recentFiles;
    DailyTarget &m_dailyTarget;
    OverviewCommands m_overviewCommands;
    FoodCommands m_foodCommands;
    bool m_changesSettled = false;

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
    // The daily target: 設定 in ツール, the status pane; CSV export in ファイル.
    QAction *m_settingsAction = nullptr;
    QAction *m_exportCsvAction = nullptr;
    // The overview: 集計 in 操作 and on the bar, 印刷 and PDF in ファイル.
    QAction *m_overviewAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_pdfAction = nullptr;
    QLabel *m_targetLabel = nullptr;
    // The food editor, at the end of 操作.
    QAction *m_foodEditorAction = nullptr;
};
