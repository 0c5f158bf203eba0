#include "pomariview.h"

#include "formtemplate.h"
#include "inputdialog.h"
#include "pomaridoc.h"
#include "shownitem.h"

#include <QLabel>
#include <QListWidget>

namespace {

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

CPomariView::CPomariView(CPomariDoc *document, QWidget *parent, const CalendarCursor &cursor)
    : QWidget(parent)
    , m_document(document)
    , m_cursor(cursor)
    , m_labelFont(labelFont())
{
    setObjectName(QStringLiteral("dayView"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/dayview.json"), this);
    setFixedSize(form.size());
    m_breakfastList = form.control<QListWidget>(QStringLiteral("breakfastList"));
    m_lunchList = form.control<QListWidget>(QStringLiteral("lunchList"));
    m_dinnerList = form.control<QListWidget>(QStringLiteral("dinnerList"));
    // Entries too wide for their list show whole in a tool tip instead.
    for (QListWidget *list : {m_breakfastList, m_lunchList, m_dinnerList})
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dateLabel = form.control<QLabel>(QStringLiteral("dateLabel"));
    m_totalLabel = form.control<QLabel>(QStringLiteral("totalLabel"));
    m_totalLabel->setFont(m_labelFont);
    m_dateLabel->setFont(m_labelFont);
    if (m_document)
        connect(m_document, &CPomariDoc::contentsChanged, this, &CPomariView::refresh);
}

std::optional<CatalogError> CPomariView::LoadFoodCatalog(const QString &dir)
{
    std::optional<CatalogError> error = m_catalog.LoadFoodCatalog(dir);
    if (!error)
        refresh();
    return error;
}

void CPomariView::refresh()
{
    if (!m_document)
        return;
    const DaySummary summary = ComposeDaySummary(m_cursor, *m_document, m_catalog);
    m_dateLabel->setText(summary.m_header);
    fillList(m_breakfastList, summary.m_breakfastEntries);
    fillList(m_lunchList, summary.m_lunchEntries);
    fillList(m_dinnerList, summary.m_dinnerEntries);
    m_totalLabel->setText(summary.m_totalText);
}

void CPomariView::OnInput()
{
    if (!m_document)
        return;
    const QString key = GetDateKey();
    CInputDialog dialog(window());
    dialog.m_pCatalog = &m_catalog;
    // Get-or-create: the day gets an (empty) entry in each table even when
    // the dialog is cancelled, without marking the log modified.
    dialog.m_breakfastItems = m_document->m_breakfast.GetMealList(key);
    dialog.m_lunchItems = m_document->m_lunch.GetMealList(key);
    dialog.m_dinnerItems = m_document->m_dinner.GetMealList(key);
    if (dialog.exec() == QDialog::Accepted) {
        m_document->m_breakfast.ReplaceMealList(key, dialog.m_breakfastItems);
        m_document->m_lunch.ReplaceMealList(key, dialog.m_lunchItems);
        m_document->m_dinner.ReplaceMealList(key, dialog.m_dinnerItems);
        m_document->SetModifiedFlag(true);
        m_document->UpdateAllViews();
    } else {
        refresh();
    }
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
