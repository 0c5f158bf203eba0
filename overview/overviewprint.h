#pragma once

#include <QByteArray>

class QPagedPaintDevice;
struct OverviewSheet;

// Lays the sheet out on the device's pages: the title (the range), the
// chart, then the table with its totals, continued on further pages with
// its header repeated, and the notes under it. Text stays text, so a PDF
// of it can be searched.
void paintOverview(QPagedPaintDevice &device, const OverviewSheet &sheet);

// The sheet as an A4 PDF document.
QByteArray overviewPdf(const OverviewSheet &sheet);
