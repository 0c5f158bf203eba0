#pragma once

#include <QCoreApplication>
#include <QString>

class QTranslator;

// The context of the command line's messages, which are written in English
// and read in Japanese when the locale's language is Japanese:
// CommandLineText::tr("..."), with %n for a count.
struct CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLineText)
};

// Loads the command line's messages in the system locale's language into
// translator: Japanese for a Japanese locale, English otherwise (plurals).
bool loadCommandLineTranslation(QTranslator &translator);

// Installs the command line's messages and Qt's own (the argument parser's)
// in the locale's language into the running QCoreApplication.
void installCommandLineTranslations();

// A CommandLineText message (marked with QT_TRANSLATE_NOOP) translated where
// no QCoreApplication runs, or none has its translations yet.
QString commandLineTextWithoutApplication(const char *source);
