/*
 * Builds the main window around the day's view and sends each menu, key and tool bar command to
 * the object that carries it out. Construction runs in a fixed order: actions first, then the tool
 * bar that reuses them, then the status bar, and then the size, which depends on all three. After
 * that the window mostly reacts to signals: the view, the log, the daily target and the command
 * objects update the labels, the title and the enabled actions. Closing the window and ending the
 * session share one remembered answer about unsaved changes, which any later change to the log
 * cancels.
 */
#include "mainframe.h"

#include "aboutdlg.h"
#include "dailytarget.h"
#include "documentcommands.h"
#include "edithistory.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "recentfilelist.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A menu text as a screen reader should say it: without its mnemonic, the
// ellipsis and the shortcut ("開く(&O)...\tCtrl+O" says 開く).
QString spokenName(const QString &menuText)
{
    // Traced on "開く(&O)...\tCtrl+O": cutting at the tab leaves "開く(&O)...", the pattern takes out
    // "(&O)", and removing the dots leaves "開く". The bracketed mnemonic has to go before the bare
    // "&", or the pattern would no longer match and "(O)" would be spoken.
    QString name = menuText.section(u'\t', 0, 0);
    name.remove(QRegularExpression(QStringLiteral(R"(\(&.\))")));
    name.remove(QStringLiteral("..."));
    name.remove(u'&');
    return name.trimmed();
}

// The message pane's resting text, shared by createStatusBar, which sets it first, and
// showNoPrompt, which brings it back.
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
        // Enter and Leave are only observed: they still travel on to the button, which needs them
        // for its hover look.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            m_frame->showNoPrompt(event->type() == QEvent::Enter);
        // Returning true swallows the ToolTip event, so Qt never gets to show its fallback text.
        // Other events follow the base class's answer.
        return event->type() == QEvent::ToolTip || QObject::eventFilter(watched, event);
    }

