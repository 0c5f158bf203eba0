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
    OverviewWindow *overviewWindow() const { return m_overviewCommands.overviewWindow(); }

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
    struct Command;
    QAction *makeAction(const Command &command);
    // An action for command in place: a menu, or the window itself for a
    // command reached by its keys only.
    template <typename Receiver, typename Slot>
    QAction *addCommand(QWidget *place, const Command &command, const Receiver *receiver,
                        Slot slot);
    // Every command's action, in its menu.
    void createCommands();
    void createToolBar();
    // Makes the window larger than its usual size where the day needs it.
    void growToHoldTheDay();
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

    // The actions the tool bar shows too, and those that change.
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_inputAction = nullptr;
    QAction *m_nextDayAction = nullptr;
    QAction *m_prevDayAction = nullptr;
    QAction *m_quickAddAction = nullptr;
    QAction *m_overviewAction = nullptr;
    QAction *m_recentPlaceholder = nullptr;
    std::array<QAction *, 4> m_recentActions{};
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QLabel *m_readyLabel = nullptr;
    QLabel *m_targetLabel = nullptr;
    QLabel *m_saltLabel = nullptr;
};
