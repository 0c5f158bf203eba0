#pragma once

// What the program asked while its questions were answered from a script
// (Prompts::setNextAnswers).

#include "prompts.h"

#include <QStringList>

// The object names of the questions, in order.
inline QStringList namesOf(const QList<Prompts::Question> &questions)
{
    QStringList names;
    for (const Prompts::Question &question : questions)
        names.append(question.name);
    return names;
}

// The names of the questions asked since the last call; their texts, each
// with the detail under it if there is one, go to texts.
inline QStringList takeAskedNames(QStringList *texts = nullptr)
{
    const QList<Prompts::Question> questions = Prompts::takeQuestions();
    if (texts) {
        for (const Prompts::Question &question : questions)
            texts->append(question.detail.isEmpty() ? question.text : question.text + u'\n' + question.detail);
    }
    return namesOf(questions);
}

// Drops the answers a test left queued and the questions it did not read,
// so that the next test starts with none.
inline void dropScript()
{
    Prompts::setNextAnswers({});
    Prompts::takeQuestions();
}
