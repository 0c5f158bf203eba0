#include "pomariview.h"

#include "edithistory.h"
#include "foodsearch.h"
#include "formtemplate.h"
#include "gotodatedialog.h"
#include "inputdialog.h"
#include "pomaridoc.h"
#include "quickadddialog.h"
#include "recordeddays.h"
#include "recordjson.h"
#include "shownitem.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QShortcut>

#include <algorithm>

namespace {

// The clipboard format of one day's lists (the log's JSON form).
const QString kDayMimeType = QStringLiteral("application/x-pomari-day+json");

QFont labelFont()
{
    // The face the layout was made for, else a metric-compatible P-Gothic.
    QFont font;
    font.setFamilies(FormTemplate::japaneseFamilies(
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")}));
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

void fillList(QListWidget *list, const QStringList &entries)
{
    list->clear();
    for (const QString &entry : entries)
        list->addItem(shownItemText(entry));
    setToolTipsOfCutRows(list);
}

} // namespace

CPomariView::CPomariView(CPomariDoc &document, const FoodCatalog &catalog, EditHistory &history,
                         QWidget *parent, const CalendarCursor &cursor)
    : QWidget(parent)
    , m_document(document)
    , m_catalog(catalog)
    , m_history(history)
    , m_cursor(cursor)
    , m_labelFont(labelFont())
{
    setObjectName(QStringLiteral("dayView"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/dayview.json"), this);
    setFixedSize(form.size());
    for (const Meal meal : kMeals) {
        m_lists[meal] = form.control<QListWidget>(mealJsonName(meal) + QLatin1String("List"));
        // Entries too wide for their list show whole in a tool tip instead.
        m_lists[meal]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Only while the list has the focus: Delete in a dialog or a field
        // of the window stays theirs.
        auto *remove = new QShortcut(QKeySequence(Qt::Key_Delete), m_lists[meal]);
        remove->setContext(Qt::WidgetShortcut);
        connect(remove, &QShortcut::activated, this, [this, meal] { removeSelectedEntry(meal); });
    }
    m_dateLabel = form.control<QLabel>(QStringLiteral("dateLabel"));
    m_totalLabel = form.control<QLabel>(QStringLiteral("totalLabel"));
    m_totalLabel->setFont(m_labelFont);
    m_dateLabel->setFont(m_labelFont);
    connect(&document, &CPomariDoc::contentsChanged, this, &CPomariView::refresh);
    connect(&history, &EditHistory::dayChanging, this, &CPomariView::showDate);
    // A log opened on a day without records looks empty: say where they are.
    connect(&document, &CPomariDoc::logReplaced, this, [this] {
        emit recordRangeNote(::recordRangeNote(m_document.log(), m_cursor.date()));
    });
    refresh();
}

void CPomariView::refresh()
{
    const DaySummary summary = ComposeDaySummary(m_cursor, m_document.log(), m_catalog);
    m_dateLabel->setText(summary.m_header);
    for (const Meal meal : kMeals)
        fillList(m_lists[meal], summary.entries(meal));
    m_totalLabel->setText(summary.m_totalText);
    emit dayShown(m_cursor.date(), summary.m_total);
    emit nutrientsShown(summary.m_nutrients);
}

void CPomariView::showDate(QDate date)
{
    if (date == m_cursor.date())
        return;
    m_cursor = CalendarCursor(date);
    refresh();
}

void CPomariView::OnInput()
{
    const QString key = GetDateKey();
    // Taken before the get-or-create step, so that undo also removes the
    // empty entries that step adds.
    const DayEntries before = m_document.log().day(key);
    CInputDialog dialog(m_catalog, window());
    // Get-or-create: the day gets an (empty) entry in each table even when
    // the dialog is cancelled, without marking the log modified.
    const DayLists lists = m_document.ensureDay(key);
    for (const Meal meal : kMeals)
        dialog.items(meal) = lists[meal];
    if (dialog.exec() == QDialog::Accepted) {
        DayLists edited;
        for (const Meal meal : kMeals)
            edited[meal] = dialog.items(meal);
        m_history.changeDay(m_cursor.date(), before, entriesOf(edited),
                            QStringLiteral("食事入力"));
    } else {
        refresh();
    }
}

void CPomariView::OnQuickAdd()
{
    FoodSearch search(m_catalog);
    if (!search.hasReadings() && !m_toldReadingsOff) {
        m_toldReadingsOff = true;
        emit statusMessage(QStringLiteral("読みの辞書がないため、読みとローマ字では検索できません"));
    }
    const QDate day = m_cursor.date();
    QuickAddDialog dialog(search, m_document.log(), day,
                          defaultQuickAddMeal(day, QDateTime::currentDateTime()),
                          dayCaption(m_cursor) + QStringLiteral(" クイック入力"), window());
    if (m_foodRegistration) {
        dialog.setFoodRegistration([this, &search](const QString &name, QWidget *parent) {
            const std::optional<QString> registered = m_foodRegistration(name, parent);
            search = FoodSearch(m_catalog);
            return registered;
        });
    }
    connect(&dialog, &QuickAddDialog::addRequested, this, [this, day](Meal meal, const QString &name) {
        const DayEntries before = m_document.log().day(CalendarCursor(day).GetDateKey());
        m_history.changeDay(day, before, withFoodAdded(before, meal, name),
                            QStringLiteral("クイック入力"));
    });
    // The dialog is modal: the step on top of the history is its last food.
    connect(&dialog, &QuickAddDialog::undoLastAddRequested, &m_history.stack(), &QUndoStack::undo);
    dialog.exec();
}

void CPomariView::removeSelectedEntry(Meal meal)
{
    QListWidget *list = m_lists[meal];
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // The list shows the meal's items one to a row, in order.
    const int row = list->row(selected.first());
    const DayEntries before = m_document.log().day(GetDateKey());
    if (!before[meal] || row >= before[meal]->size())
        return;
    DayEntries after = before;
    after[meal]->removeAt(row);
    m_history.changeDay(m_cursor.date(), before, after, QStringLiteral("削除"));
    // The next entry takes its place, so that Delete again goes on down.
    if (list->count() > 0)
        list->setCurrentRow(std::min(row, list->count() - 1));
}

void CPomariView::OnNextDay()
{
    m_cursor.OnNextDay();
    refresh();
}

void CPomariView::OnPrevDay()
{
    m_cursor.OnPrevDay();
    refresh();
}

void CPomariView::appendToShownDay(const DayEntries &other, const QString &what)
{
    const DayEntries before = m_document.log().day(GetDateKey());
    m_history.changeDay(m_cursor.date(), before, appendedDay(before, other), what);
}

void CPomariView::OnCopyPreviousDay()
{
    const CalendarCursor previous(m_cursor.date().addDays(-1));
    const DayEntries lists = m_document.log().day(previous.GetDateKey());
    if (!hasItems(lists) || previous.date() == m_cursor.date()) {
        emit statusMessage(QStringLiteral("前日 (%1) には記録がありません")
                               .arg(previous.date().toString(u"yyyy年MM月dd日")));
        return;
    }
    appendToShownDay(lists, QStringLiteral("前日のコピー"));
}

void CPomariView::OnCopy()
{
    const QString key = GetDateKey();
    auto *data = new QMimeData;
    data->setData(kDayMimeType, dayToJson(key, m_document.log().day(key)));
    data->setText(summaryText(ComposeDaySummary(m_cursor, m_document.log(), m_catalog)));
    QGuiApplication::clipboard()->setMimeData(data);
}

void CPomariView::OnPaste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kDayMimeType))
        return;
    const std::optional<DayEntries> lists = dayFromJson(data->data(kDayMimeType));
    if (lists && hasItems(*lists))
        appendToShownDay(*lists, QStringLiteral("貼り付け"));
}

void CPomariView::OnGoToDate()
{
    GoToDateDialog dialog(m_cursor.date(), recordedDates(m_document.log()), window());
    if (dialog.exec() == QDialog::Accepted)
        showDate(dialog.selectedDate());
}

void CPomariView::OnToday()
{
    showDate(CalendarCursor().date());
}
