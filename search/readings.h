#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

struct mecab_t;

// How a food's name is read, in the form search compares (normaliseForSearch:
// hiragana, half-width Latin in lower case), with where its words start.
struct Reading
{
    QString text;
    // Offsets into text where a word starts; the first is 0 unless empty.
    QList<qsizetype> wordStarts;
    // Offsets into the name's normalised form where a word starts.
    QList<qsizetype> nameWordStarts;
};

// Makes readings with MeCab and its IPA dictionary. Kanji take the
// dictionary's reading; kana, Latin letters, digits and symbols stay as they
// are written. When MeCab or its dictionary cannot be opened, every reading is
// the name itself.
class ReadingMaker
{
public:
    // Opens MeCab with the dictionary in dictionaryDir, or with the system's
    // default dictionary when it is empty.
    explicit ReadingMaker(const QString &dictionaryDir = QString());
    ~ReadingMaker();
    ReadingMaker(const ReadingMaker &) = delete;
    ReadingMaker &operator=(const ReadingMaker &) = delete;

    // The one the program uses, opened on first use with the dictionary
    // POMARI_MECAB_DICDIR names, or the default one.
    static const ReadingMaker &shared();

    bool isAvailable() const { return m_tagger != nullptr; }

    // The reading of text, a name or a query. Text the dictionary cannot
    // read (unknown words, control characters, very long text) reads as it
    // is written.
    Reading read(QStringView text) const;

private:
    struct TaggerDeleter
    {
        void operator()(mecab_t *tagger) const;
    };
    // The reading of one word the dictionary does not know, kanji by kanji.
    QString readUnknown(const QString &surface) const;
    // MeCab's reading of text in NFKC.
    Reading analyse(const QString &composed) const;
    static Reading readAsWritten(const QString &text);

    std::unique_ptr<mecab_t, TaggerDeleter> m_tagger;
};

// Whether text holds a kanji (or the repeat mark 々).
bool containsKanji(QStringView text);

// A query typed in Latin letters as hiragana, the way an input method would
// turn it (Hepburn and the usual spellings: shi/si, chi/ti, tsu/tu, fu/hu,
// ji/zi, nn, n before a consonant, a doubled consonant as っ, - as ー). A
// trailing consonant still being typed is left out. Empty when text is not
// Latin letters or does not spell kana.
QString romajiToKana(QStringView text);

// Kana text with its long vowels left out (ー, and う after an o or u
// sound), as Hepburn without macrons writes it: とうふ and とふ agree.
QString withoutLongVowels(QStringView kana);
