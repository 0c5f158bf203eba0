/*
 * Records changes of the log as undo steps and keeps the stack's clean state and the document's
 * modified flag in agreement, in both directions. Pushing a command runs its redo at once, so a
 * first change, an undo and a redo all go through the document's replace operations. Each command
 * holds whole entries from before and after, not differences.
 */
#include "edithistory.h"

#include "calendarcursor.h"
#include "pomaridoc.h"

#include <QUndoCommand>

namespace {

// One change of one day, kept as the day's entries before and after it.
class DayEditCommand : public QUndoCommand
{
public:
    DayEditCommand(CPomariDoc &document, EditHistory &history, QDate date, DayEntries before,
                   DayEntries after, const QString &what)
        : m_document(document)
        , m_history(history)
        , m_date(date)
        , m_key(CalendarCursor(date).GetDateKey())
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
        setText(QStringLiteral("%1年%2月%3日 の")
                    .arg(date.year(), 4, 10, QChar(u'0'))
                    .arg(date.month(), 2, 10, QChar(u'0'))
                    .arg(date.day(), 2, 10, QChar(u'0'))
                + what);
    }

    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const DayEntries &entries)
    {
        // Announced first, so that a listener such as the day view can move to the day before its
        // entries change.
        emit m_history.dayChanging(m_date);
        m_document.replaceDay(m_key, entries);
    }

    // Both must outlive the command, which the history's stack owns.
    CPomariDoc &m_document;
    EditHistory &m_history;
    QDate m_date;
    QString m_key;
    DayEntries m_before;
    DayEntries m_after;
};

// One change of several days at once, such as a food renamed in the whole
// log; it leaves the day shown as it is.
class LogEditCommand : public QUndoCommand
{
public:
    LogEditCommand(CPomariDoc &document, const QList<DayChange> &changes, const QString &what)
        : m_document(document)
    {
        setText(what);
        // Splits the changes into two lists, so that each direction hands the document all its
        // days in one call.
        for (const DayChange &change : changes) {
            m_before.append({change.key, change.before});
            m_after.append({change.key, change.after});
        }
    }

    void redo() override { m_document.replaceDays(m_after); }
    void undo() override { m_document.replaceDays(m_before); }

private:
    CPomariDoc &m_document;
    QList<std::pair<QString, DayEntries>> m_before;
    QList<std::pair<QString, DayEntries>> m_after;
};

} // namespace

EditHistory::EditHistory(CPomariDoc &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(&m_stack, &QUndoStack::cleanChanged, this, &EditHistory::followCleanState);
    connect(&document, &CPomariDoc::logReplaced, this, &EditHistory::startFresh);
    // With no clean position left, undoing cannot clear the modified flag.
    connect(&document, &CPomariDoc::savedStateLost, &m_stack, &QUndoStack::resetClean);
    // Saving makes what is now on disk the clean state.
    connect(&document, &CPomariDoc::modifiedChanged, this, [this](bool modified) {
        // When undo itself cleared the flag, the stack is already clean and setClean emits
        // nothing, so the two do not chase each other.
        if (!modified)
            m_stack.setClean();
    });
}

void EditHistory::changeDay(QDate date, const DayEntries &before, const DayEntries &after,
                            const QString &what)
{
    // The stack takes ownership, applies the change now and drops any steps that had been undone.
    m_stack.push(new DayEditCommand(m_document, *this, date, before, after, what));
}

void EditHistory::changeDays(const QList<DayChange> &changes, const QString &what)
{
    m_stack.push(new LogEditCommand(m_document, changes, what));
}

QString EditHistory::undoPrompt() const
{
    return m_stack.canUndo() ? m_stack.undoText() + QStringLiteral("を元に戻します") : QString();
}

QString EditHistory::redoPrompt() const
{
    return m_stack.canRedo() ? m_stack.redoText() + QStringLiteral("をやり直します") : QString();
}

void EditHistory::startFresh()
{
    // Clearing a stack that is not clean reports it clean. Without this guard followCleanState
    // would then clear the document's modified flag before it is read below, and a restored copy
    // would pass for saved.
    m_startingFresh = true;
    m_stack.clear();
    if (m_document.IsModified())
        m_stack.resetClean();
    m_startingFresh = false;
}

void EditHistory::followCleanState(bool clean)
{
    if (!m_startingFresh)
        m_document.SetModifiedFlag(!clean);
}
