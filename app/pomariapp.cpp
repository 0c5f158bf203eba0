#include "pomariapp.h"

#include "crashrecovery.h"
#include "documentcommands.h"
#include "foodcatalog.h"
#include "formtemplate.h"
#include "mainframe.h"
#include "pomaridoc.h"
#include "pomariview.h"
#include "prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

const QString CPomariApp::kOrganization =
    QStringLiteral("アプリケーション ウィザードで生成されたローカル アプリケーション");
const QString CPomariApp::kApplication = QStringLiteral("Pomari");

namespace {

enum StartupFailure { OpenFailed = 1, CatalogMissing = 2 };

QSettings settingsStore()
{
    return QSettings(CPomariApp::kOrganization, CPomariApp::kApplication);
}

} // namespace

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
    loadTranslations();
    // Menus, tool tips and message boxes in a Japanese face too.
    QApplication::setFont(FormTemplate::dialogFont(QStringLiteral("MS UI Gothic"), 9));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/hicolor/48x48/apps/pomari.png")));

    {
        QSettings settings = settingsStore();
        m_recentFiles.read(settings);
    }

    QCommandLineParser parser;
    const QCommandLineOption catalogOption(QStringLiteral("catalog"), {}, QStringLiteral("DIR"));
    parser.addOption(catalogOption);
    parser.parse(m_arguments);
    const QStringList files = parser.positionalArguments();

    m_document = std::make_unique<CPomariDoc>();
    auto *view = new CPomariView(m_document.get());
    const QString catalogDir = findCatalogDir(parser.value(catalogOption));
    if (const std::optional<CatalogError> error = view->LoadFoodCatalog(catalogDir)) {
        delete view;
        QMessageBox box(QMessageBox::Warning, kApplication,
                        QStringLiteral("空のドキュメントの作成に失敗しました。"), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("startupFailureBox"));
        box.setInformativeText(
            QStringLiteral("食品カタログのファイル %1 を開けません。").arg(error->path));
        box.exec();
        return CatalogMissing;
    }
    m_commands = std::make_unique<DocumentCommands>(*m_document, m_recentFiles);
    m_frame = std::make_unique<CMainFrame>(*m_document, view, *m_commands, m_recentFiles);

    if (!files.isEmpty() && !m_commands->openPath(files.first(), false))
        return OpenFailed;

    m_frame->show();
    if (!files.isEmpty())
        m_frame->updateCaption();
    m_recovery = std::make_unique<CrashRecovery>(*m_document, CrashRecovery::defaultFolder());
    offerRecovery();
    return std::nullopt;
}

void CPomariApp::offerRecovery()
{
    const QList<CrashRecovery::Orphan> orphans =
        CrashRecovery::findOrphans(CrashRecovery::defaultFolder());
    if (orphans.isEmpty())
        return;
    const CrashRecovery::Orphan &newest = orphans.first();
    const QString name = newest.originalPath.isEmpty() ? untitledTitle()
                                                       : QFileInfo(newest.originalPath).fileName();
    // Asked as start-up ends, before the user works in the window: centred
    // on the screen like the other start-up boxes.
    if (Prompts::askRestore(nullptr, name, newest.written)
        && m_commands->saveModified()) {
        const RecordStatus status = m_document->RestoreDocument(newest.copyPath, newest.originalPath);
        if (!status.ok())
            Prompts::warn(m_frame.get(), openFailureMessage(status));
    }
    // The restored log now has a copy of this run's; the rest are declined.
    for (const CrashRecovery::Orphan &orphan : orphans)
        CrashRecovery::removeOrphan(orphan);
}

int CPomariApp::ExitInstance(int status)
{
    // A clean exit: whatever the user chose for the log, nothing is left
    // to recover.
    if (m_recovery)
        m_recovery->removeCopy();
    QSettings settings = settingsStore();
    m_recentFiles.write(settings);
    return status;
}
