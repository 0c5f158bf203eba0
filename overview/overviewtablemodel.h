#pragma once

#include "overviewsheet.h"

#include <QAbstractTableModel>

// The overview's table as a model of the sheet's texts: its rows, then the
// total and the average in bold.
class OverviewTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    const OverviewSheet &sheet() const { return m_sheet; }
    void setSheet(OverviewSheet sheet);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QStringList &cells(int row) const;

    OverviewSheet m_sheet;
};
