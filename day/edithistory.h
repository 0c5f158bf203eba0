#pragma once

#include "mealtable.h"
#include "recordeddays.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUndoStack>

class CPomariDoc;

// The undo history of the one log: one step per change of the log, each
// made and undone through the document's change operations.
//
// The stack's clean state is the saved state: the log is modified exactly
// when the stack is not clean, so undoing back to what was saved clears the
// modified flag. New, open and a restored recovery copy start a fresh
// history (a restored copy starts modified: nothing of it is saved). A log
// whose file no longer reads has no clean state left.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    explicit EditHistory(CPomariDoc &document, QObject *parent = nullptr);

    QUndoStack &stack() { return m_stack; }
    const QUndoStack &stack() const { return m_stack; }

    // Makes one change of one day as one step: the day's entries become
    // after; undo gives them back exactly as before had them, entries
    // that did not exist included. what names the change for the prompts
    // ("食事入力" gives "2026年12月15日 の食事入力").
    void changeDay(QDate date, const DayEntries &before, const DayEntries &after,
                   const QString &what);

    // Makes a change of several days as one step, named what for the
    // prompts ("食品名の変更"); undo gives each day back as it was.
    void changeDays(const QList<DayChange> &changes, const QString &what);

    // The status-bar prompts of the next undo and redo; empty when there is
    // nothing to undo or redo.
    QString undoPrompt() const;
    QString redoPrompt() const;

signals:
    // An undo or redo is about to change this day.
    void dayChanging(QDate date);

private:
    void startFresh();
    void followCleanState(bool clean);

    CPomariDoc &m_document;
    QUndoStack m_stack;
    bool m_startingFresh = false;
};