private:
    // Not owned. The filter is a child of the tool bar, which is itself a child of this frame.
    CMainFrame *m_frame;
};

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
    , m_foodCommands(catalog, document, view->history(), this)
{
    // CustomizeWindowHint turns off the default window decorations, so only the hints listed with
    // it are asked for; the maximize button is absent because it is not listed.
    setObjectName(QStringLiteral("mainFrame"));
    // A fixed frame: no maximize box, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // A starting size only: growToHoldTheDay enlarges it once the menus and bars have taken their
    // share of the window.
    setFixedSize(kWidth, kHeight);
    setWindowIcon(QIcon(QStringLiteral(":/icons/hicolor/48x48/apps/pomari.png")));
    setAcceptDrops(true);

    // Like a form view, the day keeps its own size and scrolls when the
    // window's client area is smaller.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("viewScroller"));
    scroller->setAccessibleName(QStringLiteral("この日の食事"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the view. Its widgetResizable property stays at the
    // default of false, which is what lets the view keep its own size.
    scroller->setWidget(m_view);
    setCentralWidget(scroller);

    // The order matters. createToolBar adds actions that createCommands has stored in members, and
    // growToHoldTheDay measures the space left in the middle, which is known only when the menu
    // bar, tool bar and status bar exist.
    createCommands();
    createToolBar();
    createStatusBar();
    growToHoldTheDay();
    // From here on the message boxes and file dialogs of the document commands belong to this
    // window.
    commands.setDialogParent(this);
    connect(&commands, &DocumentCommands::recentFilesChanged, this,
            &CMainFrame::updateRecentFileActions);
    connect(&document, &CPomariDoc::titleChanged, this, &CMainFrame::updateCaption);
    QStatusBar *bar = statusBar();
    const auto showMessage = [bar](const QString &text) { bar->showMessage(text); };
    connect(&commands, &DocumentCommands::statusMessage, bar, showMessage);
    connect(&m_foodCommands, &FoodCommands::statusMessage, bar, showMessage);
    connect(m_view, &CPomariView::statusMessage, bar, showMessage);
    // The note of the log before goes with it, but no message shown since.
    connect(m_view, &CPomariView::recordRangeNote, bar,
            [bar, shown = QString()](const QString &note) mutable {
                // shown keeps the previous note between calls, hence the mutable lambda. If a note
                // was shown and a save message has replaced it since, an empty note finds a
                // different currentMessage and leaves the save message in place.
                if (!note.isEmpty())
                    bar->showMessage(note);
                else if (!shown.isEmpty() && bar->currentMessage() == shown)
                    bar->clearMessage();
                shown = note;
            });
    connect(&m_foodCommands, &FoodCommands::catalogReloaded, m_view, &CPomariView::refresh);
    // The view gets registration as a callback, so it can ask for a new food without knowing
    // FoodCommands. The registered name, or nullopt, goes straight back to the caller, and parent
    // lets the boxes open over whichever dialog asked.
    m_view->setFoodRegistration([this](const QString &name, QWidget *parent) {
        return m_foodCommands.registerFood(name, parent);
    });
    connect(&m_foodCommands, &FoodCommands::catalogReloaded, &m_overviewCommands,
            &OverviewCommands::refresh);
    // Sets the recent file items for the list as it is now; later changes arrive through
    // recentFilesChanged.
    updateRecentFileActions();
    // "[*]" shows as "*" while the log has unsaved changes.
    setWindowTitle(QStringLiteral("ハルモ[*]"));
    // The placeholder must already be in the title when this is called, since Qt shows the
    // modified state through it. The signal connected next keeps the state current.
    setWindowModified(document.IsModified());
    connect(&document, &CPomariDoc::modifiedChanged, this, &QWidget::setWindowModified);

    // The shown day's total against the target, whenever either changes.
    const auto showTarget = [this](qint64 total) {
        // The target is read at the moment of display, not captured, so each call compares the
        // total with the current setting.
        m_targetLabel->setText(targetStatusText(total, m_dailyTarget.kcal()));
    };
    connect(m_view, &CPomariView::dayShown, this,
            [showTarget](QDate, qint64 total) { showTarget(total); });
    connect(m_view, &CPomariView::nutrientsShown, this, [this](const NutrientTotals &nutrients) {
        m_saltLabel->setText(saltStatusText(nutrients));
        m_saltLabel->setToolTip(nutrientDetailText(nutrients, m_dailyTarget.nutrientGoals()));
    });
    // Both labels are written only when the view signals, so a changed target or goal has to pass
    // through a refresh to reach them.
    connect(&m_dailyTarget, &DailyTarget::changed, m_view, &CPomariView::refresh);
    // Has to come after the connections above: createStatusBar leaves the target and salt labels
    // empty, and only the view's signals fill them.
    m_view->refresh();
    // An answer about unsaved changes holds until the log changes again.
    connect(&document, &CPomariDoc::contentsChanged, this, [this] { m_changesSettled = false; });
    connect(&document, &CPomariDoc::logReplaced, this, [this] { m_changesSettled = false; });
}

// What an action shows, all in one place: the menu text, the prompt in the
// message pane, the tool tip, the keys and the tool bar icon.
struct CMainFrame::Command
{
    // Not owned, and needed only while the action is being made: makeAction copies it into the
    // object name.
    const char *name; // the action's object name
    // The empty defaults let a command name just the fields it has in its designated initializer;
    // those fields must keep the order in which they are declared here.
    QString text = {};
    QString statusTip = {};
    QString toolTip = {};
    QList<QKeySequence> keys = {};
    QString icon = {};
};

// Makes an action owned by the frame but neither connects it nor places it anywhere. addCommand
// does both; the recent files placeholder uses this alone because it never triggers anything.
QAction *CMainFrame::makeAction(const Command &command)
{
    auto *action = new QAction(command.text, this);
    action->setObjectName(QLatin1String(command.name));
    action->setStatusTip(command.statusTip);
    action->setToolTip(command.toolTip);
    action->setShortcuts(command.keys);
    if (!command.icon.isEmpty())
        action->setIcon(QIcon(command.icon));
    return action;
}

// Makes the action, connects it and adds it to place. With a menu as place it becomes an item;
// with the frame itself it stays invisible, yet its shortcut works, because a shortcut is live
// only while its action belongs to some widget. The slot may be a member function of receiver or a
// lambda, and the connection ends when receiver is destroyed.
template <typename Receiver, typename Slot>
QAction *CMainFrame::addCommand(QWidget *place, const Command &command, const Receiver *receiver,
                                Slot slot)
{
    QAction *action = makeAction(command);
    connect(action, &QAction::triggered, receiver, slot);
    place->addAction(action);
    return action;
}

void CMainFrame::createCommands()
{
    // Each menu gets an object name independent of its translated title.
    const auto addMenu = [this](const char *name, const QString &title) {
        QMenu *menu = menuBar()->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };

    QMenu *file = addMenu("fileMenu", u"ファイル(&F)"_s);
    // Reached only by its shortcut: there is no menu item or button for it.
    addCommand(this,
               {.name = "actionNew", .text = u"新規作成"_s, .statusTip = u"新しいドキュメントを作成"_s,
                .toolTip = u"新規作成"_s, .keys = {Qt::CTRL | Qt::Key_N}},
               &m_commands, &DocumentCommands::newDocument);
    // The shortcut that works comes from .keys. The part of the text after the tab is only what
    // the menu prints beside the item, so a change of key has to be made in both places.
    m_openAction = addCommand(file,
                              {.name = "actionOpen", .text = u"開く(&O)...\tCtrl+O"_s,
                               .statusTip = u"既存のドキュメントを開く"_s, .toolTip = u"開く"_s,
                               .keys = {Qt::CTRL | Qt::Key_O}, .icon = u":/toolbar/open.png"_s},
                              &m_commands, &DocumentCommands::open);
    m_saveAction = addCommand(file,
                              {.name = "actionSave", .text = u"上書き保存(&S)\tCtrl+S"_s,
                               .statusTip = u"作業中のドキュメントを上書きして保存"_s,
                               .toolTip = u"保存"_s, .keys = {Qt::CTRL | Qt::Key_S},
                               .icon = u":/toolbar/save.png"_s},
                              &m_commands, &DocumentCommands::save);
    addCommand(file,
               {.name = "actionSaveAs", .text = u"名前を付けて保存(&A)..."_s,
                .statusTip = u"作業中のドキュメントを新しい名前で保存"_s,
                .toolTip = u"名前をつけて保存"_s},
               &m_commands, &DocumentCommands::saveAs);
    file->addSeparator();
    // Stands in for the recent files while there are none. It is disabled and has no slot;
    // updateRecentFileActions decides whether it shows.
    m_recentPlaceholder = makeAction({.name = "actionRecentPlaceholder",
                                      .text = u"最近使ったファイル"_s,
                                      .statusTip = u"指定のドキュメントを開く"_s});
    m_recentPlaceholder->setEnabled(false);
    file->addAction(m_recentPlaceholder);
    // The items are made once and keep their place between the separators; updateRecentFileActions
    // later gives them text and hides the spare ones. Each lambda captures its index by value, so
    // an item opens whatever path holds that position when it is clicked.
    for (int i = 0; i < int(m_recentActions.size()); ++i) {
        const QByteArray name = "actionRecentFile" + QByteArray::number(i + 1);
        // Passing a pointer into the local name is enough, as the object name is copied before the
        // call returns. The first item becomes actionRecentFile1, while its index is 0.
        m_recentActions[size_t(i)] =
            addCommand(file, {.name = name.constData(), .statusTip = u"指定のドキュメントを開く"_s},
                       this, [this, i] { m_commands.openRecent(i); });
    }
    file->addSeparator();
    // Ctrl+Q as on every Linux desktop; the menu text stays as it is.
    addCommand(file,
               {.name = "actionExit", .text = u"アプリケーションの終了(&X)"_s,
                .statusTip = u"アプリケーションを終了し、ドキュメントの保存を指示"_s,
                .toolTip = u"終了"_s, .keys = {Qt::CTRL | Qt::Key_Q}},
               this, &QWidget::close);
    file->addSeparator();
    addCommand(file,
               {.name = "actionExportCsv", .text = u"CSV ファイルにエクスポート(&E)..."_s,
                .statusTip = u"期間の食事を表計算ソフトで読める CSV ファイルに書き出す"_s},
               &m_overviewCommands, &OverviewCommands::exportCsv);
    addCommand(file,
               {.name = "actionPrint", .text = u"印刷(&P)...\tCtrl+P"_s,
                .statusTip = u"集計の期間を印刷"_s, .keys = {Qt::CTRL | Qt::Key_P}},
               &m_overviewCommands, &OverviewCommands::printOverview);
    addCommand(file,
               {.name = "actionExportPdf", .text = u"PDF に書き出す..."_s,
                .statusTip = u"集計の期間を PDF ファイルに書き出す"_s},
               &m_overviewCommands, &OverviewCommands::exportOverviewPdf);
    file->addSeparator();
    addCommand(file,
               {.name = "actionRestoreBackup", .text = u"バックアップから復元(&B)..."_s,
                .statusTip = u"この記録のバックアップを無題の記録として開く"_s},
               &m_commands, &DocumentCommands::restoreBackup);

    // Undo, redo, copy and paste each answer both of the accelerator
    // table's keys for them; copy and paste work on the day shown.
    QMenu *edit = addMenu("editMenu", u"編集(&E)"_s);
    // Undo and redo go directly to the history's stack, with no slot of the frame in between. The
    // frame only mirrors the stack's state in the two actions, at the end of this method.
    QUndoStack &stack = m_view->history().stack();
    // Both keys trigger the action, though the menu text mentions just Ctrl+Z.
    m_undoAction = addCommand(edit,
                              {.name = "actionUndo", .text = u"元に戻す(&U)\tCtrl+Z"_s,
                               .keys = {Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace}},
                              &stack, &QUndoStack::undo);
    m_redoAction = addCommand(edit,
                              {.name = "actionRedo", .text = u"やり直し(&R)\tCtrl+Y"_s,
                               .keys = {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}},
                              &stack, &QUndoStack::redo);
    edit->addSeparator();
    addCommand(edit,
               {.name = "actionCopy", .text = u"コピー(&C)\tCtrl+C"_s,
                .statusTip = u"この日の食事をクリップボードにコピー"_s,
                .keys = {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}},
               m_view, &CPomariView::OnCopy);
    addCommand(edit,
               {.name = "actionPaste", .text = u"貼り付け(&P)\tCtrl+V"_s,
                .statusTip = u"クリップボードの食事をこの日に追加"_s,
                .keys = {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}},
               m_view, &CPomariView::OnPaste);

    // The original commands, then the added ones: their items at the end,
    // their buttons at the end of the bar. The original day steps have no
    // keys; Alt+arrows step without changing their items and buttons.
    QMenu *operation = addMenu("operationMenu", u"操作(&M)"_s);
    // Input, next day and previous day have neither tool tip nor status tip. createToolBar relies
    // on that when it chooses the buttons that get the NoStringsFilter.
    m_inputAction = addCommand(operation,
                               {.name = "actionInput", .text = u"入力(&I)"_s,
                                .icon = u":/toolbar/input.png"_s},
                               m_view, &CPomariView::OnInput);
    m_nextDayAction = addCommand(operation,
                                 {.name = "actionNextDay", .text = u"次の日(&N)"_s,
                                  .icon = u":/toolbar/next.png"_s},
                                 m_view, &CPomariView::OnNextDay);
    m_prevDayAction = addCommand(operation,
                                 {.name = "actionPrevDay", .text = u"前の日(&B)"_s,
                                  .icon = u":/toolbar/prev.png"_s},
                                 m_view, &CPomariView::OnPrevDay);
    operation->addSeparator();
    addCommand(operation,
               {.name = "actionCopyPreviousDay", .text = u"前日と同じ(&Y)"_s,
                .statusTip = u"前日の食事をこの日に追加"_s},
               m_view, &CPomariView::OnCopyPreviousDay);
    addCommand(operation,
               {.name = "actionGoToDate", .text = u"日付を指定(&G)...\tCtrl+G"_s,
                .statusTip = u"カレンダーで日付を選んで移動"_s, .keys = {Qt::CTRL | Qt::Key_G}},
               m_view, &CPomariView::OnGoToDate);
    addCommand(operation,
               {.name = "actionToday", .text = u"今日(&T)\tCtrl+T"_s,
                .statusTip = u"今日の食事を表示"_s, .keys = {Qt::CTRL | Qt::Key_T}},
               m_view, &CPomariView::OnToday);
    addCommand(this,
               {.name = "actionStepBack", .text = u"前の日"_s, .statusTip = u"前の日を表示"_s,
                .keys = {Qt::ALT | Qt::Key_Left}},
               m_view, &CPomariView::OnPrevDay);
    addCommand(this,
               {.name = "actionStepForward", .text = u"次の日"_s, .statusTip = u"次の日を表示"_s,
                .keys = {Qt::ALT | Qt::Key_Right}},
               m_view, &CPomariView::OnNextDay);
    m_quickAddAction = addCommand(operation,
                                  {.name = "actionQuickAdd", .text = u"クイック入力(&Q)...\tCtrl+K"_s,
                                   .statusTip = u"食品名で検索して追加"_s,
                                   .toolTip = u"クイック入力"_s, .keys = {Qt::CTRL | Qt::Key_K},
                                   .icon = u":/toolbar/quickadd.png"_s},
                                  m_view, &CPomariView::OnQuickAdd);
    m_overviewAction = addCommand(operation,
                                  {.name = "actionOverview", .text = u"集計(&S)...\tCtrl+M"_s,
                                   .statusTip = u"週や月の合計とグラフを表示"_s,
                                   .toolTip = u"集計"_s, .keys = {Qt::CTRL | Qt::Key_M},
                                   .icon = u":/toolbar/overview.png"_s},
                                  &m_overviewCommands, &OverviewCommands::showOverview);
    addCommand(operation,
               {.name = "actionFoodEditor", .text = u"食品の登録と編集(&F)..."_s,
                .statusTip = u"食品の一覧に食品を登録、編集、削除します"_s},
               &m_foodCommands, &FoodCommands::editFoods);

    QMenu *tools = addMenu("toolsMenu", u"ツール(&T)"_s);
    addCommand(tools,
               {.name = "actionSettings", .text = u"設定(&O)..."_s,
                .statusTip = u"1 日の目標カロリーを設定"_s},
               this, &CMainFrame::editSettings);

    QMenu *help = addMenu("helpMenu", u"ヘルプ(&H)"_s);
    addCommand(help,
               {.name = "actionAbout", .text = u"バージョン情報 Pomari(&A)..."_s,
                .statusTip = u"プログラム情報、バージョン、著作権を表示します。"_s,
                .toolTip = u"バージョン情報"_s},
               this, &CMainFrame::about);

    // Greys out undo or redo when the stack has nothing to offer and renews the prompts, which
    // come from the history and can differ with each step.
    const auto updateUndoActions = [this] {
        const EditHistory &history = m_view->history();
        m_undoAction->setEnabled(history.stack().canUndo());
        m_undoAction->setStatusTip(history.undoPrompt());
        m_redoAction->setEnabled(history.stack().canRedo());
        m_redoAction->setStatusTip(history.redoPrompt());
    };
    connect(&stack, &QUndoStack::indexChanged, this, updateUndoActions);
    connect(&stack, &QUndoStack::cleanChanged, this, updateUndoActions);
    // The signals report changes only, so the starting state has to be set by hand.
    updateUndoActions();
}

void CMainFrame::growToHoldTheDay()
{
    // With a larger font the day's form is larger than the window was
    // made for; scrolling would hide its right part.
    layout()->activate();
    // The layout was activated first because the central widget of a window not yet shown may not
    // have its real size. If the view is 640 wide and the centre 600, missing is 40 and the window
    // becomes kWidth + 40; a centre that is larger than the view gives a negative number, which
    // std::max turns into 0, so the window never shrinks below its standard size. The sum is right
    // only while the window still has that standard size.
    const QSize missing = m_view->size() - centralWidget()->size();
    setFixedSize(kWidth + std::max(0, missing.width()), kHeight + std::max(0, missing.height()));
}

// The buttons use the same QAction objects as the menu items, so enabling, text and triggering
// stay common to both.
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

    // One filter serves all the buttons that need it, as it keeps no state per button; the tool
    // bar owns it.
    auto *noToolTip = new NoStringsFilter(this, toolBar);
    for (QAction *action : toolBar->actions()) {
        QWidget *button = toolBar->widgetForAction(action);
        // Separators are actions too, but have no button to size or name.
        if (action->isSeparator() || !button)
            continue;
        button->setFixedSize(34, 35);
        // The buttons show icons, so a screen reader depends on this name. It is taken from the
        // menu text: "クイック入力(&Q)...\tCtrl+K" becomes "クイック入力".
        button->setAccessibleName(spokenName(action->text()));
        // QAction::toolTip falls back to the action's text when no tip was set, so an empty result
        // cannot be counted on to find the commands without strings. The three day commands are
        // therefore named one by one.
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
    // The stretch of 1 gives this pane all the width that the permanent widgets to its right leave
    // over.
    bar->addWidget(m_readyLabel, 1);
    m_targetLabel = new QLabel(bar);
    m_targetLabel->setObjectName(QStringLiteral("targetIndicator"));
    m_targetLabel->setAlignment(Qt::AlignCenter);
    // Permanent widgets stay visible while showMessage hides the normal ones, so the target and
    // salt figures can be read during a prompt.
    bar->addPermanentWidget(m_targetLabel);
    m_saltLabel = new QLabel(bar);
    m_saltLabel->setObjectName(QStringLiteral("saltIndicator"));
    m_saltLabel->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(m_saltLabel);
    const std::pair<const char *, QString> indicators[] = {{"capIndicator", QStringLiteral("CAP")},
                                                           {"numIndicator", QStringLiteral("NUM")},
                                                           {"scrlIndicator", QStringLiteral("SCRL")}};
    for (const auto &[name, text] : indicators) {
        auto *label = new QLabel(text, bar);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        // All three panes are measured by "SCRL", the longest of the texts, so CAP and NUM get the
        // same minimum width as SCRL.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        // Qt cannot read the lock keys' state, so the panes stay greyed.
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
}

// Blanks or restores the resting label only. A message shown with showMessage lies over it and is
// not affected. Called for menus from event and for tool bar buttons from NoStringsFilter.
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
        // Null when no popup is open or the popup is not a menu; pointed is then null as well, and
        // the idle text returns.
        const auto *menu = qobject_cast<const QMenu *>(QApplication::activePopupWidget());
        const QAction *pointed = menu ? menu->activeAction() : nullptr;
        // Blank only for a real command without a prompt. Separators and items that open a submenu
        // also lack one, but over them the idle text stays.
        showNoPrompt(pointed && !pointed->isSeparator() && !pointed->menu()
                     && pointed->statusTip().isEmpty());
    }
    // The base class still has to see the event, since QMainWindow is what puts a status tip into
    // the status bar.
    return QMainWindow::event(event);
}

// Exactly one kind of entry shows: the placeholder for an empty list, or one item for each path up
// to the number of items. Items past the end of the list are hidden and keep their old text.
void CMainFrame::updateRecentFileActions()
{
    const QStringList &paths = m_recentFiles.paths();
    m_recentPlaceholder->setVisible(paths.isEmpty());
    for (int i = 0; i < int(m_recentActions.size()); ++i) {
        QAction *action = m_recentActions[size_t(i)];
        action->setVisible(i < paths.size());
        // The number doubles as the mnemonic, and an "&" in the path is doubled so that it is
        // shown and does not become another one: "/home/a&b.pmr" in first place gives "&1
        // /home/a&&b.pmr". The path is filled in by the last arg call, so a "%" followed by digits
        // inside it is not replaced.
        if (i < paths.size())
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                QDir::toNativeSeparators(paths[i]).replace(u'&', QStringLiteral("&&"))));
    }
}

