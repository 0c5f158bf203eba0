#include "mainframe.h"

#include "aboutdlg.h"
#include "dailytarget.h"
#include "documentcommands.h"
#include "edithistory.h"
#include "overviewwindow.h"
#include "pomariapp.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "prompts.h"
#include "recentfilelist.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kIdleText = QStringLiteral("準備完了");

// Buttons of commands without strings: no tool tip at all, not even the
// action's text that Qt would show by default, and an empty message pane
// while the pointer is over them (such buttons send no status tips).
class NoStringsFilter : public QObject
{
public:
    NoStringsFilter(CMainFrame *frame, QObject *parent)
        : QObject(parent)
        , m_frame(frame)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            m_frame->showNoPrompt(event->type() == QEvent::Enter);
        return event->type() == QEvent::ToolTip || QObject::eventFilter(watched, event);
    }

private:
    CMainFrame *m_frame;
};

QAction *makeAction(QObject *parent, const char *objectName, const QString &text,
                    const QString &statusTip = {}, const QString &toolTip = {})
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    action->setStatusTip(statusTip);
    action->setToolTip(toolTip);
    return action;
}

} // namespace

CMainFrame::CMainFrame(CPomariDoc &document, CPomariView *view, FoodCatalog &catalog,
                       DocumentCommands &commands, const RecentFileList &recentFiles,
                       DailyTarget &dailyTarget,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_view(view)
    , m_commands(commands)
    , m_recentFiles(recentFiles)
    , m_dailyTarget(dailyTarget)
    , m_overviewCommands(document, catalog, dailyTarget, *view, commands, this)
    , m_foodCommands(catalog, document, this)
{
    setObjectName(QStringLiteral("mainFrame"));
    // A fixed frame: no maximize box, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setWindowIcon(QIcon(QStringLiteral(":/icons/hicolor/48x48/apps/pomari.png")));
    setAcceptDrops(true);

    // Like a form view, the day keeps its own size and scrolls when the
    // window's client area is smaller.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("viewScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(m_view);
    setCentralWidget(scroller);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    commands.setDialogParent(this);
    connect(&commands, &DocumentCommands::recentFilesChanged, this,
            &CMainFrame::updateRecentFileActions);
    connect(&document, &CPomariDoc::titleChanged, this, &CMainFrame::updateCaption);
    QStatusBar *bar = statusBar();
    const auto showMessage = [bar](const QString &text) { bar->showMessage(text); };
    connect(&commands, &DocumentCommands::statusMessage, bar, showMessage);
    connect(&m_foodCommands, &FoodCommands::statusMessage, bar, showMessage);
    updateRecentFileActions();
    setWindowTitle(QStringLiteral("ハルモ"));

    // The shown day's total against the target, whenever either changes.
    const auto showTarget = [this](qint64 total) {
        m_targetLabel->setText(targetStatusText(total, m_dailyTarget.kcal()));
    };
    connect(m_view, &CPomariView::dayShown, this,
            [showTarget](QDate, qint64 total) { showTarget(total); });
    connect(&m_dailyTarget, &DailyTarget::changed, m_view, &CPomariView::refresh);
    m_view->refresh();
    // An answer about unsaved changes holds until the log changes again.
    connect(&document, &CPomariDoc::contentsChanged, this, [this] { m_changesSettled = false; });
    connect(&document, &CPomariDoc::logReplaced, this, [this] { m_changesSettled = false; });
}

void CMainFrame::createActions()
{
    m_newAction = makeAction(this, "actionNew", QStringLiteral("新規作成"),
                             QStringLiteral("新しいドキュメントを作成"),
                             QStringLiteral("新規作成"));
    m_newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newAction, &QAction::triggered, &m_commands, &DocumentCommands::newDocument);
    // Reached only by its shortcut: there is no menu item or button for it.
    addAction(m_newAction);

    m_openAction = makeAction(this, "actionOpen", QStringLiteral("開く(&O)...\tCtrl+O"),
                              QStringLiteral("既存のドキュメントを開く"), QStringLiteral("開く"));
    m_openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_openAction->setIcon(QIcon(QStringLiteral(":/toolbar/open.png")));
    connect(m_openAction, &QAction::triggered, &m_commands, &DocumentCommands::open);

    m_saveAction = makeAction(this, "actionSave", QStringLiteral("上書き保存(&S)\tCtrl+S"),
                              QStringLiteral("作業中のドキュメントを上書きして保存"),
                              QStringLiteral("保存"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAction->setIcon(QIcon(QStringLiteral(":/toolbar/save.png")));
    connect(m_saveAction, &QAction::triggered, &m_commands, &DocumentCommands::save);

    m_saveAsAction = makeAction(this, "actionSaveAs", QStringLiteral("名前を付けて保存(&A)..."),
                                QStringLiteral("作業中のドキュメントを新しい名前で保存"),
                                QStringLiteral("名前をつけて保存"));
    connect(m_saveAsAction, &QAction::triggered, &m_commands, &DocumentCommands::saveAs);

    m_recentPlaceholder = makeAction(this, "actionRecentPlaceholder",
                                     QStringLiteral("最近使ったファイル"),
                                     QStringLiteral("指定のドキュメントを開く"));
    m_recentPlaceholder->setEnabled(false);
    for (int i = 0; i < int(m_recentActions.size()); ++i) {
        QAction *action = makeAction(this, "", {}, QStringLiteral("指定のドキュメントを開く"));
        action->setObjectName(QStringLiteral("actionRecentFile%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { m_commands.openRecent(i); });
        m_recentActions[size_t(i)] = action;
    }

    m_exitAction = makeAction(this, "actionExit", QStringLiteral("アプリケーションの終了(&X)"),
                              QStringLiteral("アプリケーションを終了し、ドキュメントの保存を指示"),
                              QStringLiteral("終了"));
    // Ctrl+Q as on every Linux desktop; the menu text stays as it is.
    m_exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);

    // Undo and redo: the accelerator table always held Ctrl+Z and
    // Alt+Backspace for undo; now they undo.
    QUndoStack &stack = m_view->history().stack();
    m_undoAction = makeAction(this, "actionUndo", QStringLiteral("元に戻す(&U)\tCtrl+Z"));
    m_undoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z),
                                QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    connect(m_undoAction, &QAction::triggered, &stack, &QUndoStack::undo);
    m_redoAction = makeAction(this, "actionRedo", QStringLiteral("やり直し(&R)\tCtrl+Y"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_redoAction, &QAction::triggered, &stack, &QUndoStack::redo);
    const auto updateUndoActions = [this] {
        const EditHistory &history = m_view->history();
        m_undoAction->setEnabled(history.stack().canUndo());
        m_undoAction->setStatusTip(history.undoPrompt());
        m_redoAction->setEnabled(history.stack().canRedo());
        m_redoAction->setStatusTip(history.redoPrompt());
    };
    connect(&stack, &QUndoStack::indexChanged, this, updateUndoActions);
    connect(&stack, &QUndoStack::cleanChanged, this, updateUndoActions);
    updateUndoActions();

    m_inputAction = makeAction(this, "actionInput", QStringLiteral("入力(&I)"));
    m_inputAction->setIcon(QIcon(QStringLiteral(":/toolbar/input.png")));
    connect(m_inputAction, &QAction::triggered, m_view, &CPomariView::OnInput);

    m_nextDayAction = makeAction(this, "actionNextDay", QStringLiteral("次の日(&N)"));
    m_nextDayAction->setIcon(QIcon(QStringLiteral(":/toolbar/next.png")));
    connect(m_nextDayAction, &QAction::triggered, m_view, &CPomariView::OnNextDay);

    m_prevDayAction = makeAction(this, "actionPrevDay", QStringLiteral("前の日(&B)"));
    m_prevDayAction->setIcon(QIcon(QStringLiteral(":/toolbar/prev.png")));
    connect(m_prevDayAction, &QAction::triggered, m_view, &CPomariView::OnPrevDay);

    // Quick add: after the original commands, in the menu and on the bar.
    m_quickAddAction = makeAction(this, "actionQuickAdd", QStringLiteral("クイック入力(&Q)...\tCtrl+K"),
                                  QStringLiteral("食品名で検索して追加"),
                                  QStringLiteral("クイック入力"));
    m_quickAddAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_quickAddAction->setIcon(QIcon(QStringLiteral(":/toolbar/quickadd.png")));
    connect(m_quickAddAction, &QAction::triggered, m_view, &CPomariView::OnQuickAdd);

    m_aboutAction = makeAction(this, "actionAbout", QStringLiteral("バージョン情報 Pomari(&A)..."),
                               QStringLiteral("プログラム情報、バージョン、著作権を表示します。"),
                               QStringLiteral("バージョン情報"));
    connect(m_aboutAction, &QAction::triggered, this, &CMainFrame::about);

    // Copying days. The accelerator table always held Ctrl+C/Ctrl+Insert
    // and Ctrl+V/Shift+Insert; now they copy and paste the day shown.
    m_copyPreviousDayAction = makeAction(this, "actionCopyPreviousDay",
                                         QStringLiteral("前日と同じ(&Y)"),
                                         QStringLiteral("前日の食事をこの日に追加"));
    connect(m_copyPreviousDayAction, &QAction::triggered, m_view,
            &CPomariView::OnCopyPreviousDay);
    m_copyAction = makeAction(this, "actionCopy", QStringLiteral("コピー(&C)\tCtrl+C"),
                              QStringLiteral("この日の食事をクリップボードにコピー"));
    m_copyAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C),
                                QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    connect(m_copyAction, &QAction::triggered, m_view, &CPomariView::OnCopy);
    m_pasteAction = makeAction(this, "actionPaste", QStringLiteral("貼り付け(&P)\tCtrl+V"),
                               QStringLiteral("クリップボードの食事をこの日に追加"));
    m_pasteAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    connect(m_pasteAction, &QAction::triggered, m_view, &CPomariView::OnPaste);
    connect(m_view, &CPomariView::statusMessage, this,
            [this](const QString &text) { statusBar()->showMessage(text); });

    // Going to a date. The original day steps have no keys; Alt+arrows
    // step without changing their items and buttons.
    m_goToDateAction = makeAction(this, "actionGoToDate",
                                  QStringLiteral("日付を指定(&G)...\tCtrl+G"),
                                  QStringLiteral("カレンダーで日付を選んで移動"));
    m_goToDateAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(m_goToDateAction, &QAction::triggered, m_view, &CPomariView::OnGoToDate);
    m_todayAction = makeAction(this, "actionToday", QStringLiteral("今日(&T)\tCtrl+T"),
                               QStringLiteral("今日の食事を表示"));
    m_todayAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(m_todayAction, &QAction::triggered, m_view, &CPomariView::OnToday);
    QAction *stepBack = makeAction(this, "actionStepBack", QStringLiteral("前の日"),
                                   QStringLiteral("前の日を表示"));
    stepBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    connect(stepBack, &QAction::triggered, m_view, &CPomariView::OnPrevDay);
    QAction *stepForward = makeAction(this, "actionStepForward", QStringLiteral("次の日"),
                                      QStringLiteral("次の日を表示"));
    stepForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(stepForward, &QAction::triggered, m_view, &CPomariView::OnNextDay);
    addActions({stepBack, stepForward});

    m_exportCsvAction = makeAction(this, "actionExportCsv",
                                   QStringLiteral("CSV ファイルにエクスポート(&E)..."),
                                   QStringLiteral("期間の食事を表計算ソフトで読める CSV ファイルに書き出す"));
    connect(m_exportCsvAction, &QAction::triggered, &m_overviewCommands,
            &OverviewCommands::exportCsv);
    m_settingsAction = makeAction(this, "actionSettings", QStringLiteral("設定(&O)..."),
                                  QStringLiteral("1 日の目標カロリーを設定"));
    connect(m_settingsAction, &QAction::triggered, this, &CMainFrame::editSettings);

    // The overview: after the original commands, in 操作 and on the bar;
    // its print and PDF in ファイル.
    m_overviewAction = makeAction(this, "actionOverview", QStringLiteral("集計(&S)...\tCtrl+M"),
                                  QStringLiteral("週や月の合計とグラフを表示"),
                                  QStringLiteral("集計"));
    m_overviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_overviewAction->setIcon(QIcon(QStringLiteral(":/toolbar/overview.png")));
    connect(m_overviewAction, &QAction::triggered, &m_overviewCommands,
            &OverviewCommands::showOverview);
    m_printAction = makeAction(this, "actionPrint", QStringLiteral("印刷(&P)...\tCtrl+P"),
                               QStringLiteral("集計の期間を印刷"));
    m_printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_printAction, &QAction::triggered, &m_overviewCommands,
            &OverviewCommands::printOverview);
    m_pdfAction = makeAction(this, "actionExportPdf", QStringLiteral("PDF に書き出す..."),
                             QStringLiteral("集計の期間を PDF ファイルに書き出す"));
    connect(m_pdfAction, &QAction::triggered, &m_overviewCommands,
            &OverviewCommands::exportOverviewPdf);

    m_foodEditorAction = makeAction(this, "actionFoodEditor", QStringLiteral("食品の登録と編集(&F)..."),
                                    QStringLiteral("食品の一覧に食品を登録、編集、削除します"));
    connect(m_foodEditorAction, &QAction::triggered, &m_foodCommands, &FoodCommands::editFoods);
    connect(&m_foodCommands, &FoodCommands::catalogReloaded, m_view, &CPomariView::refresh);
    connect(&m_foodCommands, &FoodCommands::catalogReloaded, &m_overviewCommands,
            &OverviewCommands::refresh);
}

void CMainFrame::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->addAction(m_openAction);
    fileMenu->addAction(m_saveAction);
    fileMenu->addAction(m_saveAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(m_recentPlaceholder);
    for (QAction *action : m_recentActions)
        fileMenu->addAction(action);
    fileMenu->addSeparator();
    fileMenu->addAction(m_exitAction);
    fileMenu->addSeparator();
    fileMenu->addAction(m_exportCsvAction);
    fileMenu->addAction(m_printAction);
    fileMenu->addAction(m_pdfAction);

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->addAction(m_undoAction);
    editMenu->addAction(m_redoAction);
    editMenu->addSeparator();
    editMenu->addAction(m_copyAction);
    editMenu->addAction(m_pasteAction);

    QMenu *operationMenu = menuBar()->addMenu(QStringLiteral("操作(&M)"));
    operationMenu->setObjectName(QStringLiteral("operationMenu"));
    operationMenu->addAction(m_inputAction);
    operationMenu->addAction(m_nextDayAction);
    operationMenu->addAction(m_prevDayAction);
    operationMenu->addSeparator();
    operationMenu->addAction(m_copyPreviousDayAction);
    operationMenu->addAction(m_goToDateAction);
    operationMenu->addAction(m_todayAction);
    operationMenu->addAction(m_quickAddAction);
    operationMenu->addAction(m_overviewAction);
    operationMenu->addAction(m_foodEditorAction);

    QMenu *toolsMenu = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    toolsMenu->addAction(m_settingsAction);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(m_aboutAction);
}

void CMainFrame::createToolBar()
{
    QToolBar *toolBar = addToolBar(QStringLiteral("ツール バー"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setMovable(true);
    toolBar->setFloatable(true);
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar->toggleViewAction()->setStatusTip(QStringLiteral("ツール バーの 表示/非表示"));
    toolBar->addAction(m_openAction);
    toolBar->addAction(m_saveAction);
    toolBar->addSeparator();
    toolBar->addAction(m_inputAction);
    toolBar->addAction(m_prevDayAction);
    toolBar->addAction(m_nextDayAction);
    toolBar->addAction(m_quickAddAction);
    toolBar->addAction(m_overviewAction);

    auto *noToolTip = new NoStringsFilter(this, toolBar);
    for (QAction *action : toolBar->actions()) {
        QWidget *button = toolBar->widgetForAction(action);
        if (action->isSeparator() || !button)
            continue;
        button->setFixedSize(34, 35);
        if (action->toolTip().isEmpty() || action == m_inputAction || action == m_nextDayAction
            || action == m_prevDayAction)
            button->installEventFilter(noToolTip);
    }
}

void CMainFrame::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    // A normal widget: a prompt shown with showMessage hides it, and it
    // comes back when the prompt ends.
    m_readyLabel = new QLabel(kIdleText, bar);
    m_readyLabel->setObjectName(QStringLiteral("readyLabel"));
    m_readyLabel->setIndent(4);
    bar->addWidget(m_readyLabel, 1);
    m_targetLabel = new QLabel(bar);
    m_targetLabel->setObjectName(QStringLiteral("targetIndicator"));
    m_targetLabel->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(m_targetLabel);
    const std::pair<const char *, QString> indicators[] = {{"capIndicator", QStringLiteral("CAP")},
                                                           {"numIndicator", QStringLiteral("NUM")},
                                                           {"scrlIndicator", QStringLiteral("SCRL")}};
    for (const auto &[name, text] : indicators) {
        auto *label = new QLabel(text, bar);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        // Qt cannot read the lock keys' state, so the panes stay greyed.
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
}

void CMainFrame::showNoPrompt(bool pointed)
{
    m_readyLabel->setText(pointed ? QString() : kIdleText);
}

bool CMainFrame::event(QEvent *event)
{
    // A menu sends an empty tip both when the pointer leaves its commands
    // and when it reaches one without a prompt string; only the first
    // brings back the idle text.
    if (event->type() == QEvent::StatusTip) {
        const auto *menu = qobject_cast<const QMenu *>(QApplication::activePopupWidget());
        const QAction *pointed = menu ? menu->activeAction() : nullptr;
        showNoPrompt(pointed && !pointed->isSeparator() && !pointed->menu()
                     && pointed->statusTip().isEmpty());
    }
    return QMainWindow::event(event);
}

void CMainFrame::updateRecentFileActions()
{
    const QStringList &paths = m_recentFiles.paths();
    m_recentPlaceholder->setVisible(paths.isEmpty());
    for (int i = 0; i < int(m_recentActions.size()); ++i) {
        QAction *action = m_recentActions[size_t(i)];
        action->setVisible(i < paths.size());
        if (i < paths.size())
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                QDir::toNativeSeparators(paths[i]).replace(u'&', QStringLiteral("&&"))));
    }
}

void CMainFrame::updateCaption()
{
    setWindowTitle(m_document.GetTitle() + QStringLiteral(" - Pomari"));
}

void CMainFrame::about()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::editSettings()
{
    SettingsDialog dialog(m_dailyTarget, this);
    dialog.exec();
}

bool CMainFrame::settleChanges()
{
    m_changesSettled = m_changesSettled || m_commands.saveModified();
    return m_changesSettled;
}

bool CMainFrame::changesSettled() const
{
    return m_changesSettled;
}

bool CMainFrame::commitData(bool mayAsk)
{
    // Unasked, nothing is decided for the user: the log-out goes on and the
    // recovery copy keeps the changes for the next start.
    return !mayAsk || settleChanges();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!settleChanges()) {
        event->ignore();
        return;
    }
    // Closed with the program, so that its place is remembered.
    m_overviewCommands.closeOverview();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            m_commands.openPath(url.toLocalFile());
    }
}
