#include "pomariapp.h"

#include "commandline.h"
#include "crashrecovery.h"
#include "dailytarget.h"
#include "documentcommands.h"
#include "edithistory.h"
#include "foodcatalog.h"
#include "formtemplate.h"
#include "mainframe.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "prompts.h"
#include "signalwatch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QStatusBar>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>

const QString CPomariApp::kOrganization = pomariOrganizationName();
const QString CPomariApp::kApplication = pomariApplicationName();

namespace {

enum StartupFailure { OpenFailed = 1, CatalogMissing = 2 };

QSettings settingsStore()
{
    return QSettings(CPomariApp::kOrganization, CPomariApp::kApplication);
}

const QString kReopenLastLogKey = QStringLiteral("Settings/ReopenLastLog");

} // namespace

void CPomariApp::chooseScaling()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

CPomariApp::CPomariApp(const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_arguments(arguments)
{
}

CPomariApp::~CPomariApp() = default;

CPomariView *CPomariApp::view() const
{
    return m_frame ? m_frame->view() : nullptr;
}

void CPomariApp::loadTranslations()
{
    // The program speaks Japanese whatever the locale, standard buttons and
    // dialogs included.
    m_translator = std::make_unique<QTranslator>();
    if (m_translator->load(QStringLiteral("qtbase_ja"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_translator.get());
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

std::optional<int> CPomariApp::InitInstance()
{
    // main() has refused arguments the window does not take.
    const CommandLine commandLine = parseCommandLine(m_arguments);
    const QStringList &files = commandLine.files;
    // Shut-down sends SIGTERM and a few seconds later SIGKILL: end at once,
    // even from inside a dialog, rather than wait for answers. The signal
    // then ends the process as it would have without this watch.
    connect(new SignalWatch({SIGTERM, SIGHUP, SIGINT}, this), &SignalWatch::caught, this,
            [this](int signal) {
                endWithoutQuestions();
                std::signal(signal, SIG_DFL);
                std::raise(signal);
            });
    {
        QSettings settings = settingsStore();
        m_recentFiles.read(settings);
    }
    // Without a file, the log used last is the diary to go on with.
    const bool reopening = files.isEmpty() && reopensLastLog();
    const QString startFile = reopening ? m_recentFiles.paths().value(0) : files.value(0);
    // A large log is read while the rest is set up.
    std::optional<LogPreload> preload;
    if (!startFile.isEmpty())
        preload.emplace(startFile);

    loadTranslations();
    // Menus, tool tips and message boxes in a Japanese face too.
    QApplication::setFont(FormTemplate::dialogFont(QStringLiteral("MS UI Gothic"), 9));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/hicolor/48x48/apps/pomari.png")));

    m_dailyTarget = std::make_unique<DailyTarget>();
    {
        QSettings settings = settingsStore();
        m_dailyTarget->read(settings);
    }
    connect(m_dailyTarget.get(), &DailyTarget::changed, this, [this] {
        QSettings settings = settingsStore();
        m_dailyTarget->write(settings);
    });

    m_document = std::make_unique<CPomariDoc>();
    m_catalog = std::make_unique<FoodCatalog>();
    const QString catalogDir = findCatalogDir(commandLine.catalogDir);
    if (const std::optional<CatalogError> error = m_catalog->LoadFoodCatalog(catalogDir)) {
        QMessageBox box(QMessageBox::Warning, kApplication,
                        QStringLiteral("空のドキュメントの作成に失敗しました。"), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("startupFailureBox"));
        box.setInformativeText(
            QStringLiteral("食品カタログのファイル %1 を開けません。").arg(error->path));
        box.exec();
        return CatalogMissing;
    }
    m_history = std::make_unique<EditHistory>(*m_document);
    auto *view = new CPomariView(*m_document, *m_catalog, *m_history);
    m_commands = std::make_unique<DocumentCommands>(*m_document, m_recentFiles);
    m_frame = std::make_unique<CMainFrame>(*m_document, view, *m_catalog, *m_commands,
                                           m_recentFiles, *m_dailyTarget);

    // Declining to open a file another run has open leaves an empty log.
    if (!files.isEmpty() && m_commands->confirmOpenShared(files.first())
        && !m_commands->openFile(files.first(), preload->take()))
        return OpenFailed;

    if (reopening && preload)
        reopenLastLog(*preload);
    else if (reopening)
        m_frame->statusBar()->showMessage(
            QStringLiteral("食事を入力して Ctrl+S で記録ファイルを保存します。"));

    m_frame->show();
    if (!files.isEmpty())
        m_frame->updateCaption();
    m_recovery = std::make_unique<CrashRecovery>(*m_document, CrashRecovery::defaultFolder());
    m_recovery->setOriginSource([this] { return m_commands->boundFile(); });
    connect(m_recovery.get(), &CrashRecovery::copyFailed, m_frame.get(), [this](const QString &folder) {
        m_frame->statusBar()->showMessage(
            QStringLiteral("復元用のフォルダー %1 に書き込めません。保存するまで、変更は異常終了から保護されません。")
                .arg(folder));
    });
    offerRecovery();
    // A log-out asks about unsaved changes as closing the window does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!m_frame->commitData(manager.allowsInteraction()))
            manager.cancel();
    });
    qApp->installEventFilter(this);
    if (commandLine.modeOptions.contains(QStringLiteral("quick-add")))
        QTimer::singleShot(0, view, &CPomariView::OnQuickAdd);
    return std::nullopt;
}

bool CPomariApp::eventFilter(QObject *watched, QEvent *event)
{
    // The program never asks itself to quit while its window is open: this
    // is the session manager ending the session, after it has had the
    // chance to let the program ask. Closing the windows now would ask
    // again with no one left to answer.
    if (event->type() == QEvent::Quit && watched == qApp && m_frame && m_frame->isVisible()) {
        endWithoutQuestions();
        std::_Exit(0);
    }
    return QObject::eventFilter(watched, event);
}

void CPomariApp::endWithoutQuestions()
{
    // Code waiting on an open dialog's answer must not go on as if it had
    // one (an unanswered restore offer would drop its copy), hence no
    // unwinding: what has to outlive the process is done here.
    if (m_recovery && m_document->IsModified() && !m_frame->changesSettled())
        m_recovery->writeCopy();
    if (m_commands)
        m_commands->releaseLock();
    ExitInstance(0);
    std::fflush(nullptr);
}

bool CPomariApp::reopensLastLog()
{
    return settingsStore().value(kReopenLastLogKey, true).toBool();
}

void CPomariApp::setReopensLastLog(bool reopen)
{
    settingsStore().setValue(kReopenLastLogKey, reopen);
}

void CPomariApp::reopenLastLog(LogPreload &preload)
{
    // A log that does not read leaves the window as a start without a file
    // does: nothing is asked, the status bar says why.
    const QString path = preload.path();
    LogPreload::Result read = preload.take();
    const RecordStatus status = read.loaded.status;
    if (status.ok()) {
        if (m_commands->confirmOpenShared(path))
            m_commands->openFile(path, std::move(read));
        return;
    }
    const QString shown = printableText(QDir::toNativeSeparators(path));
    m_frame->statusBar()->showMessage(
        // Gone with its folder too, as when its drive is not mounted.
        status.error == RecordError::FileNotFound || !QFileInfo::exists(path)
            ? QStringLiteral("前回の記録 %1 が見つかりません。").arg(shown)
            : QStringLiteral("前回の記録 %1 を開けません。%2").arg(shown, openFailureMessage(status)));
}

void CPomariApp::offerRecovery()
{
    // One log per run: the first copy the user takes is restored here; the
    // ones after it wait for the next start, where they are offered again.
    // Each copy goes only once the user declined it, or took it and its
    // log was saved (or its changes let go).
    const QList<CrashRecovery::Orphan> orphans =
        CrashRecovery::findOrphans(CrashRecovery::defaultFolder());
    for (qsizetype i = 0; i < orphans.size(); ++i) {
        const CrashRecovery::Orphan &orphan = orphans[i];
        const QString name = orphan.originalPath.isEmpty() ? untitledTitle()
                                                           : QFileInfo(orphan.originalPath).fileName();
        // Asked as start-up ends, before the user works in the window:
        // centred on the screen like the other start-up boxes.
        if (!orphan.originalPath.isEmpty() && orphan.origin
            && !orphan.origin->stillMatches(orphan.originalPath))
            Prompts::warn(nullptr, QStringLiteral("%1 はクラッシュ後に変更されています。"
                                                  "復元すると、その後の変更を上書きするおそれがあります。")
                                       .arg(printableText(orphan.originalPath)));
        if (!Prompts::askRestore(nullptr, name, orphan.written)) {
            CrashRecovery::removeOrphan(orphan);
            continue;
        }
        if (!m_commands->saveModified())
            return;
        const RecordStatus status = m_commands->restore(orphan.copyPath, orphan.originalPath, orphan.origin);
        if (!status.ok()) {
            Prompts::warn(m_frame.get(),
                          openFailureMessage(status) + u'\n'
                              + QStringLiteral("復元用のコピーは削除せずに残してあります。"));
            restoreFailed(orphan.originalPath);
            continue;
        }
        m_recovery->adopt(orphan);
        if (const qsizetype waiting = orphans.size() - i - 1)
            m_frame->statusBar()->showMessage(
                QStringLiteral("ほかに復元できる変更が %1 件あります。次回の起動時に確認します。").arg(waiting));
        return;
    }
}

void CPomariApp::restoreFailed(const QString &originalPath)
{
    // The tables may be half read: show the log as it is on disk, or an
    // empty untitled one, never an empty log that a save would write over
    // the original.
    if (originalPath.isEmpty() || !QFileInfo::exists(originalPath)
        || !m_commands->openFile(originalPath) || m_document->GetPathName() != originalPath)
        m_document->OnNewDocument();
}

int CPomariApp::ExitInstance(int status)
{
    // The user chose what became of the changes: nothing is left to
    // recover. A session that ended without asking keeps the copy.
    if (m_recovery && (!m_document->IsModified() || m_frame->changesSettled()))
        m_recovery->removeCopy();
    QSettings settings = settingsStore();
    m_recentFiles.write(settings);
    return status;
}
