/*
 * Chooses Japanese or English command-line messages from the system locale and supplies them
 * either as translators installed into the running application or as a lookup of one message that
 * needs no application object. Both ways share the same load step, so they agree on the language.
 */
#include "translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

bool japaneseLocale()
{
    // The messages' language: LC_ALL, LC_MESSAGES or LANG (and LANGUAGE).
    const QStringList languages = QLocale::system().uiLanguages();
    // Only the first preference counts: English followed by Japanese gives English, and so does an
    // empty list.
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Japanese;
}

} // namespace

bool loadCommandLineTranslation(QTranslator &translator)
{
    return translator.load(japaneseLocale() ? QStringLiteral(":/i18n/pomari_cli_ja.qm")
                                            : QStringLiteral(":/i18n/pomari_cli_en.qm"));
}

void installCommandLineTranslations()
{
    // Kept for the rest of the process, as the application keeps them.
    static QTranslator own;
    static QTranslator qt;
    if (loadCommandLineTranslation(own))
        QCoreApplication::installTranslator(&own);
    if (japaneseLocale()
        && qt.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
}

QString commandLineTextWithoutApplication(const char *source)
{
    QTranslator translator;
    const QString text = loadCommandLineTranslation(translator)
                             ? translator.translate("CommandLineText", source)
                             : QString();
    // An empty result means the load failed or the message has no translation.
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}
