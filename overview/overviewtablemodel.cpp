/*
 * Hands the texts of one OverviewSheet to Qt's item views without computing any of them. A new
 * sheet replaces the old one as a whole in a model reset, and later requests are answered from
 * that stored sheet. Row numbers past the sheet's own rows stand for the total and then the
 * average.
 */
#include "overviewtablemodel.h"

#include <QFont>

void OverviewTableModel::setSheet(OverviewSheet sheet)
{
    // The reset has to enclose the assignment: attached views drop their indexes and selection and
    // then read the new counts.
    beginResetModel();
    m_sheet = std::move(sheet);
    endResetModel();
}

int OverviewTableModel::rowCount(const QModelIndex &parent) const
{
    // The total and the average follow the rows.
    return parent.isValid() || m_sheet.columns.isEmpty() ? 0 : int(m_sheet.rows.size()) + 2;
}

int OverviewTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.columns.size());
}

// The caller checks the row, as anything past the total is taken for the average. With 7 rows, 7
// is the total and 8 the average.
const QStringList &OverviewTableModel::cells(int row) const
{
    const int rows = int(m_sheet.rows.size());
    if (row < rows)
        return m_sheet.rows[size_t(row)].cells;
    return row == rows ? m_sheet.totalRow : m_sheet.averageRow;
}

QVariant OverviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // value gives an empty text if a row has fewer cells than there are columns.
        return cells(index.row()).value(column);
    case Qt::TextAlignmentRole: {
        // The date leads on the left, the figures line up on the right, the
        // marks stand in the middle.
        const Qt::Alignment across = column == 0                     ? Qt::AlignLeft
                                     : column == columnCount() - 1 ? Qt::AlignHCenter
                                                                   : Qt::AlignRight;
        return (Qt::AlignVCenter | across).toInt();
    }
    case Qt::FontRole:
        if (index.row() >= int(m_sheet.rows.size())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant OverviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_sheet.columns.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
