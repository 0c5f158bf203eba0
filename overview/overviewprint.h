#pragma once

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QStringList>

#include <vector>

class QFontMetricsF;
class QPagedPaintDevice;
struct OverviewSheet;

// Lays the sheet out on the device's pages: the title (the range), the
// chart, then the table with its totals, continued on further pages with
// its header repeated, and the notes under it. Every page is numbered, and
// the pages after the first name the range at their top. Text stays text,
// so a PDF of it can be searched.
void paintOverview(QPagedPaintDevice &device, const OverviewSheet &sheet);

// The sheet as an A4 PDF document.
QByteArray overviewPdf(const OverviewSheet &sheet);

// The text cut into lines no wider than width, only between pieces; a piece
// wider than a line on its own is cut where the line ends.
QStringList fittedLines(const QStringList &pieces, const QFontMetricsF &metrics, double width);

// A cell of the table's header as printed: its place in page units, and the
// text on the lines it fits in, in a font small enough for its longest word.
struct PrintedHeaderCell
{
    QRectF text; // inside the cell's padding, y from the header's top
    QFont font;
    QStringList lines;
};

struct PrintedHeader
{
    double height = 0;
    std::vector<PrintedHeaderCell> cells;
};

// The table's header across the page: each text wrapped at its blanks, in a
// smaller font where a word is still wider than its cell.
PrintedHeader printedHeader(const QStringList &columns);