void CMainFrame::updateCaption()
{
    // Keeps the "[*]" placeholder in every new title, as the unsaved mark depends on it: a
    // modified log titled "a" reads "a* - Pomari".
    setWindowTitle(m_document.GetTitle() + QStringLiteral("[*] - Pomari"));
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

// Asks about unsaved changes at most once for the same state of the log. After a yes, closing the
// window when the session has already asked brings no second question. After a cancel the flag
// stays false, so the next attempt asks again.
bool CMainFrame::settleChanges()
{
    m_changesSettled = m_changesSettled || m_commands.saveModified();
    return m_changesSettled;
}

bool CMainFrame::changesSettled() const
{
    return m_changesSettled;
}

// Returns false only when the user could be asked and did not let the log be closed; the caller
// can then hold up the log-out.
bool CMainFrame::commitData(bool mayAsk)
{
    // Unasked, nothing is decided for the user: the log-out goes on and the
    // recovery copy keeps the changes for the next start.
    return !mayAsk || settleChanges();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // This comes before the overview is closed, so a cancelled close leaves both windows as they
    // were.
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
    // Any URL is enough to accept the drag; whether it is a local file is looked at on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // The files are opened one after another into the one log, each with openPath's own offer to
    // save, so the last one that opens is the one that stays. A file that is refused does not stop
    // those after it, and URLs that are not local are passed over.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            m_commands.openPath(url.toLocalFile());
    }
}
